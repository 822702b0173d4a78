/*
 * Turns a compression level into parse settings and hands the member to CompressInPieces with
 * them. The table's greedy and lazy rows parse over hash chains and price each match against the
 * current code model. Its optimal rows pass the piece to the optimal parser, where the chain value
 * is a tree depth. ParseMemberAgain adds further optimal passes, each guided by where the pass
 * before ended. The span overloads wrap the bytes in a SpanSource and collect the output in a
 * vector.
 */
#include "encode/lz77_parser.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "container/member_format.hpp"
#include "encode/match_finder.hpp"
#include "encode/optimal_parser.hpp"
#include "encode/piece_pipeline.hpp"

namespace vorrin {

namespace {

// The extreme mode's tree walks: a few deep walks in long repeats find a little more.
constexpr int kExtremeDepth = 128;

// From this length on a match always beats its bytes as literals; shorter ones are priced.
constexpr int kSurelyWorthLength = 8;

// For example, a 4-byte match whose literals cost 8 bits each pays only if its code words and
// extra bits together come to fewer than 32 bits.
bool WorthTaking(const MatchCandidate& m, const std::uint8_t* bytes, const CodeModel& codes) {
  if (m.length == 0) return false;
  if (m.length >= kSurelyWorthLength) return true;
  int literal_bits = 0;
  for (int i = 0; i < m.length; ++i) literal_bits += codes.LiteralCost(bytes[i]);
  return codes.MatchCost(m.length, m.distance) < literal_bits;
}

// Greedy or lazy: the longest match the chain search finds, taken if it pays.
void ParseWithHashChains(PieceParse& piece, const ParseSettings& settings) {
  const bool lazy = settings.kind == ParseKind::Lazy;
  const InputWindow& window = piece.window;
  const CodeModel& codes = piece.codes;
  MatchFinder finder(window);
  // The chains start with the history before the piece.
  finder.SkipTo(window.start());
  const std::size_t size = piece.end();
  std::size_t pos = piece.start;
  while (pos < size) {
    finder.InsertUpTo(pos);
    MatchCandidate m = finder.Find(pos, settings.max_chain, settings.nice_length, 0);
    // An unprofitable match becomes no match, and the byte goes out as a literal below.
    if (!WorthTaking(m, window.At(pos), codes)) m = {};

    // Lazy evaluation: while the next position has a longer match, the current byte
    // goes out as a literal.
    while (lazy && m.length > 0 && m.length < settings.max_lazy && pos + 1 < size) {
      finder.InsertUpTo(pos + 1);
      // Once the current match is already good_length long, the next position is searched with a
      // quarter of the chain, but never fewer than one step.
      const int chain = m.length >= settings.good_length ? settings.max_chain / 4 : settings.max_chain;
      const MatchCandidate next = finder.Find(pos + 1, std::max(chain, 1), settings.nice_length, m.length);
      if (next.length == 0 || !WorthTaking(next, window.At(pos + 1), codes)) break;
      piece.Literal(window[pos]);
      ++pos;
      m = next;
    }

    if (m.length > 0) {
      piece.Match(m.length, m.distance);
      // Only greedy parses skip: a match longer than max_insert leaves its positions out of the
      // chains.
      if (!lazy && m.length > settings.max_insert) finder.SkipTo(pos + static_cast<std::size_t>(m.length));
      pos += static_cast<std::size_t>(m.length);
    } else {
      piece.Literal(window[pos]);
      ++pos;
    }
  }
}

} // namespace

ParseSettings SettingsForLevel(int level) {
  static constexpr ParseSettings kLevels[] = {
      // kind, chain, nice, good, max_lazy, max_insert
      {ParseKind::Greedy, 1, 8, 0, 0, 8},       // 0
      {ParseKind::Greedy, 4, 16, 0, 0, 16},     // 1
      {ParseKind::Greedy, 8, 32, 0, 0, 32},     // 2
      {ParseKind::Greedy, 16, 64, 0, 0, 64},    // 3
      {ParseKind::Lazy, 16, 32, 8, 16, 0},      // 4
      {ParseKind::Lazy, 32, 64, 16, 32, 0},     // 5
      {ParseKind::Lazy, 128, 128, 32, 128, 0},  // 6
      {ParseKind::Lazy, 256, 256, 64, 256, 0},  // 7
      {ParseKind::Optimal, 128, 64, 0, 0, 0},   // 8 (chain: tree depth)
      {ParseKind::Optimal, 32, 258, 0, 0, 0},   // 9
  };
  // A level out of range is clamped to the nearest row rather than refused.
  level = std::clamp(level, kMinLevel, kMaxLevel);
  return kLevels[level - kMinLevel];
}

void ParseMember(PieceParse& piece, const ParseSettings& settings) {
  switch (settings.kind) {
    case ParseKind::Greedy:
    case ParseKind::Lazy:
      ParseWithHashChains(piece, settings);
      return;
    case ParseKind::Optimal:
      // The optimal parser takes only the chain value, as tree depth, and the nice length.
      ParseOptimal(piece, OptimalSettings{settings.max_chain, settings.nice_length});
      return;
  }
}

void ParseMemberAgain(PieceParse& piece, const ParseSettings& settings, int passes,
                      std::vector<std::vector<Token>>& again) {
  if (settings.kind != ParseKind::Optimal) {
    ParseMember(piece, settings);
    return;
  }
  const OptimalSettings optimal{settings.max_chain, settings.nice_length};
  // The start model is copied before the first pass moves piece.codes on, so every later pass
  // restarts from the same counts.
  const CodeModel start = piece.codes;
  ParseOptimal(piece, optimal);
  const CodeModel* ended = &piece.codes;
  // A negative count makes no further passes. Each later pass gets its own copy of the start model
  // and a new token list appended to `again`, and is guided by the model where the pass before it
  // ended.
  std::vector<CodeModel> models(static_cast<std::size_t>(std::max(passes, 0)), start);
  for (CodeModel& codes : models) {
    PieceParse parse{piece.window, piece.start, codes, again.emplace_back()};
    ParseOptimalAgain(parse, optimal, *ended);
    ended = &codes;
  }
}

void CompressMember(ByteSource& source, std::size_t size, const CompressOptions& options, ByteSink& out) {
  // The member's length must fit a signed 32-bit count.
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("a member holds less than 2^31 bytes");
  ParseSettings settings = SettingsForLevel(options.level);
  // The extreme option has no effect outside the optimal rows.
  const bool extreme = options.extreme && settings.kind == ParseKind::Optimal;
  if (extreme) { // deeper searches, and every length of a long match weighed
    settings.max_chain = kExtremeDepth;
    settings.nice_length = kMaxMatchLength;
  }
  CompressInPieces(source, size, PieceSettings{settings, extreme}, options.threads, out);
}

void CompressMember(ByteSource& source, std::size_t size, int level, ByteSink& out) {
  CompressMember(source, size, CompressOptions{.level = level}, out);
}

namespace {

class VectorSink final : public ByteSink {
public:
  void Write(const std::uint8_t* data, std::size_t count) override { bytes.insert(bytes.end(), data, data + count); }
  std::vector<std::uint8_t> bytes;
};

} // namespace

std::vector<std::uint8_t> CompressMember(std::span<const std::uint8_t> data, const CompressOptions& options) {
  SpanSource source(data.data(), data.size());
  VectorSink out;
  CompressMember(source, data.size(), options, out);
  return std::move(out.bytes);
}

std::vector<std::uint8_t> CompressMember(std::span<const std::uint8_t> data, int level) {
  return CompressMember(data, CompressOptions{.level = level});
}

} // namespace vorrin
