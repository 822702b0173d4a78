// The smallest levels' parse: a shortest path through the bytes, every literal and match
// priced in bits with the code trees of the time, as the piece's code model has them.
//
// Between two rebuilds the code words are fixed, so for the tokens up to the next rebuild
// point the prices are exact. Past it they are the prices of the trees before: the trees
// are built from running counts, so one period's tokens move them little, and most
// rebuilds leave every code length as it was. The parser therefore takes a stretch of
// bytes expected to hold the tokens of a few periods, finds the cheapest tokens through
// it, sends them to the encoder up to the last of those rebuilds, and prices the rest
// again with the trees of then. Every point where one stretch ends and the next starts
// ties the path to a token boundary there, which costs more than the slightly aged
// prices; and each stretch is parsed about once, not again from every rebuild. The match
// candidates of each position are found once and kept.
#pragma once

#include <cstdint>

#include "encode/code_model.hpp"
#include "encode/piece_parse.hpp"

namespace vorrin {

struct OptimalSettings {
  int max_depth;   // tree nodes tried per search
  int nice_length; // a match this long ends the search and is taken whole, not cut shorter
};

// Parses the piece, its tokens priced with, and counted into, the piece's code model.
void ParseOptimal(PieceParse& piece, const OptimalSettings& settings);

// Parses the piece again, every token priced with the code lengths of `prices`, the code
// model that an earlier parse of the piece ended with, not with those the piece's code
// model has as the parse goes on; the tokens are counted into it all the same. Code words
// follow the counts of every token before, so a token's symbol pays less the more often
// it was chosen: priced with the statistics of the whole piece, the parse leans towards
// the symbols that the piece uses most, which then cost less where they are coded. Its
// path runs through stretches as long as the match table holds, not up to the next few
// builds.
void ParseOptimalAgain(PieceParse& piece, const OptimalSettings& settings, const CodeModel& prices);

} // namespace vorrin
