// The launch after the last member: a file the shell cannot start is reported in one line
// and the run still ends with exit code 0; a script is started and not waited for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/process/extraction_case.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

class LaunchName : public ExtractionTable {};

TEST_P(LaunchName, IsHandedToTheShellAfterTheLastMember) { Expect(GetParam()); }

ExtractionCase Launching(const char* case_name, const std::string& launch_name, const std::string& after_members) {
  return ExtractionCase{.name = case_name,
                        .body = ArchiveBody().Member("d\\a.txt", kTimes, "a"),
                        .out = ExpandingLine("d\\a.txt") + after_members,
                        .after = {{"d", Folder()}, {"d/a.txt", Written("a")}},
                        .launch_name = launch_name,
                        .unread_input = "\r\n"};
}

INSTANTIATE_TEST_SUITE_P(
    NothingToStart, LaunchName,
    ::testing::Values(Launching("EmptyNameLaunchesNothing", "", ""),
                      Launching("MissingFile", "missing.exe", CouldNotRun("missing.exe")),
                      Launching("MissingFileInAFolder", "d\\missing.exe", CouldNotRun("d\\missing.exe")),
                      Launching("MissingFileWithBlanksInItsName", "no such file.exe",
                                CouldNotRun("no such file.exe")),
                      // The name is looked for in the current folder only, never along the
                      // search path where the system's own programs stand.
                      Launching("ProgramOfTheSystemIsNotLookedFor", "notepad.exe", CouldNotRun("notepad.exe")),
                      Launching("CommandOfTheSystemIsNotLookedFor", "cmd", CouldNotRun("cmd"))),
    CaseName);

