#include "encode/piece_pipeline.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "container/member_format.hpp"
#include "encode/bit_writer.hpp"
#include "encode/member_encoder.hpp"

namespace vorrin {
namespace {

constexpr std::size_t kPieceBytes = InputWindow::kPieceBytes;
constexpr auto kHistory = static_cast<std::size_t>(kMaxDistance);
// Pieces coded after the copy of the code model a piece is priced with was made, and
// before the piece itself: the pieces that can be parsed at once, less one.
constexpr std::size_t kUnseenPieces = 1;
// The extreme mode's parses of a piece beyond the first.
constexpr int kExtremePasses = 1;

// The pieces coded before piece `k`'s copy of the code model is made.
std::size_t CodedBefore(std::size_t k) {
  return k <= kUnseenPieces ? std::min<std::size_t>(k, 1) : k - kUnseenPieces;
}

struct Piece {
  std::size_t number = 0;
  std::size_t start = 0;            // its first position in the member
  std::vector<std::uint8_t> bytes;  // the history before it, then the piece
  std::optional<CodeModel> codes;   // its prices, once CodedBefore(number) pieces are coded
  std::vector<Token> tokens;
  std::vector<std::vector<Token>> other_tokens; // the extreme mode's other parses
  bool taken = false; // a thread parses it
  bool parsed = false;
};

class Pipeline {
public:
  Pipeline(ByteSource& source, std::size_t size, const PieceSettings& settings, int threads, ByteSink& out)
      : source_(source), size_(size), pieces_total_((size + kPieceBytes - 1) / kPieceBytes), settings_(settings),
        helpers_(threads > 1 ? static_cast<std::size_t>(threads) : 0), out_(out), bits_(coded_bytes_),
        encoder_(bits_) {
    snapshots_.emplace(0, encoder_.codes());
  }

  ~Pipeline() { StopHelpers(); }

  void Run() {
    for (std::size_t i = 0; i < std::min(helpers_, pieces_total_); ++i) threads_.emplace_back([this] { Help(); });
    std::unique_lock lock(mutex_);
    // Read ahead no further than the pieces that can be parsed at once, and one more ready
    // for a thread that finishes.
    const std::size_t ahead = threads_.empty() ? 1 : kUnseenPieces + 2;
    for (;;) {
      if (error_) std::rethrow_exception(error_);
      if (!output_.empty()) {
        std::vector<std::uint8_t> bytes = std::move(output_);
        output_.clear();
        lock.unlock();
        out_.Write(bytes.data(), bytes.size());
        lock.lock();
        continue;
      }
      if (coded_ == pieces_total_) break;
      if (read_ < pieces_total_ && read_ < coded_ + ahead) {
        lock.unlock();
        Piece piece = ReadPiece(read_);
        lock.lock();
        pieces_.push_back(std::move(piece));
        ++read_;
        GiveCodes();
        for_helpers_.notify_all();
        continue;
      }
      if (threads_.empty()) {
        if (!Work(lock)) throw std::logic_error("a piece pipeline with nothing to do");
        continue;
      }
      for_caller_.wait(lock);
    }
    lock.unlock();
    bits_.Finish();
    if (!coded_bytes_.empty()) out_.Write(coded_bytes_.data(), coded_bytes_.size());
  }

private:
  // Reads piece `number`; the history before it comes from the tail kept of the last one.
  Piece ReadPiece(std::size_t number) {
    Piece piece;
    piece.number = number;
    piece.start = number * kPieceBytes;
    const std::size_t length = std::min(kPieceBytes, size_ - piece.start);
    piece.bytes.reserve(tail_.size() + length);
    piece.bytes = tail_;
    piece.bytes.resize(tail_.size() + length);
    source_.Read(piece.bytes.data() + tail_.size(), length);
    const std::size_t keep = std::min(kHistory, piece.bytes.size());
    tail_.assign(piece.bytes.end() - static_cast<std::ptrdiff_t>(keep), piece.bytes.end());
    return piece;
  }

  // Under the lock: hands the pieces read their copies of the code model, as soon as the
  // pieces they wait for are coded, and drops the copies no piece will ask for.
  void GiveCodes() {
    for (Piece& piece : pieces_) {
      if (piece.codes) continue;
      const auto snapshot = snapshots_.find(CodedBefore(piece.number));
      if (snapshot == snapshots_.end()) break;
      piece.codes = snapshot->second;
    }
    std::size_t first_waiting = read_;
    for (const Piece& piece : pieces_)
      if (!piece.codes) {
        first_waiting = piece.number;
        break;
      }
    std::erase_if(snapshots_, [&](const auto& entry) { return entry.first < CodedBefore(first_waiting); });
  }

