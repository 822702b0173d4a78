// Where the tool looks for an archive: only where the program in front ends by its headers,
// as every expander of the format puts it (or where --offset says). Files that merely hold
// their own length somewhere, with a preamble's shape after it, are no archives: list and
// test say so, and create leaves them as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "archive/program_end.hpp"
#include "container/length_record.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"
#include "tool/embedded_expanders.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

void PutLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Bytes that are no archive, without a zero byte.
std::string Filler(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(1 + (seed >> 16) % 255);
  }
  return bytes;
}

// Writes at `at` what a protected archive's preamble looks like in a file of `total`
// bytes: the total, an empty comment and launch name, a password flag and a check word.
void PreambleShapeAt(std::string& file, std::size_t at, std::size_t total) {
  PutLittleEndian(file, at, total, 4);
  file.replace(at + 4, 5, std::string("\0\0\x33\x12\x34", 5));
}

std::string Sample() {
  HandArchive a;
  a.members = {{"readme.txt", "read me", {}}};
  return BuildArchive(a);
}

struct LocatingCase {
  const char* label;
  std::string file;
  bool archive; // what list, test and create take it for
};
void PrintTo(const LocatingCase& c, std::ostream* out) { *out << c.label; }

// A program followed by data that is no archive, and that holds the file's own length at
// a place inside it, with a preamble's shape after it.
std::string ProgramWithDataAfter(const char* start) {
  std::string file = StandInProgram(start) + Filler(3000, 7);
  PreambleShapeAt(file, kHandProgramSize + 1000, file.size());
  return file;
}

class LocatingTest : public ::testing::TestWithParam<LocatingCase> {};

