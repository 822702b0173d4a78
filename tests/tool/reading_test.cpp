// list, test and extract on archives built by hand with the format code: what they show,
// and how each fault is reported, with its exit code and nothing left behind.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

std::string Incompressible(std::size_t size) {
  std::string text;
  std::uint32_t seed = 99;
  while (text.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    text += static_cast<char>(seed >> 24);
  }
  return text;
}

// A folder, a member that spans three blocks, an empty file, the launch target, and a
// name with a letter of windows-1252 (e9 = e acute).
HandArchive Sample() {
  HandArchive a;
  a.comment = "Read me first";
  a.launch_name = "docs\\setup.exe";
  a.members = {
      {"docs\\.", "", {}},
      {"docs\\a.txt", Incompressible(10000), {130000000000000001, 130000000000000002, 130000000000000003}},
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

TEST_F(ReadingTest, ListTextShowsPreambleAndRows) {
  Write(Sample());
  const RunResult listed = Tool("list in.exe");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  for (const char* expected : {"Comment:  Read me first\n", "Launch:   docs\\setup.exe\n", "Password: no\n",
                               "  docs\\\n", "  10000  2012-12-14 23:06:40  ", "  docs\\a.txt\n",
                               "  caf\xC3\xA9.txt\n"})
    EXPECT_NE(listed.out.find(expected), std::string::npos) << expected << " in\n" << listed.out;
}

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

// The archive is found whether or not the program in front names its own length (the
// tool then scans for it).
class FindingTest : public ReadingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FindingTest, TestPassesAndExtractGivesTheMembers) {
  HandArchive plan = Sample();
  plan.length_record = GetParam();
  Write(plan);
  const RunResult tested = Tool("test in.exe");
  EXPECT_EQ(tested.exit_code, 0) << tested.err;
  EXPECT_EQ(tested.out, "in.exe: OK (4 files, 1 folders, 10024 bytes)\n");
  const RunResult extracted = Tool("extract in.exe -C out -q");
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "docs" / "a.txt"), plan.members[1].contents);
  EXPECT_EQ(ReadFileBytes(dir.path() / "out" / "caf\xC3\xA9.txt"), plan.members[4].contents);
  EXPECT_EQ(fs::file_size(dir.path() / "out" / "docs" / "b.txt"), 0u);
}

INSTANTIATE_TEST_SUITE_P(LengthRecord, FindingTest, ::testing::Bool());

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
}

constexpr const char* kOutside = "could lead outside the target folder";

INSTANTIATE_TEST_SUITE_P(
    Names, UnsafeNameTest,
    ::testing::Values(UnsafeName{"ParentFolder", "..\\evil.txt", kOutside},
                      UnsafeName{"ParentsBehindAFolder", "a\\..\\..\\evil.txt", kOutside},
                      UnsafeName{"DriveLetter", "c:evil.txt", kOutside},
                      UnsafeName{"LeadingBackslash", "\\evil.txt", "begins with a folder separator"},
                      UnsafeName{"LeadingSlash", "/evil.txt", "begins with a folder separator"},
                      UnsafeName{"DotsAndABlank", "a\\... \\evil.txt", kOutside},
                      UnsafeName{"TwoBackslashes", "a\\\\b.txt", "has two folder separators in a row"},
                      UnsafeName{"TwoSlashes", "a//b.txt", "has two folder separators in a row"},
                      UnsafeName{"MixedSeparators", "a/\\b.txt", "has two folder separators in a row"},
                      UnsafeName{"EndsInBackslash", "a\\", "ends with a folder separator"},
                      UnsafeName{"EndsInSlash", "a/", "ends with a folder separator"},
                      UnsafeName{"FolderOfTwoSeparators", "a\\\\.", "ends with a folder separator"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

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
                                           ForeignCodePage{"IBM037", "\x4B\x4B\x61\x85\xA2\x83\x81\x97\x85\x84"
                                                                     "\x4B\xA3\xA7\xA3"}),
                         [](const auto& param_info) {
                           std::string label = param_info.param.code_page;
                           std::erase(label, '-');
                           return label;
                         });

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
    EXPECT_EQ(again.err, "vorrin: in.exe: member docs\\a.txt: out/docs/a.txt exists "
                         "(use --overwrite or --skip-existing)\n");
  }
  for (const auto& [name, contents] : FilesUnder(dir.path() / "out"))
    EXPECT_EQ(name.find(".~vorrin"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Choices, ExistingFileTest,
                         ::testing::Values(ExistingCase{"NoChoiceNoTerminal", "", 2, "changed"},
                                           ExistingCase{"Overwrite", "--overwrite", 0, ""},
                                           ExistingCase{"SkipExisting", "--skip-existing", 0, "changed"}),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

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
  EXPECT_EQ(again.err, "vorrin: in.exe: member docs\\b.txt: out/docs/b.txt is read-only: not replaced\n");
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
  WriteFileBytes(dir.path() / "run", "#!/bin/sh\nexec " + ShellQuote(ToolPath()) + " extract in.exe -C out -q\n");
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
