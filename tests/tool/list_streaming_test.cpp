// list prints each member as it reads it: memory does not grow with the number of members,
// and when damage stops it part-way, the rows printed so far stay and the exit code tells.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/files.hpp"
#include "tests/support/sample_data.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/archive_builder.hpp"
#include "tests/tool/tool_run.hpp"

namespace vorrin::test {
namespace {

// A folder entry d\. and then `repeats` more of it, three bytes each in the shared-prefix
// form: a short archive with a great many members.
HandArchive ManyFolders(std::size_t repeats) {
  HandArchive a;
  a.members = {{"d\\.", "", {}}};
  a.more_records.reserve(3 * repeats);
  for (std::size_t i = 0; i < repeats; ++i) a.more_records.append("*\x01\0", 3);
  return a;
}

struct Listing {
  const char* label;
  const char* options;
  std::size_t lines; // printed lines besides the one per member
};
void PrintTo(const Listing& c, std::ostream* out) { *out << c.label; }

class ListMemoryTest : public ::testing::TestWithParam<Listing> {};

// A million members listed with far less memory than keeping them all would take.
TEST_P(ListMemoryTest, MillionMembersUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and the address sanitizer do not mix";
#endif
  constexpr std::size_t kMembers = 1000000;
  TempDir dir;
  WriteFileBytes(dir.path() / "in.exe", BuildArchive(ManyFolders(kMembers - 1)));
  // The address space of the whole process, in KiB.
  const std::string limit = "ulimit -v 24000; ";
  const RunResult outcome = RunShell(
      limit + "(" + ToolCommand() + " list in.exe " + GetParam().options + "; echo $? >code) | wc -l",
      dir.path());
  EXPECT_EQ(ReadFileBytes(dir.path() / "code"), "0\n") << outcome.err;
  EXPECT_EQ(outcome.out, std::to_string(kMembers + GetParam().lines) + "\n") << outcome.err;
}

INSTANTIATE_TEST_SUITE_P(Forms, ListMemoryTest,
                         ::testing::Values(Listing{"Text", "", 7}, Listing{"Json", "--json", 12}),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// Damage after the first member: its row is printed, the error follows on standard error,
// and the exit code is 1. The JSON document stays unfinished, so no script takes it for
// a whole listing.
TEST(ListDamage, RowsReadBeforeTheDamageStay) {
  TempDir dir;
  HandArchive plan;
  plan.members = {{"first\\.", "", {}}, {"big.bin", Incompressible(10000, 7), {}}};
  std::string file = BuildArchive(plan);
  file.back() ^= 0x01; // the check of the last block
  WriteFileBytes(dir.path() / "in.exe", file);

  const RunResult text = RunTool("list in.exe", dir.path());
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_NE(text.out.find("Password: no\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  first\\\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("big.bin"), std::string::npos) << text.out;
  EXPECT_EQ(text.err.rfind("vorrin: in.exe: block ", 0), 0u) << text.err;

  const RunResult json = RunTool("list in.exe --json", dir.path());
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_NE(json.out.find(R"({"folder":true,"name":"first\\"})"), std::string::npos) << json.out;
  EXPECT_FALSE(nlohmann::json::accept(json.out)) << json.out;
  EXPECT_EQ(json.err, text.err);
}

} // namespace
} // namespace vorrin::test
