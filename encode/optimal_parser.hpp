// The smallest levels' parse: a shortest path through the bytes, every literal and match
// priced in bits with the code trees the encoder holds at the time.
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

#include "encode/member_stream.hpp"

namespace vorrin {

struct OptimalSettings {
  int max_depth;   // tree nodes tried per search
  int nice_length; // a match this long ends the search and is taken whole, not cut shorter
};

void ParseOptimal(MemberStream& stream, const OptimalSettings& settings);

} // namespace vorrin
