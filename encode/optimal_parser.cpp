#include "encode/optimal_parser.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "container/member_format.hpp"
#include "encode/match_table.hpp"
#include "encode/token.hpp"
#include "encode/token_prices.hpp"

namespace vorrin {

namespace {

constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
// Stretch sizes in bytes: beyond the bytes its tokens are expected to cover, kMinStretch
// more, so that its end rarely cuts the tokens sent out; at most kMaxStretch, so that a
// stretch of long matches stays cheap to hold.
constexpr std::size_t kMinStretch = 1024;
constexpr std::size_t kMaxStretch = std::size_t{1} << 18;
// When a stretch runs out before its last rebuild point, the tokens of its last bytes,
// and a match cut short by its end, are priced again with the next stretch: a path cut at
// an arbitrary end is poor there.
constexpr std::size_t kStretchTail = 256;
// Match lengths are priced this many at a time. The lanes past a candidate's length are
// masked off, but they are still read and written back: the arrays they touch run
// kLanes - 1 entries past the last length they serve.
constexpr int kLanes = 4;
using Lanes = std::uint32_t __attribute__((vector_size(kLanes * sizeof(std::uint32_t))));
constexpr Lanes kLaneOffsets = {0, 1, 2, 3};
Lanes LoadLanes(const std::uint32_t* from) {
  Lanes lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}
void StoreLanes(std::uint32_t* to, Lanes lanes) { std::memcpy(to, &lanes, sizeof lanes); }
// Rebuilds a stretch's prices are used across: tokens up to the fourth rebuild after its
// start go out on one parse.
constexpr int kPeriodsPerStretch = 4;

// The rebuild point that ends the tokens of a stretch whose first token is symbol `k`:
// the kPeriodsPerStretch-th rebuild after k.
std::int32_t StretchStop(std::int32_t k) {
  for (int period = 0; period < kPeriodsPerStretch; ++period) {
    do ++k;
    while (!RebuildDue(k));
  }
  return k;
}

class OptimalParser {
public:
  OptimalParser(PieceParse& piece, const OptimalSettings& settings)
      : piece_(piece), window_(piece.window), size_(piece.end()), settings_(settings),
        matches_(window_, settings.max_depth, settings.nice_length, piece.start) {}

  void Run() {
    std::size_t pos = piece_.start;
    while (pos < size_) {
      const std::int32_t count = piece_.codes.SymbolCount();
      const std::size_t end = pos + StretchFor(StretchStop(count) - count, size_ - pos);
      prices_.Take(piece_.codes);
      matches_.DropBefore(pos);
      matches_.SearchUpTo(end, prices_.SlotPrices());
      FindCheapestPath(pos, end);
      pos = Emit(pos, end, StretchStop(piece_.codes.SymbolCount()));
    }
  }

  // Every stretch as long as the match table allows, priced with `prices` throughout.
  void RunAgain(const CodeModel& prices) {
    prices_.Take(prices);
    std::size_t pos = piece_.start;
    while (pos < size_) {
      const std::size_t end = pos + std::min(kMaxStretch, size_ - pos);
      matches_.DropBefore(pos);
      matches_.SearchUpTo(end, prices_.SlotPrices());
      FindCheapestPath(pos, end);
      pos = Emit(pos, end, -1);
    }
  }

private:
  // Bytes to parse for `budget` tokens, from the bytes per token so far, and kMinStretch
  // more for the path past the last of them to choose from.
  std::size_t StretchFor(std::int32_t budget, std::size_t left) const {
    const double per_token =
        tokens_out_ > 0 ? static_cast<double>(bytes_out_) / static_cast<double>(tokens_out_) : 4.0;
    const auto want = static_cast<std::size_t>(per_token * static_cast<double>(budget)) + kMinStretch;
    return std::min({want, kMaxStretch, left});
  }