TEST_P(LocatingTest, ListTestAndCreateAgree) {
  const LocatingCase& c = GetParam();
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "a.txt", "a");
  WriteFileBytes(work.path() / "f", c.file);
  const std::string absent =
      "vorrin: f: no archive found (not a self-extracting file of this format, or cut short or extended)\n";
  for (const char* command : {"list f", "test f"}) {
    const RunResult read = RunTool(command, work.path());
    EXPECT_EQ(read.exit_code, c.archive ? 0 : 1) << command << ": " << read.err;
    if (!c.archive) {
      EXPECT_EQ(read.err, absent) << command;
      EXPECT_EQ(read.out, "") << command;
    }
  }
  const RunResult made = RunTool("create f tree --stub win32 -q", work.path());
  if (c.archive) {
    EXPECT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(RunTool("test -q f", work.path()).exit_code, 0);
  } else {
    EXPECT_EQ(made.exit_code, 2);
    EXPECT_EQ(made.err, "vorrin: f: exists and is not a self-extracting file of this system; it is left as it is "
                        "(--force replaces it)\n");
    EXPECT_EQ(ReadFileBytes(work.path() / "f"), c.file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LocatingTest,
    ::testing::Values(
        // A file of no program kind that holds its own length inside, then empty strings and
        // a password flag: taken once for a protected archive.
        LocatingCase{"OwnLengthInside",
                     [] {
                       std::string file = Filler(3000, 1);
                       PreambleShapeAt(file, 1000, file.size());
                       return file;
                     }(),
                     false},
        // A program alone, as a shared library is, holding its own length inside.
        LocatingCase{"ProgramHoldingItsOwnLength",
                     [] {
                       std::string file = StandInProgram(kLinuxProgramStart, false);
                       PreambleShapeAt(file, 500, file.size());
                       return file;
                     }(),
                     false},
        LocatingCase{"LinuxProgramWithDataAfter", ProgramWithDataAfter(kLinuxProgramStart), false},
        LocatingCase{"WindowsProgramWithDataAfter", ProgramWithDataAfter(kWindowsProgramStart), false},
        // What follows another maker's program is an archive, but its size is not the file's.
        LocatingCase{"ArchiveOfAnotherLength",
                     [] {
                       HandArchive a;
                       a.length_record = false;
                       a.members = {{"readme.txt", "read me", {}}};
                       std::string file = BuildArchive(a);
                       PutLittleEndian(file, kHandProgramSize, file.size() - 1, 4);
                       return file;
                     }(),
                     false},
        LocatingCase{"OurArchive", Sample(), true},
        // Behind a program of another maker that names no length of its own, ending at its
        // last section as ours do.
        LocatingCase{"BehindAnotherWindowsProgram",
                     [] {
                       HandArchive a;
                       a.length_record = false;
                       a.members = {{"readme.txt", "read me", {}}};
                       return BuildArchive(a);
                     }(),
                     true},
        LocatingCase{"BehindAnotherLinuxProgram",
                     [] {
                       HandArchive a;
                       a.program_start = kLinuxProgramStart;
                       a.length_record = false;
                       a.members = {{"readme.txt", "read me", {}}};
                       return BuildArchive(a);
                     }(),
                     true}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Files the tool made with each expander it carries are found again, and --offset still
// reads an archive wherever it is said to start.
TEST(Locating, MadeFilesAndNamedOffsets) {
  TempDir work;
  fs::create_directory(work.path() / "tree");
  WriteFileBytes(work.path() / "tree" / "a.txt", "a");
  for (const char* stub : {"win32", "win64", "native"}) {
    const RunResult made = RunTool(std::string("create out.exe tree -q --stub ") + stub, work.path());
    ASSERT_EQ(made.exit_code, 0) << stub << ": " << made.err;
    const RunResult tested = RunTool("test out.exe", work.path());
    EXPECT_EQ(tested.out, "out.exe: OK (1 file, 1 folder, 1 byte)\n") << stub << ": " << tested.err;
  }
  HandArchive a;
  a.program_start = kUnknownProgramStart;
  a.members = {{"readme.txt", "read me", {}}};
  WriteFileBytes(work.path() / "unknown", BuildArchive(a));
  EXPECT_EQ(RunTool("test -q unknown", work.path()).exit_code, 1);
  EXPECT_EQ(RunTool("test -q unknown --offset 777", work.path()).exit_code, 0);
}

// --- Where a program ends, by its headers --------------------------------------------------

std::optional<std::int64_t> EndOf(const std::string& file) {
  BytesReader reader(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
  return ProgramEnd(reader, static_cast<std::int64_t>(file.size()));
}

// Our expanders end where their length records say, which is where create puts the archive.
TEST(ProgramEnd, OfEachExpanderIsWhereItsLengthRecordSays) {
  for (const char* name : {"win32", "win64", "native"}) {
    const std::span<const std::uint8_t> program = EmbeddedExpander(name);
    if (program.empty()) continue; // not carried by this build: looked for beside the tool
    const auto record = FindLengthRecord(program);
    ASSERT_TRUE(record.has_value()) << name;
    EXPECT_EQ(record->length, program.size()) << name;
    EXPECT_EQ(EndOf(std::string(program.begin(), program.end())), static_cast<std::int64_t>(program.size())) << name;
  }
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

// A 32-bit big-endian ELF of `size` bytes: its header, one program header covering
// [0, 200), and section headers at `sections` (three of them: an empty one, one of file
// data at [300, 340), one that takes no room in the file).
std::string BigEndianElf(std::size_t size, std::size_t sections) {
  std::string file(size, '\0');
  file.replace(0, 6, "\x7F" "ELF\x01\x02");
  PutBigEndian(file, 28, 52, 4);            // e_phoff
  PutBigEndian(file, 32, sections, 4);      // e_shoff
  PutBigEndian(file, 40, 52, 2);            // e_ehsize
  PutBigEndian(file, 42, 32, 2);            // e_phentsize
  PutBigEndian(file, 44, 1, 2);             // e_phnum
  PutBigEndian(file, 46, 40, 2);            // e_shentsize
  PutBigEndian(file, 48, 3, 2);             // e_shnum
  PutBigEndian(file, 52 + 4, 0, 4);         // p_offset
  PutBigEndian(file, 52 + 16, 200, 4);      // p_filesz
  PutBigEndian(file, sections + 40 + 4, 1, 4);       // PROGBITS
  PutBigEndian(file, sections + 40 + 16, 300, 4);    // sh_offset
  PutBigEndian(file, sections + 40 + 20, 40, 4);     // sh_size
  PutBigEndian(file, sections + 80 + 4, 8, 4);       // NOBITS
  PutBigEndian(file, sections + 80 + 16, 0x7000000, 4);
  PutBigEndian(file, sections + 80 + 20, 0x7000000, 4);
  return file;
}

TEST(ProgramEnd, FurthestOfWhatTheHeadersName) {
  // The section header table last: it ends the program; data after it does not count.
  EXPECT_EQ(EndOf(BigEndianElf(1000, 360)), 360 + 3 * 40);
  // A section's data last.
  EXPECT_EQ(EndOf(BigEndianElf(1000, 210)), 340);
  // Headers that name places beyond the file (a program cut short): no program.
  EXPECT_EQ(EndOf(BigEndianElf(1000, 360).substr(0, 400)), std::nullopt);
  // Our stand-in programs, with or without a length record.
  for (const char* start : {kWindowsProgramStart, kLinuxProgramStart})
    for (const bool record : {true, false})
      EXPECT_EQ(EndOf(StandInProgram(start, record) + "more"), static_cast<std::int64_t>(kHandProgramSize)) << start;
  // No program at all.
  EXPECT_EQ(EndOf(StandInProgram(kUnknownProgramStart)), std::nullopt);
  EXPECT_EQ(EndOf("MZ"), std::nullopt);
  // A Windows program with no section.
  std::string sectionless = StandInProgram(kWindowsProgramStart);
  PutLittleEndian(sectionless, 0x46, 0, 2);
  EXPECT_EQ(EndOf(sectionless), std::nullopt);
}

} // namespace
} // namespace vorrin::test
