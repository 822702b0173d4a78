// A self-extracting file that came from the Internet carries the system's mark of it (the
// Zone.Identifier stream); every file it writes gets the same mark, so that the system
// still warns before opening them. Wine keeps a stream as a file named "NAME:STREAM".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/process/extraction_case.hpp"
#include "tests/support/files.hpp"

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

const std::string kMark = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://example.com/setup.exe\r\n";

class DownloadMark : public ExpanderTest {
protected:
  void Expand(bool marked) {
    SfxPlan plan;
    plan.body = ArchiveBody().Member("a.txt", kTimes, "a").FolderEntry("e\\.").Member("d\\b.txt", kTimes, "b").bytes();
    WriteSfx(plan);
    if (marked) WriteFileBytes(Dir() / "sfx.exe:Zone.Identifier", kMark);
    ExpectRun(Run("\r\n"), kBanner + ExpandingLine("a.txt") + ExpandingLine("d\\b.txt"), 0);
  }
};

TEST_F(DownloadMark, TravelsToEveryFileWritten) {
  Expand(true);
  const bool windows = Runner() != RunnerKind::Native;
  for (const char* file : {"a.txt", "d/b.txt"}) {
    SCOPED_TRACE(file);
    const fs::path mark = Dir() / (std::string(file) + ":Zone.Identifier");
    EXPECT_EQ(fs::exists(mark), windows);
    if (windows && fs::exists(mark)) {
      EXPECT_EQ(ReadFileBytes(mark), kMark);
    }
  }
  EXPECT_FALSE(fs::exists(Dir() / "e:Zone.Identifier")) << "folders carry no mark";
}

TEST_F(DownloadMark, NoneWhereTheFileHadNone) {
  Expand(false);
  for (const auto& entry : fs::recursive_directory_iterator(Dir()))
    EXPECT_EQ(entry.path().filename().string().find(':'), std::string::npos) << entry.path();
}

} // namespace
} // namespace vorrin::test
