// list, test and extract on archives built by hand with the format code: what they show,
// and how each fault is reported, with its exit code and nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/sample_data.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

// A folder, a member that spans three blocks, an empty file, the launch target, and a
// name with a letter of windows-1252 (e9 = e acute).
HandArchive Sample() {
  HandArchive a;
  a.comment = "Read me first";
  a.launch_name = "docs\\setup.exe";
  a.members = {
      {"docs\\.", "", {}},
      {"docs\\a.txt", Incompressible(10000, 99), {130000000000000001, 130000000000000002, 130000000000000003}},
      {"docs\\b.txt", "", {131000000000000000, 131000000000000000, 131000000000000000}},
      {"docs\\setup.exe", "MZ", {132000000000000000, 132000000000000001, 132000000000000002}},
      {"caf\xE9.txt", "name from windows-1252", {133000000000000000, 133000000000000000, 133000000000000000}},
  };
  return a;
}

HandArchive Protected() {
  HandArchive a = Sample();
  a.password = "secret";
  return a;
}

class ReadingTest : public ::testing::Test {
protected:
  void Write(const HandArchive& plan) { WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan)); }
  RunResult Tool(const std::string& arguments) { return RunTool(arguments, dir.path()); }

  TempDir dir;
};

TEST_F(ReadingTest, ListJsonGivesEverythingBack) {
  Write(Protected());
  WriteFileBytes(dir.path() / "pw", "secret\r\n");
  const RunResult listed = Tool("list in.exe --json --password-file pw");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const nlohmann::json j = nlohmann::json::parse(listed.out);
  EXPECT_EQ(j["comment"], "Read me first");
  EXPECT_EQ(j["launch"], "docs\\setup.exe");
  EXPECT_EQ(j["password"], true);
  EXPECT_EQ(j["offset"], kHandProgramSize);
  const HandArchive plan = Sample();
  ASSERT_EQ(j["members"].size(), plan.members.size());
  EXPECT_EQ(j["members"][0]["name"], "docs\\");
  EXPECT_EQ(j["members"][0]["folder"], true);
  EXPECT_EQ(j["members"][4]["name"], "caf\xC3\xA9.txt");
  for (std::size_t i = 1; i < plan.members.size(); ++i) {
    const nlohmann::json& m = j["members"][i];
    const FileTimes& t = plan.members[i].times;
    EXPECT_EQ(m["folder"], false);
    EXPECT_EQ(m["size"], plan.members[i].contents.size());
    EXPECT_EQ(m["file_times"], nlohmann::json::array({t.creation, t.last_access, t.last_write}));
  }
  EXPECT_EQ(j["members"][1]["last_write"], "2012-12-14T23:06:40.0000003Z");
}

TEST_F(ReadingTest, ListTextShowsPreamble) {
  Write(Sample());
  const RunResult listed = Tool("list in.exe");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::string preamble = "Archive:  in.exe (at byte 777 of " +
                               std::to_string(fs::file_size(dir.path() / "in.exe")) +
                               ")\nExpander: Windows 32-bit\nComment:  Read me first\nLaunch:   docs\\setup.exe\nPassword: no\n";
  EXPECT_EQ(listed.out.substr(0, preamble.size()), preamble);
}

// The rows fit a terminal: size, last-write time and name, and a row of totals; --long adds
// the type and the other two times. Times are in the user's time zone (three hours east of
// UTC here) unless --utc; the members named after the file are the only rows.
struct ListLayout {
  const char* label;
  const char* options;
  const char* rows; // what follows the "Password:" line
};
void PrintTo(const ListLayout& c, std::ostream* out) { *out << c.label; }

class ListLayoutTest : public ReadingTest, public ::testing::WithParamInterface<ListLayout> {};

