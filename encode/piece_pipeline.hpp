// A member coded a piece at a time, its pieces parsed on as many threads as asked for.
//
// A piece (InputWindow::kPieceBytes of the member) is parsed on its own, with the history
// before it that its matches may reach back to, and its tokens end at its end. Tokens are
// priced with the code words of the moment, and those follow every token coded before,
// so a piece cannot wait for the pieces before it to be coded without waiting for their
// parse too. Each piece therefore takes its prices from a copy of the coder's code model
// made at a point fixed by the piece's number: once every piece but the one just before
// it is coded (the first two pieces: once the pieces before them are). It moves that
// copy on with its own tokens, so that its prices follow its own statistics; only the
// previous piece's counts are missing from them, one piece of the many that a long
// member's trees are built from. Two pieces are parsed at once, and which thread parses
// a piece, or when, changes nothing: the output is the same for every number of threads.
// The coder codes the pieces' tokens in order; a member of up to two pieces comes out as
// if parsed whole with the coder's own prices.
#pragma once

#include <cstddef>

#include "container/byte_sink.hpp"
#include "encode/input_window.hpp"
#include "encode/lz77_parser.hpp"

namespace vorrin {

struct PieceSettings {
  ParseSettings parse;
  bool extreme = false; // CompressOptions::extreme
};

// Codes the member of `size` bytes from `source` into `out`, parsing on `threads`
// threads besides the caller's (with 1 or fewer, the caller's alone). Reads the source and
// writes to `out` on the caller's thread only. Memory: a few pieces and their tokens.
void CompressInPieces(ByteSource& source, std::size_t size, const PieceSettings& settings, int threads, ByteSink& out);

} // namespace vorrin
