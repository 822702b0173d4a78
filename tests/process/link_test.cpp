// Links that stand in the folder the archive is expanded into (a symbolic link, or what
// wine shows of one as a reparse point) never carry a member's file out of it: a member
// whose path passes through one is refused as an unsafe name, before any question is
// asked for it, and nothing is written outside. A link that the member's own name stands
// for is replaced by the member's file, never written through.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/process/extraction_case.hpp"
#include "tests/support/files.hpp"

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

class LinkInTheWay : public ExtractionTest {
protected:
  // The run starts in x/y; outside/ holds one file that a link may lead to.
  void SetUp() override {
    ExtractionTest::SetUp();
    fs::create_directories(Dir() / "outside");
    WriteFileBytes(Dir() / "outside/keep.txt", "outside");
    fs::create_directories(Dir() / "x/y/d");
    fs::create_directory_symlink("../../outside", Dir() / "x/y/legit");
    fs::create_directory_symlink("../../../outside", Dir() / "x/y/d/legit");
    fs::create_symlink("../../nothing", Dir() / "x/y/gone");
    fs::create_symlink("../../outside/keep.txt", Dir() / "x/y/keep.txt");
  }

  RunResult Expand(const ArchiveBody& body, const StandardInput& input = "\r\n") {
    SfxPlan plan;
    plan.body = body.bytes();
    WriteSfx(plan);
    return RunIn(Dir() / "x/y", input);
  }

  void ExpectOutsideUntouched() {
    EXPECT_EQ(FilesUnder(Dir() / "outside"), (std::map<std::string, std::string>{{"keep.txt", "outside"}}));
    EXPECT_FALSE(fs::exists(Dir() / "nothing"));
  }
};

TEST_F(LinkInTheWay, RefusesAMemberWhosePathPassesThroughOne) {
  struct Form {
    std::string name;
    bool folder_entry = false;
    bool dangling = false;
  };
  const Form forms[] = {
      {"legit\\hello.txt"},              // a link at the first folder
      {"d\\legit\\hello.txt"},         // at a deeper one
      {"legit\\sub\\.", true},         // a folder entry through one
      // A slash separates folders as a backslash does, for the system as for the check.
      {"legit/hello.txt"},
      {"d/legit/hello.txt"},
      {"d\\legit/hello.txt"},
      {"legit/sub\\.", true},
      {"gone\\hello.txt", false, true}, // a dangling link
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    ArchiveBody body = ArchiveBody().Member("ok.txt", kTimes, "ok");
    if (form.folder_entry) body.FolderEntry(form.name);
    else body.Member(form.name, kTimes, "escaped");
    body.Member("after.txt", kTimes, "never");
    fs::remove(Dir() / "x/y/ok.txt");
    const RunResult run = Expand(body);
    // Wine shows a dangling link as nothing at all, and then cannot make a folder there.
    if (form.dangling && Runner() != RunnerKind::Native && run.out != kBanner + ExpandingLine("ok.txt") + UnsafeName(form.name))
      ExpectRun(run, kBanner + ExpandingLine("ok.txt") + ExpandingStart(form.name) + CannotMakeFolder("gone"), 2);
    else
      ExpectRun(run, kBanner + ExpandingLine("ok.txt") + UnsafeName(form.name), 2);
    EXPECT_FALSE(fs::exists(Dir() / "x/y/after.txt"));
    ExpectOutsideUntouched();
  }
}

TEST_F(LinkInTheWay, TheMembersOwnNameIsReplacedNotWrittenThrough) {
  const RunResult run = Expand(ArchiveBody().Member("keep.txt", kTimes, "member"), "Y\r\n");
  ExpectRun(run, kBanner + OverwritePrompt("keep.txt") + ExpandingLine("keep.txt"), 0);
  EXPECT_EQ(ReadFileBytes(Dir() / "x/y/keep.txt"), "member");
  EXPECT_FALSE(fs::is_symlink(Dir() / "x/y/keep.txt"));
  ExpectOutsideUntouched();
}

// The folder the run starts in may itself be a link: only what stands inside it counts.
TEST_F(LinkInTheWay, TheStartingFolderMayBeALink) {
  fs::create_directory_symlink("x/y", Dir() / "here");
  SfxPlan plan;
  plan.body = ArchiveBody().Member("f\\a.txt", kTimes, "a").bytes();
  WriteSfx(plan);
  ExpectRun(RunIn(Dir() / "here", "\r\n"), kBanner + ExpandingLine("f\\a.txt"), 0);
  EXPECT_EQ(ReadFileBytes(Dir() / "x/y/f/a.txt"), "a");
}

// Another user of a shared folder who swaps a folder of the archive for a link while the run
// writes into it: the run goes on in the folder it holds open, or refuses, and never writes
// where the link leads. The swap comes once the folder's first file is there, and again
// whenever a folder stands under the name, for a bounded number of runs.
TEST_F(LinkInTheWay, AFolderSwappedForALinkDuringTheRunIsNeverWrittenThrough) {
  // Under wine the swap would come from outside the Windows system, whose sharing rules
  // hold a folder in place only against Windows programs.
  if (Runner() != RunnerKind::Native) GTEST_SKIP() << "a swap by a POSIX process";
  ArchiveBody body = ArchiveBody().FolderEntry("d\\.");
  for (int i = 0; i < 400; ++i) body.Member("d\\f" + std::to_string(i) + ".txt", kTimes, "escaped");
  body.Member("d\\sub\\last.txt", kTimes, "escaped");
  SfxPlan plan;
  plan.body = body.bytes();
  WriteSfx(plan);
  const fs::path here = Dir() / "x/y";
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::vector<fs::path> earlier;
    for (const auto& entry : fs::directory_iterator(here))
      if (entry.path().filename().string().starts_with("d")) earlier.push_back(entry.path());
    for (const fs::path& path : earlier) fs::remove_all(path);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
      int swaps = 0;
      while (!done.load()) {
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(here / "d", error))) continue;
        if (swaps == 0 && !fs::exists(here / "d/f0.txt", error)) continue;
        fs::rename(here / "d", here / ("d.moved" + std::to_string(swaps++)), error);
        if (!error) fs::create_directory_symlink("../../outside", here / "d", error);
      }
    });
    const RunResult run = RunIn(here, "\r\n");
    done.store(true);
    swapper.join();
    EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 2) << run.out;
    ExpectOutsideUntouched();
  }
}

} // namespace
} // namespace vorrin::test
