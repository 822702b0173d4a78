// How create reads and codes its members: on one thread or several, the same bytes in the
// same order whatever waits; the first failure in member order is the one raised; a file
// that changes while it is read fails its member; the progress bar moves inside a long
// member, for create and for extract alike.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "encode/lz77_parser.hpp"
#include "platform/tool_support.hpp"
#include "tests/support/files.hpp"
#include "tests/support/sample_data.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/tool/tool_run.hpp"
#include "tool/archive_reader.hpp"
#include "tool/archive_writer.hpp"
#include "tool/member_file.hpp"
#include "tool/member_packer.hpp"
#include "tool/tool_error.hpp"

namespace fs = std::filesystem;

namespace vorrin::test {
namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

PlannedMember FileMember(const fs::path& path, const std::string& name) {
  PlannedMember member;
  member.input.source = path;
  member.input.components = {name};
  platform::FileFacts facts;
  EXPECT_EQ(platform::ReadFileFacts(path.c_str(), facts), 0);
  member.input.size = facts.size;
  member.input.last_write = facts.stamps.last_write;
  member.name = name;
  return member;
}

PlannedMember FolderMember(const fs::path& path, const std::string& name) {
  PlannedMember member;
  member.input.source = path;
  member.input.components = {name};
  member.input.folder = true;
  member.name = name + "\\.";
  return member;
}

// Files of every kind and of sizes around the input window's (1 MiB), with a folder
// between them, then enough small files for several batches of short members, with a
// long one among them.
std::vector<PlannedMember> MakeMembers(const fs::path& root) {
  const std::pair<DataKind, std::size_t> files[] = {
      {DataKind::Text, 0},
      {DataKind::Text, 5000},
      {DataKind::Binary, InputWindow::kPieceBytes - 1},
      {DataKind::Random, 3000},
      {DataKind::Text, InputWindow::kPieceBytes + 1},
      {DataKind::Runs, 2 * InputWindow::kPieceBytes + 4353},
      {DataKind::Binary, 70001},
  };
  std::vector<PlannedMember> members;
  fs::create_directories(root / "folder");
  for (std::size_t i = 0; i < std::size(files); ++i) {
    const auto bytes = SampleData(files[i].first, files[i].second, static_cast<unsigned>(i) + 3);
    const fs::path path = root / ("f" + std::to_string(i));
    WriteFileBytes(path, AsText(bytes));
    members.push_back(FileMember(path, "f" + std::to_string(i)));
    if (i == 2) members.push_back(FolderMember(root / "folder", "folder"));
  }
  for (unsigned i = 0; i < 2 * MemberPacker::kBatchMembers + 5; ++i) {
    const bool long_one = i == MemberPacker::kBatchMembers;
    const std::size_t size = long_one ? MemberPacker::kShortBytes + 1 : i * 37 % 3000;
    const DataKind kind = long_one ? DataKind::Runs : i % 2 == 0 ? DataKind::Text : DataKind::Binary;
    const fs::path path = root / ("s" + std::to_string(i));
    WriteFileBytes(path, AsText(SampleData(kind, size, i)));
    members.push_back(FileMember(path, "s" + std::to_string(i)));
  }
  return members;
}

// What the packer hands over for each file member: its last-write time, then its coded
// bytes.
class Recorder final : public PackedMemberSink {
public:
  void Begin(const FileTimes& times) override {
    members.emplace_back();
    write_times.push_back(times.last_write);
  }
  void Coded(const std::uint8_t* data, std::size_t count) override { members.back().append(data, data + count); }
  std::vector<std::string> members;
  std::vector<std::uint64_t> write_times;
};

Recorder PackAll(const std::vector<PlannedMember>& members, int level, int jobs, std::size_t waiting) {
  MemberPacker packer(members, CompressOptions{.level = level}, jobs, {}, waiting);
  Recorder recorder;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!members[i].input.folder) packer.Take(i, recorder, {});
  return recorder;
}

