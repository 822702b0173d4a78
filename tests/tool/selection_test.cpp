// What goes in and what comes out: create --exclude on the paths as given, the members that
// list, test and extract take after the file, and the output file never packed into itself.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "tests/support/file_tree.hpp"
#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"
#include "tool/input_tree.hpp"
#include "tool/path_pattern.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

using Names = std::vector<std::string>;

void MakeSelectionTree(const fs::path& root) {
  fs::create_directories(root / "src" / "gen");
  fs::create_directories(root / "build");
  for (const char* file : {"a.txt", "b.o", "src/main.c", "src/gen/x.o", "src/gen/y.c", "build/out.bin"})
    WriteFileBytes(root / file, file);
}

// The members of an archive, as list --json names them.
Names MembersOf(const std::string& listing) {
  Names names;
  const nlohmann::json j = nlohmann::json::parse(listing);
  for (const auto& member : j["members"]) names.push_back(member["name"]);
  return names;
}

const Names kEverything = {"tree\\",        "tree\\a.txt",      "tree\\b.o",          "tree\\build\\",
                           "tree\\build\\out.bin", "tree\\src\\", "tree\\src\\gen\\", "tree\\src\\gen\\x.o",
                           "tree\\src\\gen\\y.c",  "tree\\src\\main.c"};

struct Exclusion {
  const char* label;
  const char* options; // after "create out.exe tree --stub native -q"
  Names left_out;
};
void PrintTo(const Exclusion& c, std::ostream* out) { *out << c.label; }

class ExclusionTest : public ::testing::TestWithParam<Exclusion> {};