TEST_P(ListLayoutTest, RowsAndTotals) {
  HandArchive a;
  a.members = {{"docs\\.", "", {}},
               {"docs\\a.txt", "12345", {130000000000000000, 131000000000000000, 132000000000000000}},
               {"b.txt", "abc", {133000000000000000, 133000000000000000, 133000000000000000}}};
  Write(a);
  const RunResult listed = RunShell("TZ=XST-3 " + ToolCommand() + " list in.exe " + GetParam().options,
                                    dir.path());
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::size_t rows = listed.out.find("Password: no\n");
  ASSERT_NE(rows, std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.substr(rows + 13), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ListLayoutTest,
    ::testing::Values(
        ListLayout{"Local", "",
                   "      Size  Last write           Name\n"
                   "----------  -------------------  ----\n"
                   "                                 docs\\\n"
                   "         5  2019-04-17 21:40:00  docs\\a.txt\n"
                   "         3  2022-06-18 07:26:40  b.txt\n"
                   "----------  -------------------  ----\n"
                   "         8                       2 files, 1 folder\n"},
        ListLayout{"LongUtc", "--long --utc",
                   "Type          Size  Created (UTC)        Last access (UTC)    Last write (UTC)     Name\n"
                   "------  ----------  -------------------  -------------------  -------------------  ----\n"
                   "folder                                                                             docs\\\n"
                   "file             5  2012-12-14 23:06:40  2016-02-15 08:53:20  2019-04-17 18:40:00  docs\\a.txt\n"
                   "file             3  2022-06-18 04:26:40  2022-06-18 04:26:40  2022-06-18 04:26:40  b.txt\n"
                   "------  ----------  -------------------  -------------------  -------------------  ----\n"
                   "                 8                                                                 2 files, 1 folder\n"},
        ListLayout{"LongLocalSelected", "--long 'docs/*'",
                   "Type          Size  Created              Last access          Last write           Name\n"
                   "------  ----------  -------------------  -------------------  -------------------  ----\n"
                   "file             5  2012-12-15 02:06:40  2016-02-15 11:53:20  2019-04-17 21:40:00  docs\\a.txt\n"
                   "------  ----------  -------------------  -------------------  -------------------  ----\n"
                   "                 5                                                                 1 file, 0 folders\n"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Text from an archive cannot steer the terminal it is listed on: control characters come
// out as visible escapes, while a comment keeps its lines.
TEST_F(ReadingTest, HostileTextIsShownHarmlessly) {
  HandArchive a;
  a.comment = "line one\r\nline two\x1b[2J";
  a.members = {{"a\x1b]0;owned\x07.txt", "x", {}}};
  Write(a);
  const RunResult listed = Tool("list in.exe");
  const RunResult tested = Tool("test in.exe -v");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  ASSERT_EQ(tested.exit_code, 0) << tested.err;
  EXPECT_NE(listed.out.find("Comment:  line one\nline two\\x1B[2J\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  a\\x1B]0;owned\\x07.txt\n"), std::string::npos) << listed.out;
  EXPECT_NE(tested.out.find("a\\x1B]0;owned\\x07.txt"), std::string::npos) << tested.out;
  for (const std::string& text : {listed.out, listed.err, tested.out, tested.err})
    EXPECT_EQ(text.find_first_of("\x1b\x07\r"), std::string::npos) << text;
}

TEST_F(ReadingTest, ListWithoutPasswordShowsOnlyThePreamble) {
  Write(Protected());
  const RunResult listed = Tool("list in.exe --json");
  EXPECT_EQ(listed.exit_code, 2);
  EXPECT_NE(listed.err.find("listed only with its password"), std::string::npos) << listed.err;
  const nlohmann::json j = nlohmann::json::parse(listed.out);
  EXPECT_EQ(j["password"], true);
  EXPECT_TRUE(j["members"].is_null());
}

// The archive is found where the program in front ends by its headers, whether or not the
// program also names its own length.
class FindingTest : public ReadingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FindingTest, TestPassesAndExtractGivesTheMembers) {
  HandArchive plan = Sample();
  plan.length_record = GetParam();
  Write(plan);
  const RunResult tested = Tool("test in.exe");
  EXPECT_EQ(tested.exit_code, 0) << tested.err;
  EXPECT_EQ(tested.out, "in.exe: OK (4 files, 1 folder, 10024 bytes)\n");
  const RunResult extracted = Tool("extract in.exe -C out -q");
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "docs" / "a.txt"), plan.members[1].contents);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "caf\xC3\xA9.txt"), plan.members[4].contents);
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "docs" / "b.txt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(LengthRecord, FindingTest, ::testing::Bool());