  // The cheapest tokens from `start` to `end`, priced with prices_.
  void FindCheapestPath(std::size_t start, std::size_t end) {
    const std::size_t n = end - start;
    cost_.assign(n + kLanes, kUnreached);
    choice_.assign(n + kLanes, 0);
    cost_[0] = 0;
    const std::uint8_t* bytes = window_.At(start);
    std::copy_n(prices_.Lengths(), kMaxMatchLength + 1, length_prices_.begin());
    const std::uint32_t* length_prices = length_prices_.data();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t here = cost_[i];
      Relax(i + 1, here + prices_.Literal(bytes[i]), 0, 0);
      const auto candidates = matches_.At(start + i);
      if (candidates.empty()) continue;
      const int room = static_cast<int>(std::min<std::size_t>(n - i, kMaxMatchLength));
      const MatchCandidate& longest = candidates.back();
      if (longest.length >= settings_.nice_length) { // taken whole: no shorter one pays
        const int length = std::min(longest.length, room);
        if (length >= kMinMatchLength)
          Relax(i + static_cast<std::size_t>(length), here + prices_.Match(length, longest.distance), length,
                longest.distance);
        continue;
      }
      // For every length, the cheapest distance that reaches it: the first candidate that
      // reaches it. Written without branches and kLanes lengths at a time, whatever the
      // candidate's length, so that the compiler takes them all at once: a lane past the
      // candidate's length is priced kUnreached, which is never cheaper, and so writes
      // back what it read.
      std::uint32_t* cost = cost_.data() + i;
      std::uint32_t* choice = choice_.data() + i;
      int length = kMinMatchLength;
      for (const MatchCandidate& c : candidates) {
        const int top = std::min(c.length, room);
        if (length > top) continue;
        const std::uint32_t base = here + prices_.Distance(c.distance);
        const auto distance = static_cast<std::uint32_t>(c.distance);
        const Lanes base_lanes = Lanes{} + base;
        const Lanes tag_lanes = Lanes{} + distance;
        const Lanes top_lanes = Lanes{} + static_cast<std::uint32_t>(top);
        for (; length <= top; length += kLanes) {
          const auto l = static_cast<std::size_t>(length);
          const Lanes at = kLaneOffsets + static_cast<std::uint32_t>(length);
          const Lanes reaches = reinterpret_cast<Lanes>(at <= top_lanes);
          const Lanes price = (base_lanes + LoadLanes(length_prices + l)) | ~reaches;
          const Lanes old = LoadLanes(cost + l);
          const Lanes cheaper = reinterpret_cast<Lanes>(price < old);
          StoreLanes(cost + l, (price & cheaper) | (old & ~cheaper));
          StoreLanes(choice + l, (((at << 16) | tag_lanes) & cheaper) | (LoadLanes(choice + l) & ~cheaper));
        }
        length = top + 1;
      }
    }
  }

  void Relax(std::size_t to, std::uint32_t cost, int length, int distance) {
    if (cost < cost_[to]) {
      cost_[to] = cost;
      choice_[to] = static_cast<std::uint32_t>(length) << 16 | static_cast<std::uint32_t>(distance);
    }
  }

  // Sends the path's tokens up to the rebuild point `stop` (-1: none), or all of them
  // when the stretch ends first. Returns the position after the last token sent.
  std::size_t Emit(std::size_t start, std::size_t end, std::int32_t stop) {
    path_.clear();
    for (std::size_t at = end - start; at > 0;) {
      const std::uint32_t length = choice_[at] >> 16;
      path_.push_back(length == 0 ? LiteralToken(window_[start + at - 1])
                                  : MatchToken(static_cast<int>(length), static_cast<int>(choice_[at] & 0xFFFFu)));
      at -= length == 0 ? 1 : length;
    }
    const bool cut = end < size_;
    std::size_t pos = start;
    for (auto t = path_.rbegin(); t != path_.rend(); ++t) {
      if (piece_.codes.SymbolCount() == stop) break;
      const std::size_t length = t->IsLiteral() ? 1 : t->length;
      if (cut && pos > start && (pos + kStretchTail >= end || pos + length == end)) break;
      piece_.Put(*t);
      pos += length;
      bytes_out_ += length;
      ++tokens_out_;
    }
    return pos;
  }

  PieceParse& piece_;
  const InputWindow& window_;
  std::size_t size_; // the piece's end
  OptimalSettings settings_;
  MatchTable matches_;
  TokenPrices prices_;
  // The cheapest way found to each position of the stretch: its cost from the stretch's
  // start, and the token that arrives there (length << 16 | distance; 0 for a literal).
  std::vector<std::uint32_t> cost_;
  std::vector<std::uint32_t> choice_;
  // The stretch's match prices by length, and kLanes - 1 unused entries after them.
  std::array<std::uint32_t, kMaxMatchLength + kLanes> length_prices_{};
  std::vector<Token> path_; // last token first
  std::uint64_t bytes_out_ = 0;
  std::uint64_t tokens_out_ = 0;
};

} // namespace

void ParseOptimal(PieceParse& piece, const OptimalSettings& settings) {
  OptimalParser(piece, settings).Run();
}

void ParseOptimalAgain(PieceParse& piece, const OptimalSettings& settings, const CodeModel& prices) {
  OptimalParser(piece, settings).RunAgain(prices);
}

} // namespace vorrin
