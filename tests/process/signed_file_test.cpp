// A self-extracting file signed with Authenticode runs as it did unsigned: the expander
// takes the signature its own header names as the only thing allowed after the archive.
// Any other byte after it is refused like every other extension of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process/extraction_case.hpp"
#include "tests/support/expander_texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/signing.hpp"

namespace vorrin::test {
namespace {

class SignedFile : public ExpanderTest {
protected:
  void SetUp() override {
    ExpanderTest::SetUp();
    if (Runner() == RunnerKind::Native) GTEST_SKIP() << "Authenticode signs Windows programs only";
  }

  // A file member and a comment, signed.
  std::vector<std::uint8_t> SignedSfx() {
    SfxPlan plan;
    plan.comment = "signed";
    plan.body = ArchiveBody().Member("d\\a.txt", kTimes, "contents").bytes();
    const SfxFile file = BuildSfx(Core(), plan);
    std::vector<std::uint8_t> bytes = Signed(file.bytes);
    EXPECT_GT(bytes.size(), file.bytes.size() + 8) << "no signature appended";
    return bytes;
  }
};

TEST_F(SignedFile, ExpandsAsTheUnsignedFileDoes) {
  WriteSfx(SignedSfx());
  const RunResult run = Run("\r\n");
  ExpectRun(run, kBanner + "signed\r\n" + ExpandingLine("d\\a.txt"), 0);
  EXPECT_EQ(run.unread_input, "\r\n");
  EXPECT_EQ(ReadFileBytes(Dir() / "d" / "a.txt"), "contents");
}

TEST_F(SignedFile, AByteAfterTheSignatureIsRefused) {
  std::vector<std::uint8_t> bytes = SignedSfx();
  bytes.push_back(0);
  WriteSfx(bytes);
  const RunResult run = Run("\r\n");
  ExpectRun(run, kBanner + kLargerFile, 1);
  EXPECT_EQ(run.unread_input, "") << "Enter was not awaited";
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SignedFile, SignedCoreProgramIsStillACoreProgram) {
  WriteSfx(Signed(Core()));
  ExpectRun(Run("\r\n"), kBanner + kCoreProgram, 1);
}

} // namespace
} // namespace vorrin::test
