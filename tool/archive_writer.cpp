#include "tool/archive_writer.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <span>

#include "container/block_writer.hpp"
#include "container/member_record.hpp"
#include "container/preamble.hpp"
#include "platform/tool_support.hpp"
#include "tool/member_packer.hpp"
#include "tool/temp_output.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

// Blocks go straight to the file; the whole file must stay below 2^31 bytes.
class FileBlockSink final : public ByteSink {
public:
  FileBlockSink(TempOutput& out, std::uint64_t before, const fs::path& output)
      : out_(out), total_(before), output_(output) {}

  void Write(const std::uint8_t* data, std::size_t count) override {
    total_ += count;
    if (total_ >= kFormatLimit)
      throw ToolError(TextOf(output_) + ": the archive would reach 2 GiB; the format stops below");
    out_.Write(data, count);
  }
  std::uint64_t total() const { return total_; }

private:
  TempOutput& out_;
  std::uint64_t total_;
  const fs::path& output_;
};

// A member's record and coded bytes into the blocks, with the count of its coded bytes.
class MemberToBlocks final : public PackedMemberSink {
public:
  MemberToBlocks(BlockWriter& blocks, std::vector<std::uint8_t>& record, std::int32_t size,
                 std::optional<std::uint64_t> latest)
      : blocks_(blocks), record_(record), size_(size), latest_(latest) {}

  void Begin(const FileTimes& times) override {
    FileTimes stored = times;
    if (latest_)
      for (std::uint64_t* t : {&stored.creation, &stored.last_access, &stored.last_write}) *t = std::min(*t, *latest_);
    AppendMemberHeader(record_, {stored, size_});
    blocks_.Put(record_);
  }
  void Coded(const std::uint8_t* data, std::size_t count) override {
    blocks_.Put(std::span(data, count));
    coded += count;
  }

  std::uint64_t coded = 0;

private:
  BlockWriter& blocks_;
  std::vector<std::uint8_t>& record_;
  std::int32_t size_;
  std::optional<std::uint64_t> latest_;
};

void PatchTotalSize(TempOutput& out, std::uint64_t at, std::uint64_t total) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(total >> (8 * i));
  out.WriteAt(at, bytes, sizeof bytes);
}

// The new file runs like the program it was made from, as far as the umask lets it: one
// carried inside the tool as a linker makes a program (0777 less the umask), a program file
// with its own permission bits less the umask.
unsigned ModeOfProgramMade(const Stub& stub) {
  unsigned mode = 0777;
  if (!stub.embedded) {
    std::error_code ec;
    const fs::perms perms = fs::status(stub.path, ec).permissions();
    mode = ec || perms == fs::perms::unknown ? platform::kModeForAnyone : static_cast<unsigned>(perms) & 0777u;
  }
  return mode & ~platform::FileCreationMask();
}

} // namespace

void RefuseOutputThatIsNoFile(const fs::path& output) {
  const char* kind = nullptr;
  switch (platform::LookAtPath(TextOf(output))) {
  case platform::PathEntry::Nothing:
  case platform::PathEntry::Regular:
    return;
  case platform::PathEntry::Folder:
    kind = "a folder";
    break;
  case platform::PathEntry::Link:
    kind = "a symbolic link";
    break;
  case platform::PathEntry::Special:
    kind = "a device, a pipe or a socket";
    break;
  }
  throw ToolError(TextOf(output) + ": is " + kind + ", not a regular file; create writes only regular files " +
                  "and leaves it as it is");
}

WriteSummary WriteArchive(const fs::path& output, const Stub& stub, const ArchiveContents& contents,
                          const std::vector<PlannedMember>& members, ProgressBar& progress,
                          const std::function<void(const PlannedMember&, std::size_t)>& added,
                          std::ostream* stream) {
  Preamble preamble;
  preamble.comment = contents.comment;
  preamble.launch_name = contents.launch_name;
  if (contents.password) preamble.password = MakePasswordRecord(*contents.password, kPasswordFlag);
  const std::vector<std::uint8_t> preamble_bytes = EncodePreamble(preamble); // size patched below

  // Read before any thread of the packer makes files: reading the umask may set it awhile.
  const unsigned mode = ModeOfProgramMade(stub);
  // Others may read the archive only once it is whole and in place, as its mode allows: the
  // temporary is its owner's alone from the start (to standard output, it stays so).
  TempOutput file(output, platform::kModeForOwnerOnly);
  file.Write(stub.bytes.data(), stub.bytes.size());
  file.Write(preamble_bytes.data(), preamble_bytes.size());

  std::span<const std::uint8_t> key;
  if (contents.password)
    key = {reinterpret_cast<const std::uint8_t*>(contents.password->data()), contents.password->size()};
  FileBlockSink sink(file, stub.bytes.size() + preamble_bytes.size(), output);
  BlockWriter blocks(sink, key);

  WriteSummary summary;
  ProgressState state;
  for (const PlannedMember& member : members)
    if (!member.input.folder) {
      ++state.files_total;
      state.total += member.input.size;
    }
  // Contents read so far, by whichever thread reads them.
  std::atomic<std::uint64_t> read{0};
  const auto show = [&] {
    state.done = read.load(std::memory_order_relaxed);
    progress.Update(state);
  };
  const int jobs = std::max(contents.jobs, 1);
  MemberPacker packer(members, CompressOptions{.level = contents.level, .extreme = contents.extreme}, jobs,
                      [&, jobs](std::size_t count) {
    read.fetch_add(count, std::memory_order_relaxed);
    if (jobs == 1) show(); // on the writer's own thread
  });

  std::string previous;
  std::vector<std::uint8_t> record;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const PlannedMember& member = members[i];
    record = EncodeMemberName(member.name, previous);
    if (record.empty()) throw ToolError(TextOf(member.input.source) + ": the name cannot be stored");
    previous = member.name;
    if (member.input.folder) {
      ++summary.folders;
      blocks.Put(record);
      added(member, 0);
      continue;
    }
    MemberToBlocks into(blocks, record, static_cast<std::int32_t>(member.input.size), contents.latest_time);
    packer.Take(i, into, show);
    ++summary.files;
    summary.plain_bytes += member.input.size;
    added(member, static_cast<std::size_t>(into.coded));
    ++state.files;
    state.plain_bytes = summary.plain_bytes;
    state.coded_bytes = static_cast<std::uint64_t>(blocks.PlainCount());
    show();
  }
  blocks.Finish();
  summary.total_size = sink.total();
  PatchTotalSize(file, stub.bytes.size(), summary.total_size);
  if (stream) {
    file.Close();
    progress.Finish();
    std::ifstream made(file.temp_path(), std::ios::binary);
    if (!made || !(*stream << made.rdbuf()) || !stream->flush())
      throw ToolError("-: cannot write to standard output");
    return summary; // the file made is removed with `file`
  }
  file.SetMode(mode);
  file.Close();
  RefuseOutputThatIsNoFile(output); // once more: what stands there may have changed meanwhile
  file.Commit();
  progress.Finish();
  return summary;
}

} // namespace vorrin
