// The expander reads its archive from its own executable and from no other file: not from
// a look-alike whose name the system's code page would turn its own into, not from a
// shorter sibling that a cut path would name, and from a folder of any name or length.
// Each case puts a decoy beside the file under test: another self-extracting file, with
// another member, that a wrong path would open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/process/extraction_case.hpp"
#include "tests/support/files.hpp"

namespace vorrin::test {
namespace {

namespace fs = std::filesystem;

class OwnFile : public ExtractionTest {
protected:
  // Writes a self-extracting file holding one member, `member`, at `path`.
  void PlaceSfx(const fs::path& path, const std::string& member) {
    SfxPlan plan;
    plan.body = ArchiveBody().Member(member, kTimes, member).bytes();
    WriteSfx(plan);
    fs::create_directories(path.parent_path());
    fs::rename(SfxPath(), path);
  }

  // Runs `program` in the test's folder: its own member is expanded, never the decoy's.
  // `may_refuse`: a "File read error." stop is accepted too, where the system offers no
  // way to open the path.
  void ExpectOwnArchive(const fs::path& program, bool may_refuse = false) {
    const RunResult run = RunProgram(program, Dir(), "\r\n");
    EXPECT_FALSE(fs::exists(Dir() / "decoy.txt")) << "the decoy's archive was read";
    if (may_refuse && run.exit_code == 2) {
      ExpectRun(run, kBanner + kFileReadError + kPressEnter, 2);
      return;
    }
    ExpectRun(run, kBanner + ExpandingLine("own.txt"), 0);
    EXPECT_EQ(ReadFileBytes(Dir() / "own.txt"), "own.txt");
  }
};

// Full-width letters, which the Windows code pages' best fit turns into "setup.exe".
TEST_F(OwnFile, NotALookAlikeInTheCodePage) {
  PlaceSfx(Dir() / "bin/setup.exe", "decoy.txt");
  PlaceSfx(Dir() / "bin/\xEF\xBD\x93\xEF\xBD\x85\xEF\xBD\x94\xEF\xBD\x95\xEF\xBD\x90.exe", "own.txt");
  ExpectOwnArchive(Dir() / "bin/\xEF\xBD\x93\xEF\xBD\x85\xEF\xBD\x94\xEF\xBD\x95\xEF\xBD\x90.exe");
}

TEST_F(OwnFile, FromAFolderOutsideTheCodePage) {
  PlaceSfx(Dir() / "\xD0\xB4\xD0\xBE\xD0\xBC/sfx.exe", "own.txt");
  ExpectOwnArchive(Dir() / "\xD0\xB4\xD0\xBE\xD0\xBC/sfx.exe");
}

// A path longer than the 259 characters a cut would keep, beside a file whose path is
// exactly those characters. Run from the short test folder: wine starts a program whose
// working folder is that long in C:\windows.
TEST_F(OwnFile, NotASiblingThatACutPathWouldName) {
  const fs::path folder = Dir() / std::string(100, 'l');
  // The path as the system gives it: Z:\... under wine, the POSIX path natively.
  const std::size_t folder_length = folder.string().size() + (Runner() == RunnerKind::Native ? 0 : 2);
  ASSERT_LT(folder_length + 1, 259u) << "the test's folder is too deep for this case";
  const std::size_t kept = 259 - folder_length - 1; // characters of the name within 259
  const std::string name = std::string(kept, 'a') + std::string(20, 'b') + ".exe";
  ASSERT_LE(name.size(), 255u);
  PlaceSfx(folder / name.substr(0, kept), "decoy.txt");
  PlaceSfx(folder / name, "own.txt");
  ExpectOwnArchive(folder / name, Runner() != RunnerKind::Native);
}

// The native program's path may be as long as the system allows.
TEST_F(OwnFile, FromADeepFolder) {
  fs::path folder = Dir();
  for (int level = 0; level < 12; ++level) folder /= std::string(40, static_cast<char>('a' + level));
  PlaceSfx(folder / "sfx.exe", "own.txt");
  ExpectOwnArchive(folder / "sfx.exe", Runner() != RunnerKind::Native);
}

} // namespace
} // namespace vorrin::test