  // Under the lock, which it lets go meanwhile: codes the next piece when it is parsed and
  // no other thread codes, else parses a piece that has its prices. False when neither.
  bool Work(std::unique_lock<std::mutex>& lock) {
    if (!coding_ && !pieces_.empty() && pieces_.front().parsed) {
      coding_ = true;
      Piece& piece = pieces_.front();
      lock.unlock();
      for (const Token& token : Cheapest(piece)) encoder_.Put(token);
      lock.lock();
      output_.insert(output_.end(), coded_bytes_.begin(), coded_bytes_.end());
      coded_bytes_.clear();
      pieces_.pop_front();
      ++coded_;
      if (coded_ < pieces_total_) snapshots_.emplace(coded_, encoder_.codes());
      GiveCodes();
      coding_ = false;
      for_helpers_.notify_all();
      for_caller_.notify_one();
      return true;
    }
    for (Piece& piece : pieces_) {
      if (!piece.codes || piece.taken) continue;
      piece.taken = true;
      lock.unlock();
      Parse(piece);
      lock.lock();
      piece.parsed = true;
      for_helpers_.notify_all();
      return true;
    }
    return false;
  }

  void Parse(Piece& piece) const {
    const InputWindow window(std::move(piece.bytes), piece.start - std::min(piece.start, kHistory));
    piece.bytes = {};
    PieceParse parse{window, piece.start, *piece.codes, piece.tokens};
    if (settings_.extreme) ParseMemberAgain(parse, settings_.parse, kExtremePasses, piece.other_tokens);
    else ParseMember(parse, settings_.parse);
    piece.codes.reset();
  }

  // Of a piece's parses, the one the coder codes in the fewest bits, the first of those.
  const std::vector<Token>& Cheapest(const Piece& piece) const {
    const std::vector<Token>* best = &piece.tokens;
    if (piece.other_tokens.empty()) return *best;
    std::uint64_t best_bits = BitsFor(piece.tokens);
    for (const std::vector<Token>& tokens : piece.other_tokens) {
      const std::uint64_t bits = BitsFor(tokens);
      if (bits < best_bits) {
        best = &tokens;
        best_bits = bits;
      }
    }
    return *best;
  }

  // The bits the coder would write for `tokens` from here on.
  std::uint64_t BitsFor(const std::vector<Token>& tokens) const {
    CodeModel codes = encoder_.codes();
    std::uint64_t bits = 0;
    for (const Token& token : tokens) {
      bits += static_cast<std::uint64_t>(token.IsLiteral() ? codes.LiteralCost(token.literal)
                                                           : codes.MatchCost(token.length, token.distance));
      codes.Count(token);
    }
    return bits;
  }

  void Help() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      try {
        if (!Work(lock)) for_helpers_.wait(lock);
      } catch (...) {
        if (!lock.owns_lock()) lock.lock();
        if (!error_) error_ = std::current_exception();
        stop_ = true;
        for_caller_.notify_one();
      }
    }
  }

  void StopHelpers() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    for_helpers_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  ByteSource& source_;
  std::size_t size_;
  std::size_t pieces_total_;
  PieceSettings settings_;
  std::size_t helpers_;
  ByteSink& out_;
  std::vector<std::uint8_t> tail_; // the caller's: the last bytes read, the next piece's history

  std::mutex mutex_;
  std::condition_variable for_helpers_;
  std::condition_variable for_caller_;
  std::deque<Piece> pieces_;                    // read and not yet coded, in order
  std::size_t read_ = 0;                        // pieces read
  std::size_t coded_ = 0;                       // pieces coded
  std::map<std::size_t, CodeModel> snapshots_; // the coder's code model, by pieces coded then
  std::vector<std::uint8_t> output_;            // coded bytes for the caller to hand on
  std::exception_ptr error_;
  bool stop_ = false;
  std::vector<std::thread> threads_;

  // The coder: one thread at a time, the one that set coding_.
  bool coding_ = false;
  std::vector<std::uint8_t> coded_bytes_;
  BitWriter bits_;
  MemberEncoder encoder_;
};

} // namespace

void CompressInPieces(ByteSource& source, std::size_t size, const PieceSettings& settings, int threads, ByteSink& out) {
  Pipeline(source, size, settings, threads, out).Run();
}

} // namespace vorrin
