// Any bytes compressed at a level the input chooses (its first byte), put in blocks twice
// over as two members, read back through the block stream and the member decoder: each
// member gives the same bytes, nothing of the first carries over into the second, and the
// decoder takes exactly the coded bytes, so what follows is read from the next byte.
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

} // namespace
} // namespace vorrin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorrin;
  using namespace vorrin::fuzz;
  if (size == 0) return 0;
  const int level = data[0] % (kMaxLevel + 1);
  const std::span<const std::uint8_t> contents(data + 1, size - 1);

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
