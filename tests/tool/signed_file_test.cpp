// Signed files and the tool: a self-extracting file signed after it was made is listed,
// tested and extracted like the unsigned one; a byte after its signature makes it no
// archive; a signed expander given to create goes in without its signature, which would
// not hold for the new file, and create says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/file_tree.hpp"
#include "tests/support/signing.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

class SignedFileTool : public ::testing::Test {
protected:
  void SetUp() override {
    // A Windows expander, which Authenticode can sign: the shipped one.
    if (!fs::exists(fs::path(ToolPath()).parent_path() / ".." / "win32" / "expander.exe"))
      GTEST_SKIP() << "needs the win32 preset's build";
    fs::create_directories(dir.path() / "tree" / "sub");
    WriteFileBytes(dir.path() / "tree" / "a.txt", "first");
    WriteFileBytes(dir.path() / "tree" / "sub" / "b.txt", "second");
  }

  RunResult Tool(const std::string& arguments) { return RunTool(arguments, dir.path()); }

  // Made with the shipped expander, then signed.
  void CreateSigned() {
    const RunResult made = Tool("create plain.exe tree --stub win32 --comment signed -q");
    ASSERT_EQ(made.exit_code, 0) << made.err;
    SignFile(dir.path() / "plain.exe", dir.path() / "signed.exe");
  }

  TempDir dir;
};

// The listing without its first line, which names the file and its length.
std::string Members(const std::string& listing) { return listing.substr(listing.find('\n') + 1); }

TEST_F(SignedFileTool, ListsTestsAndExtractsLikeTheUnsignedFile) {
  CreateSigned();
  const RunResult plain = Tool("list plain.exe");
  const RunResult listed = Tool("list signed.exe");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::string signed_line = "Signed:   yes\n";
  const auto at = listed.out.find(signed_line);
  ASSERT_NE(at, std::string::npos) << listed.out;
  std::string without = listed.out;
  without.erase(at, signed_line.size());
  EXPECT_EQ(Members(without), Members(plain.out));

  const RunResult tested = Tool("test signed.exe");
  EXPECT_EQ(tested.exit_code, 0) << tested.err;
  const RunResult extracted = Tool("extract signed.exe -C out -q");
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  EXPECT_EQ(ReadTree(dir.path() / "out" / "tree", {}), ReadTree(dir.path() / "tree", {}));
}

TEST_F(SignedFileTool, AByteAfterTheSignatureLeavesNoArchive) {
  CreateSigned();
  WriteFileBytes(dir.path() / "signed.exe", ReadFileBytes(dir.path() / "signed.exe") + std::string(1, '\0'));
  for (const char* command : {"list signed.exe", "test signed.exe"}) {
    const RunResult refused = Tool(command);
    EXPECT_EQ(refused.exit_code, 1) << command;
    EXPECT_NE(refused.err.find("the file is longer than its archive"), std::string::npos) << refused.err;
  }
}

// Only a certificate table that is well-formed is reported as a signature: any other bytes
// where the header says the signature stands are said to be unrecognised data.
TEST_F(SignedFileTool, ATableThatIsNotWellFormedIsNoSignature) {
  CreateSigned();
  const std::string plain = ReadFileBytes(dir.path() / "plain.exe");
  const std::string signed_bytes = ReadFileBytes(dir.path() / "signed.exe");
  const std::size_t table = (plain.size() + 7) / 8 * 8; // padded to a multiple of 8
  const std::pair<const char*, std::pair<std::size_t, std::string>> forgeries[] = {
      {"LengthPastTheTable", {table, std::string("\xFF\xFF\xFF\x7F", 4)}},
      {"LengthShorterThanItsHeader", {table, std::string("\x04\0\0\0", 4)}},
      {"UnknownRevision", {table + 4, std::string("\x01\x03", 2)}},
      {"UnknownType", {table + 6, std::string("\x09\0", 2)}},
  };
  for (const auto& [label, forgery] : forgeries) {
    std::string forged = signed_bytes;
    forged.replace(forgery.first, forgery.second.size(), forgery.second);
    WriteFileBytes(dir.path() / "forged.exe", forged);
    const RunResult listed = Tool("list forged.exe");
    EXPECT_EQ(listed.exit_code, 0) << label << ": " << listed.err;
    EXPECT_NE(listed.out.find("Signed:   unrecognised data where the signature stands\n"), std::string::npos)
        << label << ": " << listed.out;
    EXPECT_NE(Tool("list forged.exe --json").out.find("\"signed\": false"), std::string::npos) << label;
  }
}

TEST_F(SignedFileTool, CreateLeavesTheExpandersSignatureOutAndSaysSo) {
  const fs::path expander = fs::path(ToolPath()).parent_path() / ".." / "win32" / "expander.exe";
  SignFile(expander, dir.path() / "signed-expander.exe");
  const RunResult plain = Tool("create plain.exe tree --stub win32");
  const RunResult made = Tool("create out.exe tree --stub signed-expander.exe");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  EXPECT_NE(made.err.find("signed-expander.exe: the expander is signed; its signature is left out"),
            std::string::npos)
      << made.err;
  // The same file as with the unsigned expander, but for the header's checksum, which
  // the signing tool wrote anew and nothing reads.
  std::string with = ReadFileBytes(dir.path() / "out.exe");
  std::string without = ReadFileBytes(dir.path() / "plain.exe");
  ASSERT_EQ(with.size(), without.size());
  const std::size_t checksum = static_cast<unsigned char>(without[0x3C]) +
                               256u * static_cast<unsigned char>(without[0x3D]) + 24 + 64;
  with.replace(checksum, 4, 4, '\0');
  without.replace(checksum, 4, 4, '\0');
  EXPECT_TRUE(with == without) << "the files differ beyond the checksum";
}

} // namespace
} // namespace vorrin::test