// The archive is looked for only where the program in front ends, so a crafted file is
// answered from its headers however many of its offsets look like an archive's start
// (a scan of them once took weeks, minutes and gigabytes): the bytes the tool reads are
// counted (the time is the benchmark's), beside what it reads to answer a file of a few
// bytes, and stay far below the file's size.
TEST_F(ReadingTest, CraftedFilesAreAnsweredWithoutAScan) {
  // A Windows program's header whose certificate table is named as (offset, size).
  const auto with_table = [](std::string file, std::uint32_t offset, std::uint32_t size) {
    const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    file[0] = 'M';
    file[1] = 'Z';
    put(0x3C, 0x40, 4);
    put(0x40, 0x4550, 4);  // "PE\0\0"
    put(0x54, 224, 2);     // the optional header's size
    put(0x58, 0x10B, 2);   // PE32
    put(0xB4, 16, 4);      // entries in the data directory
    put(0xD8, offset, 4);  // the security entry
    put(0xDC, size, 4);
    return file;
  };
  constexpr std::uint32_t k64MiB = 64u << 20;
  const std::pair<const char*, std::function<std::string()>> crafted[] = {
      // Its length in every four bytes, and no zero byte to end a comment.
      {"CommentsThatNeverEnd", [] { return std::string(0x01010101, '\x01'); }},
      // A signature said to be the whole file: every four zero bytes would end an archive.
      {"ZerosAsContentEnds",
       [&] {
         std::string file(0x100, '\0');
         while (file.size() < k64MiB) file.append("\0\0\0\0\x01", 5);
         file.resize(k64MiB);
         return with_table(std::move(file), 0, k64MiB);
       }},
      // Its length, then an empty comment and launch name and no password, every 7 bytes:
      // a first block to check at each.
      {"BlocksToCheckEverywhere",
       [&] {
         std::string file;
         file.reserve(k64MiB);
         const std::string step("\0\0\0\x04\0\0\0", 7); // 64 MiB, little-endian, then three zeros
         while (file.size() + step.size() <= k64MiB) file += step;
         file.resize(k64MiB, '\x05');
         return file;
       }},
  };
  WriteFileBytes(dir.path() / "small", "MZ, and no more");
  const CountedRun small = RunToolCountingReads("list small", dir.path());
  ASSERT_EQ(small.result.exit_code, 1) << small.result.err;
  for (const auto& [label, make] : crafted) {
    const std::string file = make();
    WriteFileBytes(dir.path() / "crafted", file);
    const CountedRun listed = RunToolCountingReads("list crafted", dir.path());
    EXPECT_EQ(listed.result.exit_code, 1) << label;
    EXPECT_NE(listed.result.err.find("no archive found"), std::string::npos) << label << ": " << listed.result.err;
    const std::uint64_t crafted_reads = listed.bytes_read - std::min(listed.bytes_read, small.bytes_read);
    EXPECT_LE(crafted_reads, std::uint64_t{1} << 20) << label << ": " << crafted_reads << " bytes read";
  }
}

// Where block `index` of the sample's blocks begins in the file.
std::size_t BlockOffset(const HandArchive& plan, std::size_t index) {
  const std::size_t preamble = 4 + plan.comment.size() + 1 + plan.launch_name.size() + 1 + 1;
  return kHandProgramSize + preamble + index * 4098;
}

struct ReadFault {
  const char* label;
  std::function<void(HandArchive&)> build;
  std::function<void(std::string&)> damage;
  const char* options;
  int code;
  const char* message; // how the error line begins, after the file's name
};
void PrintTo(const ReadFault& c, std::ostream* out) { *out << c.label; }


class ReadFaultTest : public ReadingTest, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(ReadFaultTest, TestAndExtractReportItAndLeaveNoFile) {
  const ReadFault& c = GetParam();
  HandArchive plan = Sample();
  c.build(plan);
  std::string file = BuildArchive(plan);
  c.damage(file);
  WriteFileBytes(dir.path() / "in.exe", file);
  WriteFileBytes(dir.path() / "wrong", "Secret\n");
  for (const std::string command : {"test in.exe ", "extract in.exe -C out "}) {
    const RunResult outcome = Tool(command + c.options);
    EXPECT_EQ(outcome.exit_code, c.code) << command << outcome.err;
    EXPECT_EQ(outcome.err.rfind("vorrin: in.exe: " + std::string(c.message), 0), 0u) << command << outcome.err;
  }
  EXPECT_TRUE(FilesUnder(dir.path() / "out").empty());
}

