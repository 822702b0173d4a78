// The decoder against the plain reference decoder (tests/support/reference_member_decoder.hpp)
// on the same archive bytes, member after member with records between them: the same
// writes (sizes and bytes), the same stream position and EndOfArchive after every member,
// the same record bytes read after it, and the same fault at the same point (with the same
// writes before it) when a block is damaged or the archive is cut short. This is what
// holds the table lookups, the 64-bit bit reader and the word-wide copies to the format,
// and the compact way (the careful path only, every word walked) that the Windows builds
// use to the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "container/member_record.hpp"
#include "decode/member_decoder.hpp"
#include "encode/lz77_parser.hpp"
#include "encode/member_encoder.hpp"
#include "tests/support/memory_archive.hpp"
#include "tests/support/reference_member_decoder.hpp"
#include "tests/support/sample_data.hpp"

namespace vorrin {
namespace {

using test::DataKind;
using test::FaultError;

struct MemberPlan {
  std::vector<std::uint8_t> coded;
  std::int32_t size = 0;
  bool skipped = false;
};

// A record's worth of bytes between members: what the member-record reader takes next.
constexpr std::size_t kRecordBytes = 11;

// The archive's plain bytes: each member's data, then a record of kRecordBytes bytes.
std::vector<std::uint8_t> Plain(const std::vector<MemberPlan>& members) {
  std::vector<std::uint8_t> plain;
  for (std::size_t i = 0; i < members.size(); ++i) {
    plain.insert(plain.end(), members[i].coded.begin(), members[i].coded.end());
    for (std::size_t j = 0; j < kRecordBytes; ++j) plain.push_back(static_cast<std::uint8_t>(0xA0 + i + 7 * j));
  }
  return plain;
}

// Everything a reader of the stream could see, in order.
struct Events final : ByteSink {
  void Write(const std::uint8_t* data, std::size_t count) override {
    log.push_back("write " + std::to_string(count));
    bytes.insert(bytes.end(), data, data + count);
  }
  std::vector<std::string> log;
  std::vector<std::uint8_t> bytes;
};

template <typename Decoder>
Events Run(const std::vector<std::uint8_t>& archive, const std::vector<MemberPlan>& members) {
  test::MemoryArchiveSource source(archive);
  test::ThrowingFaultSink faults;
  BlockStream stream(source, faults);
  Decoder decoder(stream, faults);
  Events events;
  try {
    stream.ClearEndOfArchive();
    for (const MemberPlan& member : members) {
      decoder.DecodeMember(member.size, member.skipped ? nullptr : &events);
      if (!member.skipped) decoder.FinalFlush();
      events.log.push_back("member ends at " + std::to_string(stream.StreamPosition()) +
                           (stream.EndOfArchive() ? ", archive's end" : ""));
      std::string record = "record";
      for (std::size_t j = 0; j < kRecordBytes; ++j) record += " " + std::to_string(stream.ReadByte());
      events.log.push_back(record + (stream.EndOfArchive() ? ", archive's end" : ""));
    }
    stream.ReadByte();
    events.log.push_back("read past the end");
  } catch (const FaultError& e) {
    events.log.push_back("fault " + std::to_string(static_cast<int>(e.report.fault)) + " in block " +
                         std::to_string(e.report.block));
  }
  return events;
}

// The decoder in each of its ways, whichever this build uses.
template <bool Compact>
struct DecoderWay : MemberDecoder {
  using MemberDecoder::MemberDecoder;
  void DecodeMember(std::int32_t size, ByteSink* sink) { MemberDecoder::DecodeMember<Compact>(size, sink); }
};

void ExpectSameRun(const std::vector<std::uint8_t>& archive, const std::vector<MemberPlan>& members,
                   const std::string& where) {
  const Events reference = Run<test::ReferenceMemberDecoder>(archive, members);
  const Events fast = Run<DecoderWay<false>>(archive, members);
  ASSERT_EQ(fast.log, reference.log) << where;
  ASSERT_TRUE(fast.bytes == reference.bytes) << where;
  const Events compact = Run<DecoderWay<true>>(archive, members);
  ASSERT_EQ(compact.log, reference.log) << where << " (compact)";
  ASSERT_TRUE(compact.bytes == reference.bytes) << where << " (compact)";
}

MemberPlan Member(const std::vector<std::uint8_t>& data, int level, bool skipped = false) {
  return {CompressMember(data, level), static_cast<std::int32_t>(data.size()), skipped};
}

// Tokens that reach every corner of the copies: overlaps at every short distance, the
// longest lengths, the farthest distance, runs of literals between.
std::vector<Token> RoughTokens(std::size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Token> tokens;
  std::size_t produced = 0;
  while (produced < bytes) {
    const auto roll = rng() % 16;
    if (produced < 20 || roll < 6) {
      tokens.push_back(LiteralToken(static_cast<std::uint8_t>(rng() % 7 + (roll == 0 ? rng() % 249 : 60))));
      ++produced;
      continue;
    }
    const auto reach = static_cast<int>(std::min<std::size_t>(produced, kMaxDistance));
    int distance = 1 + static_cast<int>(rng() % static_cast<unsigned>(reach));
    if (roll < 10) distance = 1 + static_cast<int>(rng() % static_cast<unsigned>(std::min(reach, 17)));
    if (roll == 10) distance = reach;
    int length = 2 + static_cast<int>(rng() % 40);
    if (roll >= 13) length = 2 + static_cast<int>(rng() % (kMaxMatchLength - 1));
    if (roll == 15) length = kMaxMatchLength;
    tokens.push_back(MatchToken(length, distance));
    produced += static_cast<std::size_t>(length);
  }
  return tokens;
}

std::size_t Expanded(const std::vector<Token>& tokens) {
  std::size_t n = 0;
  for (const Token& t : tokens) n += t.IsLiteral() ? 1u : std::size_t{t.length};
  return n;
}

// The project's own sources: real text, always at hand.
std::vector<std::uint8_t> OwnSources() {
  std::vector<std::uint8_t> bytes;
  for (const char* folder : {"decode", "container", "encode", "expander", "tool"}) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VORRIN_SOURCE_DIR) / folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return bytes;
}

struct Sample {
  std::string name;
  std::vector<MemberPlan> members;
};

// Each sample: a large member, a one-byte one, the large one again skipped, an empty one.
std::vector<Sample> Samples() {
  std::vector<Sample> samples;
  const auto add = [&](std::string name, MemberPlan large) {
    MemberPlan skipped = large;
    skipped.skipped = true;
    samples.push_back({std::move(name),
                       {large, Member({'B'}, kDefaultLevel), skipped, MemberPlan{{}, 0, false}}});
  };
  const auto own = OwnSources();
  EXPECT_GT(own.size(), 100000u);
  for (int level : {0, kDefaultLevel, 9}) add("own sources, level " + std::to_string(level), Member(own, level));
  for (DataKind kind : {DataKind::Text, DataKind::Binary, DataKind::Runs, DataKind::Random})
    for (int level : {1, kDefaultLevel})
      add(std::string(test::DataKindName(kind)) + ", level " + std::to_string(level),
          Member(test::SampleData(kind, 150000, 3), level));
  // Small members, as in a tree of many files: a build or two each, the last ones walked.
  std::vector<MemberPlan> small;
  for (std::size_t size : {300u, 1100u, 1500u, 2400u, 3000u, 6000u, 9000u})
    for (DataKind kind : {DataKind::Text, DataKind::Binary}) small.push_back(Member(test::SampleData(kind, size, 9), kDefaultLevel));
  samples.push_back({"small members", small});
  for (unsigned seed : {1u, 2u}) {
    const auto tokens = RoughTokens(300000, seed);
    add("rough tokens " + std::to_string(seed),
        {EncodeTokens(tokens), static_cast<std::int32_t>(Expanded(tokens)), false});
  }
  return samples;
}

TEST(DecoderAgainstReference, SameBytesWritesPositionsAndRecords) {
  for (const Sample& sample : Samples()) ExpectSameRun(test::ToBlocks(Plain(sample.members)), sample.members, sample.name);
}

// A changed bit anywhere in a block, its check included: the same fault, with the same
// writes before it, as the decoding reaches that block and not before.
TEST(DecoderAgainstReference, DamagedBlocksFaultAtTheSamePoint) {
  std::mt19937 rng(6);
  for (const Sample& sample : Samples()) {
    const auto archive = test::ToBlocks(Plain(sample.members));
    const std::size_t blocks = (archive.size() + kBlockSize - 1) / kBlockSize;
    for (std::size_t block : {std::size_t{0}, std::size_t{1}, blocks / 2, blocks - 2, blocks - 1}) {
      if (block >= blocks) continue; // a short archive has fewer blocks
      const std::size_t start = block * kBlockSize;
      const std::size_t length = std::min<std::size_t>(kBlockSize, archive.size() - start);
      for (std::size_t offset : {std::size_t{0}, rng() % length, length - 1}) {
        auto damaged = archive;
        damaged[start + offset] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        ExpectSameRun(damaged, sample.members,
                      sample.name + ", block " + std::to_string(block) + " byte " + std::to_string(offset));
      }
    }
  }
}

// The archive ends early: at a block's end, or inside a block (whose check then fails).
TEST(DecoderAgainstReference, AnArchiveCutShortFaultsAtTheSamePoint) {
  std::mt19937 rng(7);
  for (const Sample& sample : Samples()) {
    const auto archive = test::ToBlocks(Plain(sample.members));
    const std::size_t blocks = archive.size() / kBlockSize;
    for (std::size_t cut : {std::size_t{kBlockSize}, (blocks / 2) * kBlockSize, blocks * kBlockSize,
                            static_cast<std::size_t>(rng() % archive.size()), archive.size() - 1}) {
      if (cut >= archive.size()) continue; // a short archive has fewer blocks
      const std::vector<std::uint8_t> cut_archive(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(cut));
      ExpectSameRun(cut_archive, sample.members, sample.name + ", cut at " + std::to_string(cut));
    }
  }
}

} // namespace
} // namespace vorrin
