// Members several pieces long: the same bytes for any number of threads, at every kind of
// parse and in the extreme mode, and read back by the reference decoder and the decoder,
// matches that reach back across a piece's start included.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "container/block_stream.hpp"
#include "encode/input_window.hpp"
#include "encode/lz77_parser.hpp"
#include "tests/support/member_decoding.hpp"
#include "tests/support/memory_archive.hpp"
#include "tests/support/reference_member_decoder.hpp"
#include "tests/support/sample_data.hpp"

namespace vorrin {
namespace {

constexpr std::size_t kPiece = InputWindow::kPieceBytes;

std::vector<std::uint8_t> ReferenceDecode(const std::vector<std::uint8_t>& coded, std::size_t size) {
  test::MemoryArchiveSource source(test::ToBlocks(coded));
  test::ThrowingFaultSink faults;
  BlockStream stream(source, faults);
  test::ReferenceMemberDecoder decoder(stream, faults);
  test::MemorySink sink;
  decoder.DecodeMember(static_cast<std::int32_t>(size), &sink);
  decoder.FinalFlush();
  return sink.bytes;
}

void ExpectReadBack(const std::vector<std::uint8_t>& coded, const std::vector<std::uint8_t>& data) {
  EXPECT_TRUE(ReferenceDecode(coded, data.size()) == data);
  const auto decoded = test::DecodeMemberBytes(coded, static_cast<std::int32_t>(data.size()));
  EXPECT_TRUE(decoded.bytes == data);
  EXPECT_EQ(decoded.consumed, static_cast<std::int64_t>(coded.size()));
}

struct Mode {
  int level;
  bool extreme;
};

TEST(CompressInPieces, SameBytesForEveryNumberOfThreads) {
  // Four pieces, the last one short: prices from a copy of the code model for all but
  // the first two.
  const auto data = test::SampleData(test::DataKind::Text, 3 * kPiece + 54321, 5);
  for (const Mode mode : {Mode{1, false}, Mode{kDefaultLevel, false}, Mode{9, false}, Mode{9, true}}) {
    SCOPED_TRACE("level " + std::to_string(mode.level) + (mode.extreme ? " extreme" : ""));
    const auto alone = CompressMember(data, CompressOptions{mode.level, mode.extreme, 1});
    for (int threads : {2, 3})
      EXPECT_TRUE(CompressMember(data, CompressOptions{mode.level, mode.extreme, threads}) == alone)
          << threads << " threads";
    ExpectReadBack(alone, data);
  }
}

// Random bytes, but for stretches that repeat bytes from before a piece's start right
// after it: only a match reaching back into the history before the piece codes them
// in fewer bits than the same stretches copied from out of reach.
std::vector<std::uint8_t> RandomWithRepeats(std::size_t back) {
  std::mt19937 rng(11);
  std::vector<std::uint8_t> data(2 * kPiece + 30000);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  for (const std::size_t start : {kPiece, 2 * kPiece})
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start - back), 6000,
                data.begin() + static_cast<std::ptrdiff_t>(start));
  return data;
}

TEST(CompressInPieces, MatchesReachBackAcrossAPiecesStart) {
  const auto out_of_reach = CompressMember(RandomWithRepeats(30000), 1).size();
  const auto data = RandomWithRepeats(8000);
  for (const Mode mode : {Mode{1, false}, Mode{kDefaultLevel, false}, Mode{9, false}, Mode{9, true}}) {
    SCOPED_TRACE("level " + std::to_string(mode.level) + (mode.extreme ? " extreme" : ""));
    const auto coded = CompressMember(data, CompressOptions{mode.level, mode.extreme, 2});
    ExpectReadBack(coded, data);
    // The two stretches of 6000 bytes cost almost nothing.
    EXPECT_LT(coded.size() + 10000, out_of_reach);
  }
}

// The extreme mode codes, piece by piece, the cheaper of its parses, level 9's among them:
// a member of one piece is never larger than at level 9.
TEST(CompressInPieces, ExtremeIsNeverLargerThanLevel9) {
  for (const auto kind : {test::DataKind::Text, test::DataKind::Binary}) {
    const auto data = test::SampleData(kind, 400000, 8);
    const auto extreme = CompressMember(data, CompressOptions{9, true, 1});
    EXPECT_LE(extreme.size(), CompressMember(data, 9).size()) << test::DataKindName(kind);
    ExpectReadBack(extreme, data);
  }
}

} // namespace
} // namespace vorrin