const auto kAsBuilt = [](HandArchive&) {};
const auto kUndamaged = [](std::string&) {};

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadFaultTest,
    ::testing::Values(
        ReadFault{"WrongPassword", [](HandArchive& a) { a.password = "secret"; }, kUndamaged,
                  "--password-file wrong", 1, "wrong password"},
        ReadFault{"DamagedBlock", kAsBuilt,
                  [](std::string& f) { f[BlockOffset(Sample(), 1) + 100] ^= 0x10; }, "", 1,
                  "block 1 is damaged (member docs\\a.txt)"},
        ReadFault{"DamagedCheck", kAsBuilt,
                  [](std::string& f) { f[BlockOffset(Sample(), 2) - 1] ^= 0x01; }, "", 1,
                  "block 1 is damaged (member docs\\a.txt)"},
        ReadFault{"Truncated", kAsBuilt, [](std::string& f) { f.resize(f.size() - 100); }, "", 1,
                  "the file is cut short (the archive records "},
        ReadFault{"EndsInsideMember", [](HandArchive& a) { a.cut_plain_at = 200; }, kUndamaged, "", 1,
                  "archive ends inside member docs\\a.txt"},
        ReadFault{"OffsetWrong", kAsBuilt, kUndamaged, "--offset 5", 1, "no archive at offset 5"},
        ReadFault{"NotAnArchive", kAsBuilt, [](std::string& f) { f.assign(5000, 'x'); }, "", 1,
                  "no archive found (not a self-extracting file of this format, or cut short or extended)"},
        ReadFault{"NoPasswordWithoutTerminal", [](HandArchive& a) { a.password = "secret"; }, kUndamaged, "",
                  2, "the archive is protected: give --password-file"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// Extract decodes ahead of the files it writes: a fault far into an archive of many small
// files still comes after every file before it is written whole, told as test tells it.
TEST_F(ReadingTest, DamageFarInComesAfterEveryFileBeforeIt) {
  HandArchive plan;
  for (std::uint32_t i = 0; i < 800; ++i)
    plan.members.push_back({"f" + std::to_string(1000 + i), Incompressible(1000 + i % 7, i), {}});
  std::string file = BuildArchive(plan);
  file[BlockOffset(plan, 150) + 100] ^= 0x10;
  WriteFileBytes(dir.path() / "in.exe", file);
  const RunResult tested = Tool("test in.exe");
  const std::string told = "vorrin: in.exe: block 150 is damaged (member f";
  ASSERT_EQ(tested.err.rfind(told, 0), 0u) << tested.err;
  const std::size_t struck = std::stoul(tested.err.substr(told.size())) - 1000;
  ASSERT_GT(struck, 300u);
  const RunResult extracted = Tool("extract in.exe -C out -v");
  EXPECT_EQ(extracted.exit_code, 1);
  EXPECT_EQ(extracted.err, tested.err);
  std::map<std::string, std::string> written;
  std::string shown;
  for (std::size_t i = 0; i < struck; ++i) {
    written[plan.members[i].name] = plan.members[i].contents;
    shown += "  " + Shown("out/") + plan.members[i].name + "\n";
  }
  EXPECT_EQ(extracted.out, shown);
  EXPECT_EQ(FilesUnder(dir.path() / "out"), written);
}

// A link standing at a target's name, to a file outside or to nothing, is replaced by the
// member with --overwrite; nothing is written through it.
TEST_F(ReadingTest, ExtractReplacesALinkAtATargetWithoutFollowingIt) {
  HandArchive plan;
  plan.members = {{"to-file", "member one", {}}, {"to-nothing", "member two", {}}};
  Write(plan);
  fs::create_directory(dir.path() / "out");
  WriteFileBytes(dir.path() / "outside", "outside");
  fs::create_symlink("../outside", dir.path() / "out" / "to-file");
  fs::create_symlink("../made-outside", dir.path() / "out" / "to-nothing");
  const RunResult run = Tool("extract in.exe -C out --overwrite -q");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "outside"), "outside");
  EXPECT_FALSE(fs::exists(dir.path() / "made-outside"));
  EXPECT_FALSE(fs::is_symlink(dir.path() / "out" / "to-file"));
  EXPECT_EQ(FilesUnder(dir.path() / "out"),
            (std::map<std::string, std::string>{{"to-file", "member one"}, {"to-nothing", "member two"}}));
}

// What stands at a member's place is told, and the members before it are written: a
// folder at a file's name, a file where a folder must be made.
TEST_F(ReadingTest, ExtractTellsWhatStandsInTheWay) {
  HandArchive plan;
  plan.members = {{"first.txt", "first", {}}, {"x", "x", {}}, {"a\\b.txt", "b", {}}};
  Write(plan);
  fs::create_directories(dir.path() / "out" / "x");
  const RunResult folder = Tool("extract in.exe -C out --overwrite -q");
  EXPECT_EQ(folder.exit_code, 2);
  EXPECT_EQ(folder.err, "vorrin: in.exe: member x: " + Shown("out/x") + " is a folder\n");
  fs::remove_all(dir.path() / "out");
  fs::create_directory(dir.path() / "out");
  WriteFileBytes(dir.path() / "out" / "a", "a file");
  const RunResult file = Tool("extract in.exe -C out --overwrite -q");
  EXPECT_EQ(file.exit_code, 2);
  EXPECT_EQ(file.err, "vorrin: in.exe: member a\\b.txt: cannot make folder " + Shown("out/a") + "\n");
  EXPECT_EQ(FilesUnder(dir.path() / "out"),
            (std::map<std::string, std::string>{{"a", "a file"}, {"first.txt", "first"}, {"x", "x"}}));
}

