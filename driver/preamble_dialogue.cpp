/*
 * Runs the preamble checks against the expander's own executable, through the run state's one
 * archive_file. CheckTotalSize reads the stored total size just after the core program and
 * compares it with the file's length. It then either refuses, or for a signed file limits the
 * archive source so that reading stops before the signature. The signature test reads the file at
 * other positions, so the position is put back afterwards for the sequential reads that follow,
 * ShowComment's among them.
 */
#include "driver/preamble_dialogue.hpp"

#include "container/certificate_table.hpp"
#include "driver/console.hpp"
#include "driver/core_program_size.hpp"
#include "driver/pending_io_error.hpp"
#include "driver/run_state.hpp"
#include "driver/stops.hpp"
#include "platform/platform.hpp"

namespace vorrin {
namespace {

// The own executable, read anywhere for a look at its header.
class OwnFileReader final : public PositionedReader {
public:
  bool ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) override {
    DriverFile& file = Run().archive_file;
    file.SeekTo(position);
    std::uint32_t got = 0;
    // The first take checks and clears the seek's error; the second clears the read's, so neither
    // stays pending. A short read also answers false.
    if (TakePendingIoError() != 0 || !file.ReadUpTo(buffer, count, got)) {
      TakePendingIoError();
      return false;
    }
    return got == count;
  }
};

// Waits for a line from the user, then closes the file and ends the run with exit code 1; any
// error from the close is dropped.
[[noreturn]] void RefuseLength(const char* message) {
  console::Write(message);
  console::Write(console::kBell);
  console::WriteLine();
  console::SkipLine();
  Run().archive_file.Close();
  TakePendingIoError();
  EndRun(1);
}

} // namespace

bool OnlySignatureFollowsInOwnFile(std::int32_t content_end, std::int32_t length) {
  OwnFileReader reader;
  const bool signature = OnlySignatureFollows(reader, content_end, length);
  // CoreProgramSize() + 4 is just past the stored total size, where the preamble reading goes on.
  Run().archive_file.SeekTo(CoreProgramSize() + 4);
  if (TakePendingIoError() != 0) ReadErrorStop();
  return signature;
}

void CheckTotalSize() {
  RunState& run = Run();
  run.archive_file.SeekTo(CoreProgramSize());
  if (TakePendingIoError() != 0) ReadErrorStop();
  run.stored_total_size = ReadStoredTotalSize(run.source, run.faults);
  const std::int32_t length = run.archive_file.Length();
  if (length < run.stored_total_size)
    RefuseLength("This file is smaller than original file.  Cannot expand.  Press ENTER key.");
  if (length > run.stored_total_size && !OnlySignatureFollowsInOwnFile(run.stored_total_size, length))
    RefuseLength("This file is larger than original file.  This file might be infected with "
                 "virus.  Cannot expand.  Press ENTER key.");
  // A signed file: the archive ends where the signature (with its padding) begins.
  if (length > run.stored_total_size) run.source.EndAfter(run.stored_total_size - (CoreProgramSize() + 4));
}

void ShowComment() {
  RunState& run = Run();
  const std::string comment = ReadRawString(run.source, run.faults);
  if (comment.empty()) return;
  if (console::EscapesArchiveText()) {
    console::WriteArchiveText(comment, LineEnds::Keep);
    console::WriteLine();
    return;
  }
  // One character at a time, so a double-byte character is never split.
  const char* at = comment.c_str();
  // NextChar steps past one whole character of one or more bytes, and each character is flushed at
  // once.
  while (*at != '\0') {
    const char* next = platform::NextChar(at);
    console::Write(std::string_view(at, static_cast<std::size_t>(next - at)));
    console::Flush();
    at = next;
  }
  console::WriteLine();
}

} // namespace vorrin
