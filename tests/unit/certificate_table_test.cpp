// The signature after an archive: found only where a PE header names it, accepted only when
// nothing but up to 7 zero bytes and the certificate table follow the archive's last byte.
// Every header and file here is hostile in one way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "container/certificate_table.hpp"

namespace vorrin {
namespace {

// Writes the low `count` bytes of `value` little-endian at `at`; at() throws, so a layout that
// runs past the vector fails rather than writing out of bounds.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::size_t kPe = 0x80;
// The optional header follows the 4-byte signature and the 20-byte file header.
constexpr std::size_t kOptional = kPe + 24;

struct Layout {
  bool plus = false;           // PE32+ rather than PE32
  std::size_t contents = 1000; // the program and its archive
  std::size_t padding = 0;     // zero bytes before the table
  std::size_t table = 0x400;   // the certificate table's size
};

// The security entry is data directory 4, at 8 bytes an entry; the directories start 96 bytes into
// a PE32 optional header and 112 into a PE32+ one, so PE32 gives 0x98 + 96 + 32 = 280.
std::size_t SecurityEntryOf(bool plus) { return kOptional + (plus ? 112 : 96) + 4 * 8; }

// A signed file as the signing tool leaves it.
std::vector<std::uint8_t> SignedFile(const Layout& layout) {
  // Everything but the padding is nonzero, so only the padding can pass as zeros.
  std::vector<std::uint8_t> bytes(layout.contents + layout.padding + layout.table, 0x5A);
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(layout.contents), layout.padding, std::uint8_t{0});
  Put(bytes, 0, 0x5A4D, 2);
  Put(bytes, 0x3C, kPe, 4);
  Put(bytes, kPe, 0x4550, 4);
  // The optional header's size, 0xE0 for PE32 and 0xF0 for PE32+, which must reach past the
  // security entry.
  Put(bytes, kPe + 20, layout.plus ? 0xF0 : 0xE0, 2);
  Put(bytes, kOptional, layout.plus ? 0x20B : 0x10B, 2);
  // Sixteen directory entries, enough to include the security one.
  Put(bytes, kOptional + (layout.plus ? 108 : 92), 16, 4);
  const std::size_t entry = SecurityEntryOf(layout.plus);
  // The table starts right after the padding and runs to the file's end.
  Put(bytes, entry, static_cast<std::uint32_t>(layout.contents + layout.padding), 4);
  Put(bytes, entry + 4, static_cast<std::uint32_t>(layout.table), 4);
  return bytes;
}

bool Accepted(const std::vector<std::uint8_t>& bytes, std::size_t content_end) {
  BytesReader reader(bytes);
  return OnlySignatureFollows(reader, static_cast<std::int32_t>(content_end), static_cast<std::int32_t>(bytes.size()));
}

TEST(CertificateTable, FoundWhereTheSecurityEntryNamesIt) {
  for (const bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    const std::vector<std::uint8_t> bytes = SignedFile({.plus = plus, .padding = 3});
    BytesReader reader(bytes);
    const auto table = FindCertificateTable(reader);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->entry_position, static_cast<std::int32_t>(SecurityEntryOf(plus)));
    // 1003 is the 1000 bytes of contents plus the 3 zero bytes of padding.
    EXPECT_EQ(table->offset, 1003u);
    EXPECT_EQ(table->size, 0x400u);
  }
}

TEST(CertificateTable, AcceptsUpToSevenZeroBytesBeforeTheTable) {
  for (std::size_t padding = 0; padding <= 7; ++padding) {
    SCOPED_TRACE(padding);
    EXPECT_TRUE(Accepted(SignedFile({.padding = padding}), 1000));
  }
  // Eight zero bytes is one past the limit.
  EXPECT_FALSE(Accepted(SignedFile({.padding = 8}), 1000));
}

struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
};

class DamagedSignature : public ::testing::TestWithParam<Damage> {};

// A signed file that one change makes unacceptable after its first 1000 bytes.
TEST_P(DamagedSignature, IsNotTakenForASignature) {
  // Padding 4 puts zeros at bytes 1000 to 1003, so the damage at 1002 lands inside it.
  std::vector<std::uint8_t> bytes = SignedFile({.padding = 4});
  ASSERT_TRUE(Accepted(bytes, 1000));
  GetParam().apply(bytes);
  EXPECT_FALSE(Accepted(bytes, 1000));
}

const std::size_t kEntry = SecurityEntryOf(false);

INSTANTIATE_TEST_SUITE_P(
    OneChange, DamagedSignature,
    ::testing::Values(
        Damage{"NonZeroPadding", [](auto& b) { b[1002] = 1; }},
        Damage{"ByteAfterTheTable", [](auto& b) { b.push_back(0); }},
        Damage{"TableCutShort", [](auto& b) { b.pop_back(); }},
        Damage{"TableStartsInsideTheContents", [](auto& b) { Put(b, kEntry, 999, 4); }},
        Damage{"TableSmallerThanItsHeader", [](auto& b) {
                 // A 7-byte table at the very end, shorter than the 8-byte header a certificate
                 // entry begins with.
                 Put(b, kEntry, static_cast<std::uint32_t>(b.size() - 7), 4);
                 Put(b, kEntry + 4, 7, 4);
               }},
        Damage{"TableSizeWrapsAround", [](auto& b) { Put(b, kEntry + 4, 0xFFFFFFFF, 4); }},
        Damage{"EmptyEntry", [](auto& b) {
                 Put(b, kEntry, 0, 4);
                 Put(b, kEntry + 4, 0, 4);
               }},
        Damage{"NoMz", [](auto& b) { b[0] = 'X'; }},
        Damage{"HeaderBeyondTheFile", [](auto& b) { Put(b, 0x3C, 0x7FFFFFF0, 4); }},
        Damage{"HeaderFarOut", [](auto& b) { Put(b, 0x3C, 0xFFFFFFFF, 4); }},
        Damage{"NoPeSignature", [](auto& b) { b[kPe + 2] = 1; }},
        Damage{"UnknownOptionalHeader", [](auto& b) { Put(b, kOptional, 0x107, 2); }},
        Damage{"DirectoryWithoutSecurityEntry", [](auto& b) { Put(b, kOptional + 92, 4, 4); }},
        Damage{"OptionalHeaderTooShortForTheEntry", [](auto& b) { Put(b, kPe + 20, 0x87, 2); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CertificateTable, NothingFollowsOrTheContentsRunPastTheFile) {
  const std::vector<std::uint8_t> bytes = SignedFile({});
  // Contents that end where the file ends leave no table after them; the next two ends lie past
  // the file, the last narrowing to a negative int32.
  EXPECT_FALSE(Accepted(bytes, bytes.size()));
  EXPECT_FALSE(Accepted(bytes, bytes.size() + 1));
  EXPECT_FALSE(Accepted(bytes, static_cast<std::size_t>(-1)));
}

TEST(CertificateTable, ShortOrForeignFilesHaveNone) {
  const std::vector<std::uint8_t> signed_file = SignedFile({});
  // An empty file, a bare MZ, a file cut inside the optional header at 0xA0, and 2000 bytes
  // without an MZ.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'M', 'Z'},
        std::vector<std::uint8_t>(signed_file.begin(), signed_file.begin() + 0xA0),
        std::vector<std::uint8_t>(2000, 0x7F)}) {
    BytesReader reader(bytes);
    EXPECT_FALSE(FindCertificateTable(reader).has_value()) << bytes.size() << " bytes";
  }
}

} // namespace
} // namespace vorrin