// Names the expander would refuse are refused by extract too, before anything is written,
// and the message names the member.
struct UnsafeName {
  const char* label;
  const char* name;   // as stored
  const char* reason; // after "refused: the name "
};
void PrintTo(const UnsafeName& c, std::ostream* out) { *out << c.label; }

class UnsafeNameTest : public ReadingTest, public ::testing::WithParamInterface<UnsafeName> {};

TEST_P(UnsafeNameTest, ExtractRefusesIt) {
  const UnsafeName& c = GetParam();
  HandArchive plan;
  plan.members = {{"first.txt", "first", {}}, {c.name, "escape", {}}};
  Write(plan);
  const RunResult outcome = Tool("extract in.exe -C out/inner");
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "vorrin: in.exe: member " + std::string(c.name) + ": refused: the name " + c.reason + "\n");
  EXPECT_EQ(FilesUnder(dir.path()), (std::map<std::string, std::string>{
                                        {"in.exe", ReadFileBytes(dir.path() / "in.exe")},
                                        {"out/inner/first.txt", "first"}}));
  // Where files may exist (a folder that holds one), the pass that checks every target
  // first stops it: nothing is written.
  fs::remove_all(dir.path() / "out");
  fs::create_directory(dir.path() / "out");
  WriteFileBytes(dir.path() / "out" / "kept.txt", "kept");
  const RunResult checked_first = Tool("extract in.exe -C out");
  EXPECT_EQ(checked_first.exit_code, 2);
  EXPECT_EQ(checked_first.err, outcome.err);
  EXPECT_EQ(FilesUnder(dir.path() / "out"), (std::map<std::string, std::string>{{"kept.txt", "kept"}}));
}

constexpr const char* kOutside = "could lead outside the target folder";

INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeNameTest,
    ::testing::Values(UnsafeName{"ParentFolder", "..\\evil.txt", kOutside},
                      UnsafeName{"ParentsBehindAFolder", "a\\..\\..\\evil.txt", kOutside},
                      UnsafeName{"DriveLetter", "c:evil.txt", kOutside},
                      UnsafeName{"LeadingBackslash", "\\evil.txt", "begins with a folder separator"},
                      UnsafeName{"LeadingSlash", "/evil.txt", "begins with a folder separator"},
                      UnsafeName{"NetworkPath", "\\\\host\\share\\evil.txt", "begins with a folder separator"},
                      UnsafeName{"DevicePath", "\\\\?\\C:\\evil.txt", "begins with a folder separator"},
                      UnsafeName{"DotsAndABlank", "a\\... \\evil.txt", kOutside},
                      UnsafeName{"TwoBackslashes", "a\\\\b.txt", "has two folder separators in a row"},
                      UnsafeName{"TwoSlashes", "a//b.txt", "has two folder separators in a row"},
                      UnsafeName{"MixedSeparators", "a/\\b.txt", "has two folder separators in a row"},
                      UnsafeName{"EndsInBackslash", "a\\", "ends with a folder separator"},
                      UnsafeName{"EndsInSlash", "a/", "ends with a folder separator"},
                      UnsafeName{"FolderOfTwoSeparators", "a\\\\.", "ends with a folder separator"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A link that stands on a member's way under the target folder is never written through:
// the member is refused as a name that could lead outside it, before anything is written,
// and nothing outside changes. The target folder itself may be a link.
TEST_F(ReadingTest, ExtractRefusesANameThroughALink) {
  fs::create_directories(dir.path() / "outside");
  WriteFileBytes(dir.path() / "outside" / "keep.txt", "kept");
  fs::create_directories(dir.path() / "out" / "d");
  fs::create_directory_symlink("../outside", dir.path() / "out" / "legit");
  fs::create_directory_symlink("../../outside", dir.path() / "out" / "d" / "legit");
  fs::create_symlink("../nothing", dir.path() / "out" / "gone");
  const std::string reason = ", which could lead outside the target folder\n";
  const struct {
    const char* name;
    std::string err;
  } cases[] = {
      {"legit\\hello.txt", "member legit\\hello.txt: refused: the name passes through the link out/legit" + reason},
      {"d\\legit\\hello.txt",
       "member d\\legit\\hello.txt: refused: the name passes through the link out/d/legit" + reason},
      {"gone\\hello.txt", "member gone\\hello.txt: refused: the name passes through the link out/gone" + reason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HandArchive plan;
    plan.members = {{"first.txt", "first", {}}, {c.name, "escape", {}}};
    Write(plan);
    const RunResult outcome = Tool("extract in.exe -C out --overwrite");
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, "vorrin: in.exe: " + c.err);
    EXPECT_EQ(FilesUnder(dir.path() / "outside"), (std::map<std::string, std::string>{{"keep.txt", "kept"}}));
    EXPECT_FALSE(fs::exists(dir.path() / "nothing"));
  }
  fs::create_directory_symlink("out", dir.path() / "here");
  HandArchive plan;
  plan.members = {{"d\\a.txt", "a", {}}};
  Write(plan);
  EXPECT_EQ(Tool("extract in.exe -C here -q").exit_code, 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "d" / "a.txt"), "a");
}

// A code page that writes '.', '/', '\\' or ':' otherwise than ASCII would let a name that
// passes the rules as stored name a parent folder once converted: such a code page is
// refused as an argument, before anything is read or written.
struct ForeignCodePage {
  const char* code_page;
  const char* name; // stored bytes that the code page reads as "../escaped.txt"
};
void PrintTo(const ForeignCodePage& c, std::ostream* out) { *out << c.code_page; }

class ForeignCodePageTest : public ReadingTest, public ::testing::WithParamInterface<ForeignCodePage> {};

TEST_P(ForeignCodePageTest, IsRefusedAsAnArgument) {
  const ForeignCodePage& c = GetParam();
  HandArchive plan;
  plan.members = {{c.name, "escape", {}}};
  Write(plan);
  fs::create_directories(dir.path() / "x" / "y");
  const RunResult outcome = RunTool("extract ../../in.exe --name-encoding " + std::string(c.code_page),
                                  dir.path() / "x" / "y");
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err, "vorrin: name encoding '" + std::string(c.code_page) +
                             "' cannot be used: the folder separators, '.', ':' and the digits and letters "
                             "of ASCII are not themselves in it\n");
  EXPECT_EQ(FilesUnder(dir.path()).size(), 1u) << "only in.exe may be there";
}