// Waits a bounded while (wine's command interpreter can be slow to start) for a file that
// another process writes; "" when none came.
std::string AwaitMarker(const fs::path& path) {
  for (int tries = 0; tries < 600; ++tries) {
    if (fs::exists(path)) {
      const std::string text = ReadFileBytes(path);
      if (text.find('\n') != std::string::npos) return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// A script that leaves marker.txt holding `word`: a shell script natively, a batch file
// under wine, whose shell starts it with its command interpreter.
struct Script {
  std::string name;
  std::string contents;
};

Script MarkerScript(RunnerKind runner, const std::string& word) {
  if (runner == RunnerKind::Native) return {"run.sh", "#!/bin/sh\necho " + word + " > marker.txt\n"};
  return {"run.bat", "@echo off\r\necho " + word + "> marker.txt\r\n"};
}

std::string MarkerLine(RunnerKind runner, const std::string& word) {
  return word + (runner == RunnerKind::Native ? "\n" : "\r\n");
}

class Launch : public ExpanderTest {
protected:
  void SetUp() override {
    ExpanderTest::SetUp();
    // Inside qemu-i386 wine cannot start another program: the emulator does not follow the
    // exec of the next 32-bit wine loader, so every launch fails there. The expander's part,
    // the same call on every route, is tested with the failing launches above.
    if (Runner() == RunnerKind::Wine32 && DetectWine32Route() == Wine32Route::Emulated)
      GTEST_SKIP() << "the qemu-i386 route cannot start a second program";
  }

  // A script put in place before the run: executable, as a program must be under POSIX.
  void PutScript(const Script& script) {
    WriteFileBytes(Dir() / script.name, script.contents);
    fs::permissions(Dir() / script.name, fs::perms::owner_all, fs::perm_options::add);
  }

  RunResult RunLaunching(const std::string& launch_name, const ArchiveBody& body, const StandardInput& input) {
    SfxPlan plan;
    plan.body = body.bytes();
    plan.launch_name = launch_name;
    WriteSfx(plan);
    return Run(input);
  }
};

// The script comes out of the archive (natively without a run bit, which the archive does
// not keep) and is started in the folder.
TEST_F(Launch, StartsAScriptAndDoesNotWaitForIt) {
  const Script script = MarkerScript(Runner(), "started");
  const ArchiveBody body = ArchiveBody().Member("bundle\\" + script.name, kTimes, script.contents);
  ExpectRun(RunLaunching("bundle\\" + script.name, body, "\r\n"), kBanner + ExpandingLine("bundle\\" + script.name), 0);
  EXPECT_EQ(AwaitMarker(Dir() / "marker.txt"), MarkerLine(Runner(), "started"));
}

// A Linux bundle's shell script without a "#!" line runs under /bin/sh, where no desktop
// opener is at hand.
TEST_F(Launch, StartsAShellScriptWithoutItsFirstLine) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "a POSIX shell script";
  const ArchiveBody body = ArchiveBody().Member("bundle\\install.sh", kTimes, "echo installed > marker.txt\n");
  SfxPlan plan;
  plan.body = body.bytes();
  plan.launch_name = "bundle\\install.sh";
  WriteSfx(plan);
  ExpectRun(RunShell("PATH=/nonexistent " + ShellQuote(SfxPath()), Dir(), "\r\n"),
            kBanner + ExpandingLine("bundle\\install.sh"), 0);
  EXPECT_EQ(AwaitMarker(Dir() / "marker.txt"), "installed\n");
}

// A script the archive replaces is started in its new form, still able to run; one the
// user chose to keep is started as it was.
TEST_F(Launch, StartsTheScriptOnDiskAfterTheAnswer) {
  for (const bool replace : {true, false}) {
    SCOPED_TRACE(replace ? "replaced" : "kept");
    const Script old_script = MarkerScript(Runner(), "old");
    const Script new_script = MarkerScript(Runner(), "new");
    PutScript(old_script);
    std::filesystem::remove(Dir() / "marker.txt");
    const ArchiveBody body = ArchiveBody().Member(new_script.name, kTimes, new_script.contents);
    const RunResult run = RunLaunching(new_script.name, body, replace ? "y\r\n" : "n\r\n");
    const std::string line = replace ? ExpandingLine(new_script.name) : SkippingLine(new_script.name);
    ExpectRun(run, kBanner + OverwritePrompt(new_script.name) + line, 0);
    EXPECT_EQ(AwaitMarker(Dir() / "marker.txt"), MarkerLine(Runner(), replace ? "new" : "old"));
  }
}

// A launch name is a name like any member's: one that leads outside the folder, by its
// text or through a link on its way or at its own name, is not started, whatever stands
// there, and gets the failure line. The run starts in x/y; a script that the name would
// reach stands in outside/, without a run bit natively, and keeps it so.
// On Linux the run bit and the /bin/sh fallback go only to the file the run wrote. A file
// under the launch name that the run did not write is started only when the user kept it
// by the answer, it is the user's own, and it may be run already, and then as it is; a
// launch name that names no member of the archive is never started. Each file planted
// here would leave marker.txt if it ran, and every case ends in the failure line.
TEST_F(Launch, OnLinuxOnlyTheRunsOwnFileOrAKeptProgramIsStarted) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "Windows opens what stands there, as it always has";
  struct Planted {
    const char* label;
    std::string contents;
    fs::perms mode;
    bool member;          // the archive holds a member of the name (the user keeps the file)
    bool someone_else = false; // the file belongs to another user
  };
  const fs::perms plain = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms runnable = plain | fs::perms::owner_exec;
  const Planted cases[] = {
      {"KeptWithoutARunBit", "echo planted > marker.txt\n", plain, true},
      {"KeptScriptWithoutAFirstLine", "echo planted > marker.txt\n", runnable, true},
      {"KeptButAnotherUsers", "#!/bin/sh\necho planted > marker.txt\n", runnable, true, true},
      {"NoMemberOfTheName", "#!/bin/sh\necho planted > marker.txt\n", runnable, false},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.someone_else && geteuid() != 0) continue; // only the superuser can give a file away
    fs::remove(Dir() / "install.sh");
    fs::remove(Dir() / "a.txt");
    WriteFileBytes(Dir() / "install.sh", c.contents);
    fs::permissions(Dir() / "install.sh", c.mode);
    if (c.someone_else) {
      ASSERT_EQ(chown((Dir() / "install.sh").c_str(), 65534, 65534), 0);
    }
    const ArchiveBody body = c.member ? ArchiveBody().Member("install.sh", kTimes, "#!/bin/sh\necho new > marker.txt\n")
                                     : ArchiveBody().Member("a.txt", kTimes, "a");
    const std::string lines = c.member ? OverwritePrompt("install.sh") + SkippingLine("install.sh") : ExpandingLine("a.txt");
    ExpectRun(RunLaunching("install.sh", body, "n\r\n"), kBanner + lines + CouldNotRun("install.sh"), 0);
    EXPECT_EQ(fs::status(Dir() / "install.sh").permissions() & fs::perms::all, c.mode);
    EXPECT_EQ(ReadFileBytes(Dir() / "install.sh"), c.contents);
  }
}

