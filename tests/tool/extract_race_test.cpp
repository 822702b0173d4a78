// Extract into a folder that someone else may write to as well (/tmp, a shared Downloads):
// another user who swaps a folder the run makes for a link, at any moment while its files
// are written, never gets a file written through the link. Each run ends written whole
// inside the target folder, or refused, and nothing appears where the link leads.
// Native only: wine shows a link on the Linux disk as what it leads to.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

struct RaceLayout {
  const char* label;
  const char* folders[2]; // the members go into these in turn (a second null: one folder)
};
void PrintTo(const RaceLayout& c, std::ostream* out) { *out << c.label; }

constexpr int kMembers = 240;
constexpr int kRuns = 12;

std::string ContentsOf(int i) { return "member " + std::to_string(i) + std::string(1500, static_cast<char>('a' + i % 26)); }

// Swaps out/d for a link to ../outside whenever it stands as a folder (the folder moved
// aside, inside out/), and takes the link away again, until told to stop: each swap comes
// at whatever point the run has reached.
class Swapper {
public:
  explicit Swapper(const fs::path& out) : out_(out), thread_([this] { Run(); }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }
  int swaps() const { return swaps_; }

private:
  void Run() {
    const fs::path d = out_ / "d";
    while (!stop_) {
      std::error_code ec;
      const fs::file_status status = fs::symlink_status(d, ec);
      if (ec) continue;
      if (fs::is_directory(status)) {
        fs::rename(d, out_ / ("moved" + std::to_string(swaps_)), ec);
        if (ec) continue;
        fs::create_directory_symlink("../outside", d, ec);
        ++swaps_;
      } else if (fs::is_symlink(status)) {
        fs::remove(d, ec); // the run may make the folder anew, to be swapped again
      }
    }
  }

  fs::path out_;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

class ExtractRaceTest : public ::testing::TestWithParam<RaceLayout> {};

TEST_P(ExtractRaceTest, AFolderSwappedForALinkIsNeverWrittenThrough) {
  if (!WindowsToolUnderTest().empty()) GTEST_SKIP() << "wine shows a link on the Linux disk as what it leads to";
  const RaceLayout& layout = GetParam();
  TempDir dir;
  HandArchive plan;
  for (int i = 0; i < kMembers; ++i) {
    const char* folder = layout.folders[1] != nullptr ? layout.folders[i % 2] : layout.folders[0];
    plan.members.push_back({std::string(folder) + "\\f" + std::to_string(i), ContentsOf(i), {}});
  }
  WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan));
  int swaps = 0;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fs::remove_all(dir.path() / "out");
    fs::remove_all(dir.path() / "outside");
    fs::create_directory(dir.path() / "outside");
    fs::create_directory(dir.path() / "out");
    RunResult outcome;
    {
      const Swapper swapper(dir.path() / "out");
      outcome = RunTool("extract in.exe -C out -q", dir.path());
      swaps += swapper.swaps();
    }
    // Nothing where the link leads.
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside"));
    if (outcome.exit_code != 0) {
      EXPECT_EQ(outcome.exit_code, 2) << outcome.err;
      EXPECT_EQ(outcome.err.rfind("vorrin: in.exe: member ", 0), 0u) << outcome.err;
      const bool through_link = outcome.err.find(": refused: the name passes through the link out/") != std::string::npos;
      // The link taken away again between a look and the next: no folder to go on in.
      const bool folder_gone = outcome.err.find(": cannot make folder out/") != std::string::npos;
      EXPECT_TRUE(through_link || folder_gone) << outcome.err;
    }
    // Every file written is a member's, whole, in a folder inside the target (one moved
    // aside counts: it is still the folder the run made).
    for (auto at = fs::recursive_directory_iterator(dir.path() / "out"); at != fs::recursive_directory_iterator();
         ++at) {
      if (at->is_symlink() || !at->is_regular_file()) continue;
      const std::string name = at->path().filename().string();
      ASSERT_EQ(name[0], 'f') << at->path();
      EXPECT_EQ(ReadFileBytes(at->path()), ContentsOf(std::stoi(name.substr(1)))) << at->path();
    }
  }
  // The race was run: the folder was swapped while the runs wrote below it.
  EXPECT_GT(swaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExtractRaceTest,
                         ::testing::Values(RaceLayout{"OneFolder", {"d", nullptr}},
                                           RaceLayout{"TakingTurns", {"d", "e"}},
                                           RaceLayout{"Nested", {"d\\inner", "e"}}),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// The folders are walked each from the one above it, so a tree deeper than the descriptors
// a process may hold is written all the same, in any order of its members.
TEST(ExtractFolders, ADeepTreeTakesFewDescriptors) {
  if (!WindowsToolUnderTest().empty()) GTEST_SKIP() << "a limit on descriptors is the Linux tool's";
  TempDir dir;
  HandArchive plan;
  std::string folder = "d";
  std::map<std::string, std::string> expected;
  std::string shown = "d";
  for (int depth = 0; depth < 200; ++depth) {
    if (depth % 50 == 0) {
      plan.members.push_back({folder + "\\f.txt", "at " + std::to_string(depth), {}});
      expected[shown + "/f.txt"] = "at " + std::to_string(depth);
    }
    folder += "\\d";
    shown += "/d";
  }
  plan.members.push_back({folder + "\\bottom.txt", "bottom", {}});
  expected[shown + "/bottom.txt"] = "bottom";
  plan.members.push_back({"top.txt", "top", {}}); // back up at the top after the bottom
  expected["top.txt"] = "top";
  WriteFileBytes(dir.path() / "in.exe", BuildArchive(plan));
  const RunResult outcome = RunShell("ulimit -n 48; " + ToolCommand() + " extract in.exe -C out -q", dir.path());
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(FilesUnder(dir.path() / "out"), expected);
}

} // namespace
} // namespace vorrin::test