INSTANTIATE_TEST_SUITE_P(CodePages, ForeignCodePageTest,
                         ::testing::Values(ForeignCodePage{"UTF-7", "+AC4ALgAv-escaped+AC4-txt"},
                                           ForeignCodePage{"65000", "+AC4ALgAv-escaped+AC4-txt"},
                                           ForeignCodePage{"IBM037", "\x4B\x4B\x61\x85\xA2\x83\x81\x97\x85\x84"
                                                                     "\x4B\xA3\xA7\xA3"}),
                         [](const auto& param_info) {
                           std::string label = param_info.param.code_page;
                           std::erase(label, '-');
                           return label;
                         });

// The code page of names is the one of --name-encoding (by name or number), else the
// default of the program in front: UTF-8 behind a Linux (ELF) program, windows-1252 behind
// a Windows one. A name that does not fit the code page in force, or that reads as UTF-8
// while it is not UTF-8, is warned about with the member and the way out.
struct CodePageCase {
  const char* label;
  const char* program_start;
  const char* name;    // as stored
  const char* options; // after "list in.exe"
  const char* shown;   // the row's name
  const char* warning; // after "vorrin: warning: in.exe: member ", or nullptr
  bool written;        // extract writes the member under its shown name
};
void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.label; }

class CodePageTest : public ReadingTest, public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(CodePageTest, NamesReadInTheCodePageInForce) {
  const CodePageCase& c = GetParam();
  HandArchive plan;
  plan.program_start = c.program_start;
  plan.members = {{"a.txt", "a", {}}, {c.name, "named", {}}};
  Write(plan);
  const RunResult listed = Tool(std::string("list in.exe ") + c.options);
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_NE(listed.out.find("  " + std::string(c.shown) + "\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.err, c.warning ? "vorrin: warning: in.exe: member " + std::string(c.warning) + "\n" : "");
  // test and extract warn alike; -q keeps it away.
  const RunResult tested = Tool(std::string("test in.exe ") + c.options);
  EXPECT_EQ(tested.err, listed.err);
  EXPECT_EQ(Tool(std::string("test in.exe -q ") + c.options).err, "");
  if (c.written) {
    EXPECT_EQ(Tool(std::string("extract in.exe -q -C out ") + c.options).exit_code, 0);
    EXPECT_EQ(ReadFileBytes(dir.path() / "out" / c.shown), "named");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CodePageTest,
    ::testing::Values(
        CodePageCase{"Windows1252BehindWindows", kWindowsProgramStart, "caf\xE9.txt", "", "caf\xC3\xA9.txt", nullptr, true},
        CodePageCase{"Utf8BehindLinux", kLinuxProgramStart, "caf\xC3\xA9.txt", "", "caf\xC3\xA9.txt", nullptr, true},
        CodePageCase{"Utf8ByNumber", kWindowsProgramStart, "caf\xC3\xA9.txt", "--name-encoding 65001",
                     "caf\xC3\xA9.txt", nullptr, true},
        CodePageCase{"Utf8BehindWindows", kWindowsProgramStart, "caf\xC3\xA9.txt", "", "caf\xC3\x83\xC2\xA9.txt",
                     "caf\xC3\x83\xC2\xA9.txt: the name reads as UTF-8 (caf\xC3\xA9.txt): the archive's names are "
                     "likely UTF-8, not windows-1252 (give --name-encoding UTF-8)", true},
        CodePageCase{"Windows1252BehindLinux", kLinuxProgramStart, "caf\xE9.txt", "", "caf\\xE9.txt",
                     "caf\\xE9.txt: the name is not valid UTF-8: the archive's names may be in another code page "
                     "(give it with --name-encoding)", false},
        CodePageCase{"Windows1252ByNumberBehindLinux", kLinuxProgramStart, "caf\xE9.txt", "--name-encoding 1252",
                     "caf\xC3\xA9.txt", nullptr, true},
        // A trail byte of 932 may be '\\': by its number, the name stays one file name.
        CodePageCase{"Cp932ByNumber", kWindowsProgramStart, "\x83\x5C\x95\x5C.txt", "--name-encoding 932",
                     "\xE3\x82\xBD\xE8\xA1\xA8.txt", nullptr, true},
        CodePageCase{"Cp932BehindWindows", kWindowsProgramStart, "\x83\x66\x81\x5B\x83\x5E.txt", "",
                     "\\x83f\\x81[\\x83^.txt",
                     "\\x83f\\x81[\\x83^.txt: the name is not valid windows-1252: the archive's names "
                     "may be in another code page (give it with --name-encoding)", false}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

struct ExistingCase {
  const char* label;
  const char* options;
  int code;
  const char* kept; // docs/b.txt afterwards
};
void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.label; }


class ExistingFileTest : public ReadingTest, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(ExistingFileTest, FollowsTheChoice) {
  Write(Sample());
  ASSERT_EQ(Tool("extract in.exe -C out").exit_code, 0);
  WriteFileBytes(dir.path() / "out" / "docs" / "b.txt", "changed");
  const RunResult again = Tool(std::string("extract in.exe -C out ") + GetParam().options);
  EXPECT_EQ(again.exit_code, GetParam().code) << again.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "docs" / "b.txt"), GetParam().kept);
  if (GetParam().code != 0) {
    EXPECT_EQ(again.err, "vorrin: in.exe: nothing extracted: 4 files exist (use --overwrite or --skip-existing): " +
                         Shown("out/docs/a.txt, out/docs/b.txt, out/docs/setup.exe, out/caf\xC3\xA9.txt\n"));
  }
  for (const auto& [name, contents] : FilesUnder(dir.path() / "out"))
    EXPECT_EQ(name.find(".~vorrin"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Choices, ExistingFileTest,
                         ::testing::Values(ExistingCase{"NoChoiceNoTerminal", "", 2, "changed"},
                                           ExistingCase{"Overwrite", "--overwrite", 0, ""},
                                           ExistingCase{"SkipExisting", "--skip-existing", 0, "changed"}),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// Without a terminal to ask on and without a choice, every target is checked before
// anything is written: the refusal names each file that exists (the first ten, and how
// many more), and nothing at all is written, not even a folder.
TEST_F(ReadingTest, ExtractRefusesBeforeWritingAnything) {
  HandArchive plan;
  for (int i = 0; i < 14; ++i)
    plan.members.push_back({"d" + std::to_string(i) + "\\f.txt", "new", {}});
  Write(plan);
  for (const int i : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
    fs::create_directories(dir.path() / "out" / ("d" + std::to_string(i)));
    WriteFileBytes(dir.path() / "out" / ("d" + std::to_string(i)) / "f.txt", "old");
  }
  const FileTree before = ReadTree(dir.path() / "out");
  const RunResult refused = Tool("extract in.exe -C out");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err, "vorrin: in.exe: nothing extracted: 12 files exist (use --overwrite or --skip-existing): " +
                         Shown("out/d1/f.txt, out/d3/f.txt, out/d4/f.txt, out/d5/f.txt, out/d6/f.txt, out/d7/f.txt, "
                               "out/d8/f.txt, out/d9/f.txt, out/d10/f.txt, out/d11/f.txt and 2 more\n"));
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(ReadTree(dir.path() / "out"), before);
  // Only the members named are checked: these two are new, so they are written.
  const RunResult chosen = Tool("extract in.exe -C out -q d0 d2/f.txt");
  EXPECT_EQ(chosen.exit_code, 0) << chosen.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "d2" / "f.txt"), "new");
}

// On a terminal the question takes its letters, whose case matters, and the words in any
// case; anything else asks again.
TEST_F(ReadingTest, OverwriteQuestionTakesLettersAndWords) {
  HandArchive plan;
  for (const char* name : {"a", "b", "c", "d", "e"}) plan.members.push_back({name, "new", {}});
  Write(plan);
  fs::create_directory(dir.path() / "out");
  for (const char* name : {"a", "b", "c", "d", "e"}) WriteFileBytes(dir.path() / "out" / name, "old");
  WriteFileBytes(dir.path() / "answers", "Yes\nmaybe\nNO\ny\nAll\n");
  WriteFileBytes(dir.path() / "run", "#!/bin/sh\nexec " + ToolCommand() + " extract in.exe -C out -q\n");
  fs::permissions(dir.path() / "run", fs::perms::owner_all);
  const RunResult run = RunShell("python3 " + ShellQuote(std::string(VORRIN_SOURCE_DIR) + "/tests/support/pty_run.py") +
                                     " ./run . answers shown 60",
                                 dir.path());
  EXPECT_EQ(run.out, "0\n") << run.err << ReadFileBytes(dir.path() / "shown");
  std::string kept;
  for (const char* name : {"a", "b", "c", "d", "e"}) kept += ReadFileBytes(dir.path() / "out" / name) + " ";
  EXPECT_EQ(kept, "new old new new new ");
}

// A read-only file is kept as the expander keeps it, whoever runs the tool: --overwrite
// stops at it with an error that names it, and leaves no temporary.
TEST_F(ReadingTest, OverwriteStopsAtAReadOnlyFile) {
  Write(Sample());
  ASSERT_EQ(Tool("extract in.exe -C out -q").exit_code, 0);
  const fs::path kept = dir.path() / "out" / "docs" / "b.txt";
  WriteFileBytes(kept, "read-only");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const RunResult again = Tool("extract in.exe -C out --overwrite -q");
  EXPECT_EQ(again.exit_code, 2);
  EXPECT_EQ(again.err, "vorrin: in.exe: member docs\\b.txt: " + Shown("out/docs/b.txt") + " is read-only: not replaced\n");
  EXPECT_EQ(ReadFileBytes(kept), "read-only");
  for (const auto& [name, contents] : FilesUnder(dir.path() / "out"))
    EXPECT_EQ(name.find(".~vorrin"), std::string::npos) << name;
}

// The overwrite question on a terminal shows the name as list does: an archive that holds
// one name twice cannot steer the terminal with it. The run is on a pseudo-terminal that
// passes the tool's bytes on unchanged.
TEST_F(ReadingTest, OverwriteQuestionShowsTheNameHarmlessly) {
  HandArchive a;
  a.members = {{"a\x1b]0;owned\x07\x1b[2J.txt", "first", {}}, {"a\x1b]0;owned\x07\x1b[2J.txt", "second", {}}};
  Write(a);
  WriteFileBytes(dir.path() / "answers", "n\n");
  WriteFileBytes(dir.path() / "run", "#!/bin/sh\nexec " + ToolCommand() + " extract in.exe -C out -q\n");
  fs::permissions(dir.path() / "run", fs::perms::owner_all);
  const RunResult run = RunShell("python3 " + ShellQuote(std::string(VORRIN_SOURCE_DIR) + "/tests/support/pty_run.py") +
                                   " ./run . answers shown 60",
                               dir.path());
  EXPECT_EQ(run.out, "0\n") << run.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "shown"),
            "out/a\\x1B]0;owned\\x07\\x1B[2J.txt exists. Overwrite? [y]es, [n]o, [A]ll, [N]one: ");
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "a\x1b]0;owned\x07\x1b[2J.txt"), "first");
}

} // namespace
} // namespace vorrin::test