// With a budget of one byte the workers wait for the writer after every piece; with the
// usual one they run ahead.
TEST(MemberPacker, SameBytesForEveryNumberOfThreadsWhateverWaits) {
  TempDir work;
  const auto members = MakeMembers(work.path());
  for (int level : {1, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Recorder alone = PackAll(members, level, 1, MemberPacker::kWaitingBytes);
    // Streamed from the file, each member is coded as it is in memory.
    std::vector<std::string> expected;
    for (const PlannedMember& member : members) {
      if (member.input.folder) continue;
      const std::string contents = ReadFileBytes(member.input.source);
      expected.push_back(AsText(CompressMember(std::vector<std::uint8_t>(contents.begin(), contents.end()), level)));
    }
    EXPECT_TRUE(alone.members == expected);
    for (const auto& [jobs, waiting] : {std::pair{2, std::size_t{1}}, std::pair{3, MemberPacker::kWaitingBytes},
                                        std::pair{8, std::size_t{1}}}) {
      SCOPED_TRACE(std::to_string(jobs) + " threads, " + std::to_string(waiting) + " bytes waiting");
      const Recorder packed = PackAll(members, level, jobs, waiting);
      EXPECT_TRUE(packed.members == alone.members);
      EXPECT_EQ(packed.write_times, alone.write_times);
    }
  }
}

TEST(MemberPacker, RaisesTheFirstFailureInMemberOrder) {
  TempDir work;
  std::vector<PlannedMember> members;
  for (int i = 0; i < 12; ++i) {
    const fs::path path = work.path() / ("f" + std::to_string(i));
    WriteFileBytes(path, AsText(SampleData(DataKind::Text, 200000, static_cast<unsigned>(i))));
    members.push_back(FileMember(path, "f" + std::to_string(i)));
  }
  // Gone before they are read: f5, and after it f9 and f10.
  for (const char* gone : {"f5", "f9", "f10"}) fs::remove(work.path() / gone);
  for (int jobs : {1, 2, 4}) {
    for (int run = 0; run < 3; ++run) {
      MemberPacker packer(members, CompressOptions{.level = 6}, jobs, {});
      Recorder recorder;
      for (std::size_t i = 0; i < 5; ++i) packer.Take(i, recorder, {});
      try {
        packer.Take(5, recorder, {});
        ADD_FAILURE() << "f5 was packed";
      } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("f5: cannot open"), std::string::npos) << e.what();
      }
    }
  }
}

struct Change {
  const char* label;
  void (*change)(const fs::path& file);
};
void PrintTo(const Change& c, std::ostream* out) { *out << c.label; }

class ChangedWhileRead : public ::testing::TestWithParam<Change> {};