// The same name written this run is started, under its folder's other spelling too: names
// are compared as the expander writes them.
TEST_F(Launch, StartsTheMemberWrittenUnderTheLaunchNameWhicheverSeparator) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "a POSIX shell script";
  const ArchiveBody body = ArchiveBody().Member("bundle/install.sh", kTimes, "#!/bin/sh\necho installed > marker.txt\n");
  ExpectRun(RunLaunching("bundle\\install.sh", body, "\r\n"), kBanner + ExpandingLine("bundle/install.sh"), 0);
  EXPECT_EQ(AwaitMarker(Dir() / "marker.txt"), "installed\n");
}

// A launch name that begins with '-' is never taken for an option: a script is handed to
// its interpreter, or to /bin/sh, as ./-name.
TEST_F(Launch, ANameLikeAnOptionIsStartedAsAFile) {
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "POSIX interpreters";
  const struct {
    const char* name;
    const char* contents;
  } cases[] = {
      {"-setup.sh", "#!/bin/sh\necho \"$0\" > marker.txt\n"},
      {"-plain.sh", "echo \"$0\" > marker.txt\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Dir() / "marker.txt");
    fs::remove(Dir() / c.name);
    ExpectRun(RunLaunching(c.name, ArchiveBody().Member(c.name, kTimes, c.contents), "\r\n"),
              kBanner + ExpandingLine(c.name), 0);
    EXPECT_EQ(AwaitMarker(Dir() / "marker.txt"), std::string("./") + c.name + "\n");
  }
}

using HostileLaunchName = ExpanderTest;

TEST_F(HostileLaunchName, LeadingOutsideIsNotStarted) {
  const bool native = Runner() == RunnerKind::Native;
  const std::string script = native ? "run.sh" : "run.bat";
  const Script marker = MarkerScript(Runner(), "escaped");
  fs::create_directories(Dir() / "outside");
  fs::create_directories(Dir() / "x/y");
  WriteFileBytes(Dir() / "outside" / script, marker.contents);
  fs::permissions(Dir() / "outside" / script, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory_symlink("../../outside", Dir() / "x/y/lnk");
  fs::create_symlink("../../outside/" + script, Dir() / "x/y" / script);
  std::string rooted = (Dir() / "outside" / script).generic_string();
  const std::string absolute = rooted;
  for (char& c : rooted)
    if (c == '/') c = '\\';
  std::vector<std::string> names = {
      "..\\..\\outside\\" + script,        // climbs out
      native ? absolute : "Z:" + rooted,       // a whole path
      rooted,                                  // from the root
      "lnk\\" + script,                       // through a link in the folder
      "lnk/" + script,
  };
  // A link at the name itself. Wine shows a link to a file as the file, with no mark of a
  // reparse point, so there only the system's own link to a folder can be told.
  if (native) names.push_back(script);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SfxPlan plan;
    plan.body = ArchiveBody().Member("ok.txt", kTimes, "ok").bytes();
    plan.launch_name = name;
    WriteSfx(plan);
    fs::remove(Dir() / "x/y/ok.txt");
    ExpectRun(RunIn(Dir() / "x/y", "\r\n"), kBanner + ExpandingLine("ok.txt") + CouldNotRun(name), 0);
    EXPECT_EQ(fs::status(Dir() / "outside" / script).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
}

} // namespace
} // namespace vorrin::test