TEST_P(ExclusionTest, LeavesOutWhatMatches) {
  const Exclusion& c = GetParam();
  TempDir work;
  MakeSelectionTree(work.path() / "tree");
  const RunResult made = RunTool(std::string("create out.exe tree --stub native -q ") + c.options, work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  Names expected;
  for (const std::string& name : kEverything)
    if (std::find(c.left_out.begin(), c.left_out.end(), name) == c.left_out.end()) expected.push_back(name);
  EXPECT_EQ(MembersOf(RunTool("list out.exe --json", work.path()).out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ExclusionTest,
    ::testing::Values(
        Exclusion{"Nothing", "", {}},
        Exclusion{"SuffixAnywhere", "--exclude '*.o'", {"tree\\b.o", "tree\\src\\gen\\x.o"}},
        Exclusion{"FolderByName", "--exclude build", {"tree\\build\\", "tree\\build\\out.bin"}},
        Exclusion{"FolderByPath", "--exclude src/gen",
                  {"tree\\src\\gen\\", "tree\\src\\gen\\x.o", "tree\\src\\gen\\y.c"}},
        Exclusion{"StarCrossesFolders", "--exclude 'tree/src/*.c'", {"tree\\src\\gen\\y.c", "tree\\src\\main.c"}},
        // One pattern each time: "tree" after it is an input (given twice, packed once).
        Exclusion{"FollowedByAnInput", "--exclude '*.o' tree", {"tree\\b.o", "tree\\src\\gen\\x.o"}},
        Exclusion{"Repeated", "--exclude 'b.?' --exclude a.txt", {"tree\\a.txt", "tree\\b.o"}},
        Exclusion{"Set", "--exclude '[ab].*'", {"tree\\a.txt", "tree\\b.o"}},
        Exclusion{"WholeComponentsOnly", "--exclude ree --exclude 'ain.c'", {}},
        Exclusion{"PathAsGiven", "--exclude './tree/a.txt'", {}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// The same tree given as "./tree": the path as given begins with "./".
TEST(Exclusion, MatchesThePathAsGiven) {
  TempDir work;
  MakeSelectionTree(work.path() / "tree");
  ASSERT_EQ(RunTool("create out.exe ./tree --stub native -q --exclude ./tree/a.txt", work.path()).exit_code, 0);
  const Names names = MembersOf(RunTool("list out.exe --json", work.path()).out);
  EXPECT_EQ(std::count(names.begin(), names.end(), "tree\\a.txt"), 0);
  EXPECT_EQ(names.size(), kEverything.size() - 1);
}

struct Selection {
  const char* label;
  const char* members; // after the file
  Names selected;
};
void PrintTo(const Selection& c, std::ostream* out) { *out << c.label; }

class SelectionTest : public ::testing::TestWithParam<Selection> {};

// list shows the selected members, extract writes their files and no others, test passes.
TEST_P(SelectionTest, ListTestAndExtractTakeTheSameMembers) {
  const Selection& c = GetParam();
  TempDir work;
  MakeSelectionTree(work.path() / "tree");
  ASSERT_EQ(RunTool("create in.exe tree --stub native -q", work.path()).exit_code, 0);
  const RunResult listed = RunTool(std::string("list in.exe --json ") + c.members, work.path());
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(MembersOf(listed.out), c.selected);
  const RunResult tested = RunTool(std::string("test in.exe -q ") + c.members, work.path());
  EXPECT_EQ(tested.exit_code, 0) << tested.err;
  const RunResult extracted = RunTool(std::string("extract in.exe -C out -q ") + c.members, work.path());
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  std::map<std::string, std::string> expected;
  for (std::string name : c.selected) {
    if (name.back() == '\\') continue;
    std::replace(name.begin(), name.end(), '\\', '/');
    expected[name] = name.substr(5); // each file holds its own path under tree/
  }
  EXPECT_EQ(FilesUnder(work.path() / "out"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Members, SelectionTest,
    ::testing::Values(
        Selection{"Folder", "tree/src",
                  {"tree\\src\\", "tree\\src\\gen\\", "tree\\src\\gen\\x.o", "tree\\src\\gen\\y.c",
                   "tree\\src\\main.c"}},
        Selection{"FolderWithSeparator", "tree/src/gen/",
                  {"tree\\src\\gen\\", "tree\\src\\gen\\x.o", "tree\\src\\gen\\y.c"}},
        Selection{"NameAsListed", "'tree\\src\\main.c'", {"tree\\src\\main.c"}},
        Selection{"StarCrossesFolders", "'*.o'", {"tree\\b.o", "tree\\src\\gen\\x.o"}},
        Selection{"OneCharacter", "'tree/?.txt'", {"tree\\a.txt"}},
        Selection{"Several", "tree/a.txt tree/build", {"tree\\a.txt", "tree\\build\\", "tree\\build\\out.bin"}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A name that matches nothing is an error for each command, after what it did.
TEST(Selection, NameMatchingNothingIsAnError) {
  TempDir work;
  MakeSelectionTree(work.path() / "tree");
  ASSERT_EQ(RunTool("create in.exe tree --stub native -q", work.path()).exit_code, 0);
  for (const char* command : {"list", "test -q", "extract -q"}) {
    const RunResult outcome = RunTool(std::string(command) + " in.exe tree/a.txt src 'tree/*.h'", work.path());
    EXPECT_EQ(outcome.exit_code, 2) << command;
    EXPECT_EQ(outcome.err, "vorrin: in.exe: no member matches src, tree/*.h\n") << command;
  }
  EXPECT_TRUE(FilesUnder(work.path() / "out").empty()) << "extract refuses before it writes";
}

// Names and globs are taken as typed: brackets and commas are common in file names, and the
// command line reads none of them as a list of its own.
struct TypedArgument {
  const char* label;
  const char* members; // after "list arc.exe --json"
  Names selected;
};
void PrintTo(const TypedArgument& c, std::ostream* out) { *out << c.label; }

class TypedArgumentTest : public ::testing::TestWithParam<TypedArgument> {};

TEST_P(TypedArgumentTest, MembersAreTakenAsTyped) {
  const TypedArgument& c = GetParam();
  TempDir work;
  fs::create_directories(work.path() / "t");
  for (const char* file : {"t/a", "t/b", "t/c", "[]", "a", "b", "a,b", "[in]"}) WriteFileBytes(work.path() / file, file);
  const RunResult made = RunTool("create '[arc].exe' t '[]' a b 'a,b' '[in]' --stub native -q", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const RunResult listed = RunTool(std::string("list '[arc].exe' --json ") + c.members, work.path());
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(MembersOf(listed.out), c.selected);
  const RunResult extracted = RunTool(std::string("extract '[arc].exe' -C '[out]' -q ") + c.members, work.path());
  ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
  std::map<std::string, std::string> expected;
  for (std::string name : c.selected) {
    std::replace(name.begin(), name.end(), '\\', '/');
    expected[name] = name;
  }
  EXPECT_EQ(FilesUnder(work.path() / "[out]"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, TypedArgumentTest,
    ::testing::Values(TypedArgument{"EmptyBrackets", "'[]'", {"[]"}},
                      TypedArgument{"NameInBrackets", "'[[]in]'", {"[in]"}},
                      TypedArgument{"SetsInAPath", "'[t]/[ab]'", {"t\\a", "t\\b"}},
                      TypedArgument{"CommaInASet", "'[a,b]'", {"a", "b"}},
                      TypedArgument{"Comma", "'a,b'", {"a,b"}}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A pattern costs about one match of each path, whatever the depth. On a tree 1,000
// folders deep, where matching once took minutes: the tool answers --exclude and member
// patterns, and the walk and the member selection compare, per path and pattern, about a
// path's length of characters, never that again for each folder on the path. The work is
// counted, not timed, so that it holds on any machine; the time is the benchmark's.
TEST(Selection, DeepTreesCostAboutTheWalk) {
  TempDir work;
  fs::create_directory(work.path() / "tree");
  // Made a folder at a time: the whole path is longer than the system takes at once.
  ASSERT_EQ(RunShell("for i in $(seq 1000); do mkdir d && cd d || exit 1; done; echo keep >keep.txt; echo drop >drop.o",
                     work.path() / "tree")
                .exit_code,
            0);
  const RunResult made = RunTool("create deep.exe tree --stub native -q --exclude '*.o' --exclude 'x*/d'", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const RunResult listed = RunTool("list deep.exe --json 'tree/*/keep.txt' 'd/*.c'", work.path());
  EXPECT_EQ(listed.exit_code, 2) << "d/*.c matches nothing";
  EXPECT_EQ(listed.err, "vorrin: deep.exe: no member matches d/*.c\n");
  const Names names = MembersOf(listed.out.substr(0, listed.out.rfind(']') + 1) + "}");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(names[0].size() - 9), "\\keep.txt");

  // The same walk and selection in this process, their comparisons counted.
  const std::uint64_t before = GlobStepsOnThisThread();
  const std::vector<InputEntry> entries =
      CollectInputs({"tree"}, InputFilter{{"*.o", "x*/d"}, {}}, [](const std::string&) {}, work.path());
  MemberPatterns patterns({"tree/*/keep.txt", "d/*.c"});
  std::uint64_t characters = 0; // of every path walked, the one left out included
  std::size_t selected = 0;
  for (const InputEntry& entry : entries) {
    std::string name;
    for (const std::string& component : entry.components) name += (name.empty() ? "" : "\\") + component;
    characters += name.size();
    if (patterns.Selects(name)) ++selected;
  }
  characters += characters / entries.size(); // drop.o
  const std::uint64_t steps = GlobStepsOnThisThread() - before;
  EXPECT_EQ(entries.size(), 1002u); // tree, its 1,000 folders and keep.txt
  EXPECT_EQ(selected, 1u);
  // Four patterns, each tried in a few forms (path_pattern.cpp): a bound that grows with
  // the characters of the paths. Matching every folder of each path anew would cost some
  // 500 times as much here.
  EXPECT_LE(steps, 20 * characters) << steps << " characters compared for " << characters << " in the paths";
}

// Matching itself, where the table above does not reach: sets, stars that must back up,
// and patterns that cannot take a folder's name apart.
TEST(PathPattern, Globs) {
  EXPECT_TRUE(GlobMatches("a*b*c", "axxbyybzc"));
  EXPECT_FALSE(GlobMatches("a*b*c", "axxbyybz"));
  EXPECT_TRUE(GlobMatches("[!a-c]x", "dx"));
  EXPECT_FALSE(GlobMatches("[!a-c]x", "bx"));
  EXPECT_TRUE(GlobMatches("[]]", "]"));
  EXPECT_TRUE(GlobMatches("[*]", "*"));
  EXPECT_FALSE(GlobMatches("[*]", "a"));
  EXPECT_TRUE(GlobMatches("a[b", "a[b")); // an open set is a plain '['
  EXPECT_TRUE(GlobMatches("a/b", "a\\b"));
  EXPECT_FALSE(PathSelected("doc", "docs/a.txt"));
  EXPECT_FALSE(PathSelected("docs", "old/docs"));
  EXPECT_TRUE(PathExcluded("docs", "old/docs/a"));
  EXPECT_FALSE(PathExcluded("ocs", "old/docs/a"));
  EXPECT_FALSE(PathSelected("", "a"));
}

// Packing a folder into a file inside it is refused, whether the file is there or not: it
// would be left out of what is packed. Packed from beside it, the folder is all there.
TEST(Selection, OutputIsNeverPackedIntoItself) {
  TempDir work;
  MakeSelectionTree(work.path() / "tree");
  for (const bool there : {false, true}) {
    if (there) WriteFileBytes(work.path() / "tree" / "pkg.exe", "my file");
    const RunResult made = RunTool("create pkg.exe . --stub native --force", work.path() / "tree");
    EXPECT_EQ(made.exit_code, 2);
    EXPECT_EQ(made.err, "vorrin: pkg.exe: lies inside the folder ., which it packs; create does not write into what "
                        "it packs (write it elsewhere)\n");
    if (there) EXPECT_EQ(ReadFileBytes(work.path() / "tree" / "pkg.exe"), "my file");
    else EXPECT_FALSE(fs::exists(work.path() / "tree" / "pkg.exe"));
  }
  fs::remove(work.path() / "tree" / "pkg.exe");
  const RunResult made = RunTool("create pkg.exe -C tree . --stub native", work.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const Names names = MembersOf(RunTool("list pkg.exe --json", work.path()).out);
  EXPECT_EQ(names.size(), kEverything.size() - 1) << "all but the top folder";
}

} // namespace
} // namespace vorrin::test
