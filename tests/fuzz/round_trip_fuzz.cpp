// Any bytes compressed at a level the input chooses, put in blocks twice over as two
// members, read back through the block stream and the member decoder: each member gives the
// same bytes, nothing of the first carries over into the second, and the decoder takes
// exactly the coded bytes, so what follows is read from the next byte.
//
// The input: a level byte (taken mod 10), a stretch byte, then the contents. The stretch
// lets short inputs reach what only long members meet (window flushes, far distances, the
// longest matches): from 0xF0 on the contents are repeated 2^(1 + (stretch & 7)) times,
// and from 0xF8 on each copy has its number added to its bytes, so that copies differ; at
// most 128 KiB in all.
#include <algorithm>
#include <memory>

#include "container/block_writer.hpp"
#include "decode/member_decoder.hpp"
#include "encode/lz77_parser.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace vorrin::fuzz {
namespace {

// Gathers what the decoder writes.
class Collector final : public ByteSink {
public:
  void Write(const std::uint8_t* data, std::size_t count) override { bytes.insert(bytes.end(), data, data + count); }
  std::vector<std::uint8_t> bytes;
};

constexpr std::uint8_t kAfterMember = 0xC7;
constexpr std::size_t kLongestContents = 128 * 1024;

std::vector<std::uint8_t> Stretched(std::span<const std::uint8_t> rest, std::uint8_t stretch) {
  std::vector<std::uint8_t> out(rest.begin(), rest.end());
  if (stretch < 0xF0 || rest.empty()) return out;
  const std::size_t copies = std::min<std::size_t>(std::size_t{2} << (stretch & 7), kLongestContents / rest.size());
  for (std::size_t copy = 1; copy < copies; ++copy)
    for (const std::uint8_t b : rest) out.push_back(stretch >= 0xF8 ? static_cast<std::uint8_t>(b + copy) : b);
  return out;
}

} // namespace
} // namespace vorrin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorrin;
  using namespace vorrin::fuzz;
  if (size < 2) return 0;
  const int level = data[0] % (kMaxLevel + 1);
  const std::vector<std::uint8_t> contents = Stretched({data + 2, size - 2}, data[1]);

  const std::vector<std::uint8_t> coded = CompressMember(contents, level);
  FUZZ_CHECK(contents.empty() == coded.empty());

  std::vector<std::uint8_t> plain = coded;
  plain.insert(plain.end(), coded.begin(), coded.end());
  plain.push_back(kAfterMember);
  test::MemoryBlockStream blocks(plain);
  auto decoder = std::make_unique<MemberDecoder>(blocks.stream(), blocks.faults());
  try {
    for (int member = 1; member <= 2; ++member) {
      Collector out;
      decoder->DecodeMember(static_cast<std::int32_t>(contents.size()), &out);
      decoder->FinalFlush();
      FUZZ_CHECK(blocks.stream().StreamPosition() == member * static_cast<std::int64_t>(coded.size()));
      FUZZ_CHECK(out.bytes.size() == contents.size());
      FUZZ_CHECK(std::equal(out.bytes.begin(), out.bytes.end(), contents.begin()));
    }
    FUZZ_CHECK(blocks.stream().ReadByte() == kAfterMember);
  } catch (const FaultError&) {
    FUZZ_FAIL("the decoder refused what the encoder wrote");
  }
  return 0;
}
