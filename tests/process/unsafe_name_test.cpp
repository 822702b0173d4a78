// Names that could reach outside the folder the archive is expanded into are refused as
// soon as they are read: one line, exit code 2 at once, and nothing outside the folder
// created or changed. The run starts in x/y of the test's folder, so the folders around
// it, with a sentinel file in each, show anything that got out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/process/extraction_case.hpp"

namespace vorrin::test {
namespace {

const FileTree kSentinels = {{"sentinel.txt", Old("outside")}, {"x", Folder()},
                             {"x/keep.txt", Old("outside too")}, {"x/y", Folder()}};

// ok.txt is written first; after.txt follows the refused record and is never reached.
ExtractionCase Refused(const std::string& case_name, const std::string& name, ArchiveBody body,
                       FileTree made = {}) {
  body.Member("after.txt", kTimes, "never");
  FileTree after = kSentinels;
  after["x/y/ok.txt"] = Written("ok");
  after.merge(made);
  return ExtractionCase{.name = case_name,
                        .body = std::move(body),
                        .out = ExpandingLine("ok.txt") + UnsafeName(name),
                        .exit_code = 2,
                        .after = std::move(after),
                        .before = kSentinels,
                        .working_dir = "x/y",
                        .unread_input = "\r\n"};
}

ExtractionCase RefusedFile(const std::string& case_name, const std::string& name) {
  return Refused(case_name, name, ArchiveBody().Member("ok.txt", kTimes, "ok").Member(name, kTimes, "escaped"));
}

std::vector<ExtractionCase> RefusedCases() {
  return {
      RefusedFile("ParentFolder", "..\\esc.txt"),
      RefusedFile("ParentsBehindAFolder", "a\\..\\..\\..\\esc.txt"),
      RefusedFile("ForwardSlashes", "a/../../esc.txt"),
      RefusedFile("ThreeDots", "...\\esc.txt"),
      RefusedFile("DotsAndABlank", ".. \\esc.txt"),
      RefusedFile("DotsAsTheLastPart", "a\\.."),
      RefusedFile("DriveLetter", "c:esc.txt"),
      RefusedFile("ColonAfterAName", "esc.txt:stream"),
      // A root, a network path (which would connect to the host) and a device path: none
      // reaches the system.
      RefusedFile("LeadingBackslash", "\\esc.txt"),
      RefusedFile("NetworkPath", "\\\\host\\share\\esc.txt"),
      RefusedFile("DevicePath", "\\\\?\\C:\\esc.txt"),
      RefusedFile("RootedSystemFile", "\\Windows\\win.ini"),
      Refused("FolderEntryOfTheRoot", "\\.", ArchiveBody().Member("ok.txt", kTimes, "ok").FolderEntry("\\.")),
      Refused("FolderEntryOfTheParent", "..\\.", ArchiveBody().Member("ok.txt", kTimes, "ok").FolderEntry("..\\.")),
      // The check is on the decoded name: a safe folder entry and a prefix make "a\..\..".
      Refused("MadeByASharedPrefix", "a\\..\\..\\esc.txt",
              ArchiveBody()
                  .Member("ok.txt", kTimes, "ok")
                  .FolderEntry("a\\.")
                  .CodedName("*\x01" ".\\..\\esc.txt", "a\\..\\..\\esc.txt")
                  .Contents(kTimes, "escaped"),
              {{"x/y/a", Folder()}}),
  };
}

class RefusedName : public ExtractionTable {};

TEST_P(RefusedName, IsRefusedBeforeAnythingIsDoneForIt) { Expect(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Forms, RefusedName, ::testing::ValuesIn(RefusedCases()), CaseName);

// Dots inside a name, or a single dot, are no way out; nor are two separators in a row,
// which stand for one, as they do for the system: the file goes into the folder.
INSTANTIATE_TEST_SUITE_P(
    NearMisses, RefusedName,
    ::testing::Values(ExtractionCase{
                          .name = "SeparatorsInARow",
                          .body = ArchiveBody().Member("d\\\\e.txt", kTimes, "1").Member("f//g.txt", kTimes, "2"),
                          .out = ExpandingLine("d\\\\e.txt") + ExpandingLine("f//g.txt"),
                          .after = {{"x", Folder()},
                                    {"x/keep.txt", Old("outside too")},
                                    {"sentinel.txt", Old("outside")},
                                    {"x/y", Folder()},
                                    {"x/y/d", Folder()},
                                    {"x/y/d/e.txt", Written("1")},
                                    {"x/y/f", Folder()},
                                    {"x/y/f/g.txt", Written("2")}},
                          .before = kSentinels,
                          .working_dir = "x/y"},
                      ExtractionCase{
        .name = "DotsWithinNames",
        .body = ArchiveBody()
                    .Member("..a.txt", kTimes, "1")
                    .Member("x..y\\c.txt", kTimes, "2")
                    .Member(".\\d.txt", kTimes, "3"),
        .out = ExpandingLine("..a.txt") + ExpandingLine("x..y\\c.txt") + ExpandingLine(".\\d.txt"),
        .after = {{"x", Folder()},
                  {"x/keep.txt", Old("outside too")},
                  {"sentinel.txt", Old("outside")},
                  {"x/y", Folder()},
                  {"x/y/..a.txt", Written("1")},
                  {"x/y/x..y", Folder()},
                  {"x/y/x..y/c.txt", Written("2")},
                  {"x/y/d.txt", Written("3")}},
        .before = kSentinels,
        .working_dir = "x/y"}),
    CaseName);

// Absolute names that point at a file in the test's own folder, so that a name let through
// would show there, or be offered for overwriting: a POSIX path (also a path from the
// current drive's root under Windows), a drive path as wine sees the same folder, and the
// Windows rooted form.
using AbsoluteName = ExtractionTest;

TEST_F(AbsoluteName, ReachesNothing) {
  const std::string posix = (Dir() / "sentinel.txt").generic_string();
  std::string rooted = posix;
  for (char& c : rooted)
    if (c == '/') c = '\\';
  struct Form {
    std::string name;
    std::string out;
  };
  const Form forms[] = {{posix, UnsafeName(posix)},
                        {"Z:" + rooted, UnsafeName("Z:" + rooted)},
                        {rooted, UnsafeName(rooted)}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    Expect(ExtractionCase{.name = form.name,
                          .body = ArchiveBody().Member(form.name, kTimes, "escaped"),
                          .out = form.out,
                          .exit_code = 2,
                          .after = kSentinels,
                          .before = kSentinels,
                          .working_dir = "x/y",
                          .unread_input = "\r\n"});
  }
}

} // namespace
} // namespace vorrin::test

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

// Names that Windows would take for another file than they name, or for a device: refused
// by the Windows programs, written as they are by the native one.
TEST_F(AbsoluteName, WindowsDeviceAndTrimmedNamesAreRefusedOnWindows) {
  const char* const names[] = {"CON",     "con.txt",     "a\\nul",       "Aux.tar.gz", "com1",     "LPT9.log",
                               "conin$",  "prn .txt",    "com\xB9.txt", "x\\file.", "x\\file ", "dots.\\a.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    fs::remove_all(Dir() / "x");
    fs::remove_all(Dir() / "a");
    fs::remove_all(Dir() / "dots.");
    const bool windows = Runner() != RunnerKind::Native;
    SfxPlan plan;
    plan.body = ArchiveBody().Member(name, kTimes, "data").bytes();
    WriteSfx(plan);
    ExpectRun(Run("\r\n"), kBanner + (windows ? UnsafeName(name) : ExpandingLine(name)), windows ? 2 : 0);
  }
}

} // namespace
} // namespace vorrin::test
