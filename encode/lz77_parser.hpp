// Chooses a member's tokens, a piece at a time (piece_pipeline.hpp). Levels 0 to 7 take hash-chain matches in the last 8192
// bytes, greedily at 0 to 3 and with one-step lazy evaluation from 4 on; a short match is
// taken only when it costs fewer bits than its bytes as literals, priced with the coder's
// current code lengths. Levels 8 and 9 parse optimally (optimal_parser.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "container/byte_sink.hpp"
#include "encode/input_window.hpp"
#include "encode/piece_parse.hpp"

namespace vorrin {

inline constexpr int kMinLevel = 0;
inline constexpr int kMaxLevel = 9;
inline constexpr int kDefaultLevel = 6;

enum class ParseKind { Greedy, Lazy, Optimal };

struct ParseSettings {
  ParseKind kind;
  int max_chain;   // earlier positions tried per search (optimal: tree nodes)
  int nice_length; // a match this long ends the search
  int good_length; // lazy: with a match this long in hand, the look-ahead tries a quarter of the chain
  int max_lazy;    // lazy: a match this long is taken without looking ahead
  int max_insert;  // greedy: longer matches leave their positions out of the chains
};

// Settings for a level from 0 (fastest) to 9 (smallest); out-of-range levels are clamped.
ParseSettings SettingsForLevel(int level);

// Parses the piece: its tokens, priced with and counted into the piece's code model.
void ParseMember(PieceParse& piece, const ParseSettings& settings);

// The extreme mode's parse, at the optimal levels: the piece parsed as ParseMember parses
// it, then `passes` more times from the same code model, each pass priced with the code
// lengths the one before it ended with (ParseOptimalAgain); their tokens go to `again`,
// in order. Other levels parse once.
void ParseMemberAgain(PieceParse& piece, const ParseSettings& settings, int passes,
                      std::vector<std::vector<Token>>& again);

struct CompressOptions {
  int level = kDefaultLevel;
  // With the optimal levels: deeper searches, and each piece parsed once more, priced
  // with the code words the first parse ended with; the coder codes whichever of the
  // two takes fewer bits. About three times level 9's time.
  bool extreme = false;
  // Threads that parse a member's pieces. The output is the same for any number.
  int threads = 1;
};

// Codes a member of `size` bytes, read from `source` a piece at a time, into `out`: whole
// bytes, the last one padded with zero bits, handed on as they are made. Memory stays the
// same whatever the size. An empty member gives no bytes. std::length_error for 2^31
// bytes or more, which no member can hold.
void CompressMember(ByteSource& source, std::size_t size, const CompressOptions& options, ByteSink& out);
void CompressMember(ByteSource& source, std::size_t size, int level, ByteSink& out);

// The same for a member held in memory: its coded bytes.
std::vector<std::uint8_t> CompressMember(std::span<const std::uint8_t> data, const CompressOptions& options);
std::vector<std::uint8_t> CompressMember(std::span<const std::uint8_t> data, int level = kDefaultLevel);

} // namespace vorrin