// Read in pieces larger than any buffer in between, with the change between two pieces.
TEST_P(ChangedWhileRead, FailsTheMember) {
  TempDir work;
  const fs::path file = work.path() / "f";
  constexpr std::size_t kSize = 600000;
  WriteFileBytes(file, std::string(kSize, 'a'));
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  const PlannedMember member = FileMember(file, "f");
  MemberFile reader(member.input);
  std::vector<std::uint8_t> piece(kSize / 2);
  reader.Read(piece.data(), piece.size());
  GetParam().change(file);
  try {
    reader.Read(piece.data(), piece.size());
    reader.Finish();
    ADD_FAILURE() << "no change seen";
  } catch (const ToolError& e) {
    EXPECT_EQ(std::string(e.what()), file.string() + ": changed while being packed");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWhileRead,
    ::testing::Values(
        Change{"Grows", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; }},
        Change{"Shrinks", [](const fs::path& f) { fs::resize_file(f, 400000); }},
        Change{"RewrittenInPlace",
               [](const fs::path& f) {
                 std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
                 out.seekp(500000);
                 out << "b";
               }}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A file of one piece is looked at once, after it is read: what changed since the walk
// is seen there.
TEST(MemberFile, AFileChangedSinceTheWalkFails) {
  const std::pair<const char*, std::string> changes[] = {
      {"rewritten", "0123456788"}, {"grown", "0123456789a"}, {"shrunk", "012345678"}};
  for (const auto& [label, contents] : changes) {
    SCOPED_TRACE(label);
    TempDir work;
    const fs::path file = work.path() / "f";
    WriteFileBytes(file, "0123456789");
    const auto walked = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, walked);
    const PlannedMember member = FileMember(file, "f");
    WriteFileBytes(file, contents);
    // Its time put back, for the changes of size: those are seen by the reading alone.
    if (contents.size() != 10) fs::last_write_time(file, walked);
    try {
      MemberFile reader(member.input);
      std::uint8_t bytes[10];
      reader.Read(bytes, 10);
      reader.Finish();
      ADD_FAILURE() << "no change seen";
    } catch (const ToolError& e) {
      EXPECT_EQ(std::string(e.what()), file.string() + ": changed while being packed");
    }
  }
}

TEST(MemberFile, AnUnchangedFileReadsWhole) {
  TempDir work;
  const fs::path file = work.path() / "f";
  WriteFileBytes(file, "0123456789");
  const PlannedMember member = FileMember(file, "f");
  MemberFile reader(member.input);
  std::uint8_t bytes[10];
  reader.Read(bytes, 10);
  EXPECT_NO_THROW(reader.Finish());
  EXPECT_EQ(std::string(bytes, bytes + 10), "0123456789");
}

// Keeps every state the bar is given.
class ProgressLog final : public ProgressBar {
public:
  ProgressLog() : ProgressBar(false) {}
  void Update(const ProgressState& state) override { states.push_back(state); }
  void Finish() override {}
  // Whether some state showed work done inside the first file, before it was complete.
  bool MovedInsideAFile() const {
    for (const ProgressState& s : states)
      if (s.files == 0 && s.done > 0 && s.done < s.total && (s.plain_bytes > 0 || s.files_total > 0)) return true;
    return false;
  }
  std::vector<ProgressState> states;
};

class Discard final : public MemberVisitor, private ByteSink {
public:
  void Folder(const MemberEntry&) override {}
  ByteSink& BeginFile(const MemberEntry&) override { return *this; }
  void EndFile(const MemberEntry&) override {}

private:
  void Write(const std::uint8_t*, std::size_t) override {}
};

TEST(Progress, MovesInsideALongMemberInCreateAndExtract) {
  TempDir work;
  const fs::path file = work.path() / "long";
  WriteFileBytes(file, AsText(SampleData(DataKind::Text, 3 * InputWindow::kPieceBytes, 1)));
  const std::vector<PlannedMember> members = {FileMember(file, "long")};
  const fs::path archive = work.path() / "out.exe";
  ArchiveContents contents;
  contents.level = 1;
  ProgressLog created;
  WriteArchive(archive, LoadStub(ExpanderPath()), contents, members, created, [](const PlannedMember&, std::size_t) {});
  EXPECT_TRUE(created.MovedInsideAFile());
  ASSERT_FALSE(created.states.empty());
  EXPECT_EQ(created.states.back().done, created.states.back().total);

  const NameEncoding encoding(kWindowsCodePage);
  ArchiveReader reader(archive.string(), std::nullopt, encoding);
  ProgressLog extracted;
  Discard discard;
  reader.Walk(discard, extracted);
  EXPECT_TRUE(extracted.MovedInsideAFile());
}

TEST(Progress, BarTellsBytesRateAndTimeLeft) {
  ProgressState state;
  state.done = 50'000'000;
  state.total = 200'000'000;
  state.files = 3;
  state.files_total = 8;
  const std::string line = ProgressBar::Render(state, 120, 5.0);
  EXPECT_NE(line.find(" 25%  50.0 of 200.0 MB  10.0 MB/s  0:15 left  3/8 files"), std::string::npos) << line;
  // Too early for a rate; done: no time left.
  EXPECT_EQ(ProgressBar::Render(state, 120, 0.1).find("MB/s"), std::string::npos);
  state.done = state.total;
  EXPECT_EQ(ProgressBar::Render(state, 120, 5.0).find("left"), std::string::npos);
  state.done = 1;
  EXPECT_NE(ProgressBar::Render(state, 120, 4000.0).find("99:59:59 left"), std::string::npos);
  state.files = 0;
  state.files_total = 1;
  EXPECT_NE(ProgressBar::Render(state, 120, 5.0).find(" 0/1 file"), std::string::npos);
  EXPECT_EQ(ProgressBar::Render(state, 120, 5.0).find(" 0/1 files"), std::string::npos);
}

// The bar stays short of the terminal's last column: the ratio goes first, then the rate
// and the time left, then the files; the percentage and the bytes stay.
TEST(Progress, BarFitsTheWidth) {
  ProgressState state;
  state.done = 50'000'000;
  state.total = 200'000'000;
  state.files = 3'000;
  state.files_total = 8'048;
  state.plain_bytes = 40'000'000;
  state.coded_bytes = 11'000'000;
  struct Fit {
    int width;
    std::vector<const char*> kept, left_out;
  };
  for (const Fit& fit : std::vector<Fit>{
           {120, {" 25%  50.0 of 200.0 MB", "10.0 MB/s", "0:15 left", "3000/8048 files", "ratio 27%"}, {}},
           {80, {" 25%  50.0 of 200.0 MB", "10.0 MB/s", "0:15 left", "3000/8048 files"}, {"ratio"}},
           {60, {" 25%  50.0 of 200.0 MB", "3000/8048 files"}, {"ratio", "MB/s", "left"}},
           {40, {" 25%  50.0 of 200.0 MB"}, {"ratio", "MB/s", "left", "files"}},
           {20, {}, {"ratio", "MB/s", "left", "files"}}}) {
    const std::string line = ProgressBar::Render(state, fit.width, 5.0);
    EXPECT_LT(line.size(), static_cast<std::size_t>(fit.width)) << line;
    EXPECT_EQ(line.front(), '[') << line;
    for (const char* piece : fit.kept) EXPECT_NE(line.find(piece), std::string::npos) << fit.width << ": " << line;
    for (const char* piece : fit.left_out) EXPECT_EQ(line.find(piece), std::string::npos) << fit.width << ": " << line;
  }
}

} // namespace
} // namespace vorrin::test
