// The run, step by step: the banner, the own executable opened, the core-program test, the
// length test and the preamble, the password, the members, the launch, and exit code 0.
// Each step returns only when it succeeded: a failure ends the process where it is found,
// so the sequence has no failure branches.
#include "expander/run.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include "container/certificate_table.hpp"
#include "container/length_record.hpp"
#include "container/preamble.hpp"
#include "container/safe_name.hpp"
#include "expander/dialogue.hpp"
#include "expander/extraction.hpp"
#include "expander/read_ahead.hpp"
#include "platform/platform.hpp"

// The length record, filled in after linking by cmake/stamp_core_size.py. Constant, so it
// stays with the program's read-only data. Defined outside any namespace: a namespace
// would hold a declaration of it in the debugging information, with a second copy of
// its bytes.
extern "C" constinit const vorrin::LengthRecordBytes kVorrinCoreLength = vorrin::UnstampedLengthRecord();

namespace vorrin {
namespace {

// The exact length of this program's executable without an archive; the archive starts here.
std::int32_t CoreProgramSize() {
  // Read through volatile, so the compiler cannot fold the placeholder zeros. The tag's
  // size is taken as a constant, so that the record stays the only copy of the tag in the
  // program, unoptimised builds included.
  const volatile unsigned char* record = kVorrinCoreLength.bytes;
  constexpr std::size_t kTagSize = kLengthRecordTag.size();
  std::uint32_t value = 0;
  for (std::size_t i = kLengthRecordSize; i > kTagSize; --i) value = (value << 8) | record[i - 1];
  return static_cast<std::int32_t>(value);
}

// The ways out that cannot be handed the run's console, the runtime-error report and the
// end of the process itself, write its pending output through this. Set once at start.
Console* console_at_exit = nullptr;

void WriteOutConsole() {
  if (console_at_exit != nullptr) console_at_exit->WriteOutPending();
}

// The own executable, read-only, by the path the system gives whole: never another file.
void OpenArchiveFile(RunState& run) {
  if (!run.Check(run.archive_file.OpenOwnExecutable())) ReadErrorStop(run);
}

// The own executable, read anywhere for a look at its header. A failure here is only a
// file that is not signed: nothing is left for the next check to take up.
class OwnFileReader final : public PositionedReader {
public:
  explicit OwnFileReader(File& file) : file_(file) {}
  bool ReadAt(std::int32_t position, std::uint8_t* buffer, std::uint32_t count) override {
    std::uint32_t got = 0;
    return file_.SeekTo(position) && file_.ReadUpTo(buffer, count, got) && got == count;
  }

private:
  File& file_;
};

// True when the own executable, `length` bytes long, holds nothing after its first
// `content_end` bytes but the signature its header names (container/certificate_table.hpp).
// Moves the file's position.
bool OnlySignatureFollowsInOwnFile(RunState& run, std::int32_t content_end, std::int32_t length) {
  OwnFileReader reader(run.archive_file);
  return OnlySignatureFollows(reader, content_end, length);
}

// The file's length. A bare core program carries no archive and is refused at once, signed
// or not. Any other length must be the total stored at the archive's start, or exceed it
// by exactly the file's signature: a file cut short or extended otherwise is refused after
// a wait for Enter.
void CheckLength(RunState& run) {
  const std::int32_t core_program_size = CoreProgramSize();
  const std::int32_t core_length = run.ArchiveLength();
  if (core_length == core_program_size || OnlySignatureFollowsInOwnFile(run, core_program_size, core_length)) {
    run.console.WriteAlert("This is core program.");
    run.archive_file.Close();
    EndRun(1);
  }
  if (!run.Check(run.archive_file.SeekTo(core_program_size))) ReadErrorStop(run);
  const std::int32_t stored_total_size = ReadStoredTotalSize(run.source, run.faults);
  const std::int32_t length = run.ArchiveLength();
  if (length == stored_total_size) return;
  if (length > stored_total_size && OnlySignatureFollowsInOwnFile(run, stored_total_size, length)) {
    // A signed file: the archive ends where the signature (with its padding) begins.
    const std::int32_t archive_start = core_program_size + 4;
    if (!run.Check(run.archive_file.SeekTo(archive_start))) ReadErrorStop(run);
    run.source.EndAfter(stored_total_size - archive_start);
    return;
  }
  ShowLengthRefusal(run.console, length < stored_total_size);
  run.archive_file.Close();
  EndRun(1);
}

// Hands the archive's launch name to the system shell. The name is held to the rules of a
// member's: one that could lead outside the current folder, by its text or through a link
// on its way or at its own name, is not started. Its folders stay held while it starts. On
// POSIX only a file member of the archive is started: the run's own file, or the one the
// user kept (platform::ShellOpen). A failure is one console line and leaves the exit code
// at 0.
void Launch(RunState& run, const ByteString& launch_name) {
  if (launch_name.empty()) return;
  const bool member = !platform::kLaunchOnlyMembers || run.launch_file != RunState::LaunchFile::NotAMember;
  if (member && IsSafeMemberName(launch_name) &&
      run.folders.Hold(FolderPart(launch_name), false) == HeldFolders::Reach::Folder) {
    const platform::Place place = run.folders.PlaceOf(launch_name.c_str());
    const platform::LaunchOrigin origin =
        platform::kLaunchOnlyMembers && run.launch_file == RunState::LaunchFile::Kept ? platform::LaunchOrigin::Kept
                                                                                     : platform::LaunchOrigin::Written;
    if (platform::LookUp(place) != platform::EntryKind::Link && platform::ShellOpen(place, origin) > 32) return;
  }
  run.console.WriteAlert("Couldn't run ", launch_name);
}

[[noreturn]] void RunExpander() {
  // Made at run time rather than as a static object: its buffers would otherwise be stored
  // in the program file as initialised data.
  RunState& run = *new RunState;
  console_at_exit = &run.console;

  ShowBanner(run.console);
  OpenArchiveFile(run);
  CheckLength(run);
  ShowComment(run.console, ReadRawString(run.source, run.faults));
  const ByteString launch_name = ReadRawString(run.source, run.faults);
  if constexpr (platform::kLaunchOnlyMembers) run.launch_name = &launch_name;
  const PasswordRecord password_record = ReadPasswordRecord(run.source, run.faults);
  if (password_record.enciphered) {
    // Three wrong lines end the run: no message, no wait.
    if (!AskPassword(run.console, password_record.check_word, run.password)) EndRun(1);
    run.stream.SetKey(
        std::span(reinterpret_cast<const std::uint8_t*>(run.password.c_str()), run.password.size()));
  }
  ExtractMembers(run);
  Launch(run, launch_name);
  EndRun(0);
}

[[noreturn]] void StopWith(RunState& run, const char* message) {
  run.console.Write(message);
  run.console.WriteLine();
  FatalStop(run);
}

} // namespace

namespace {
// The log of the thread reading ahead, while one reads the records.
ReadAhead* LogOf(RunState& run) {
  if constexpr (platform::kNoSizeLimit) return run.read_ahead;
  return nullptr;
}
} // namespace

bool RunState::Check(bool succeeded) {
  const bool console_failed = console.TakeFailure();
  const bool archive_test_failed_before = std::exchange(archive_test_failed, false);
  return succeeded && !console_failed && !archive_test_failed_before;
}

std::int32_t RunState::ArchiveLength() {
  const std::optional<std::int32_t> length = archive_file.Length();
  if (!length) archive_test_failed = true;
  return length.value_or(-1);
}

bool ArchiveFileSource::Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) {
  if (limited_ && count > static_cast<std::uint32_t>(left_)) count = static_cast<std::uint32_t>(left_);
  if constexpr (!platform::kSaveCallsOverSize) {
    if (!run_.Check(run_.archive_file.ReadUpTo(buffer, count, got))) return false;
    if (limited_) left_ -= static_cast<std::int32_t>(got);
    return true;
  }
  std::uint32_t done = 0;
  bool read = true;
  while (done < count) {
    if (next_ == count_) {
      next_ = count_ = 0;
      if (!run_.archive_file.ReadUpTo(piece_, kReadAhead, count_)) {
        read = false;
        break;
      }
      if (count_ == 0) break; // the end of the file
    }
    const std::uint32_t n = std::min(count - done, count_ - next_);
    std::memcpy(buffer + done, piece_ + next_, n);
    next_ += n;
    done += n;
  }
  if (ReadAhead* const log = LogOf(run_)) {
    log->LogRead(read); // checked when the run comes to it
    if (!read) return false;
  } else if (!run_.Check(read)) {
    return false;
  }
  got = done;
  if (limited_) left_ -= static_cast<std::int32_t>(done);
  return true;
}

// An end that cannot be told counts as the end. Bytes read ahead and not yet handed out
// are before it.
bool ArchiveFileSource::AtEnd() {
  if (limited_) return left_ <= 0;
  if constexpr (platform::kSaveCallsOverSize)
    if (next_ < count_) return false;
  const std::optional<bool> at_end = run_.archive_file.AtEnd();
  if (!at_end) {
    if (ReadAhead* const log = LogOf(run_))
      log->LogArchiveTestFailed();
    else
      run_.archive_test_failed = true;
  }
  return at_end.value_or(true);
}

void ExpanderFaults::Raise(const FaultReport& report) {
  if (ReadAhead* const log = LogOf(run_)) log->LogFault(report);
  Stop(report);
}

void ExpanderFaults::Stop(const FaultReport& report) {
  switch (report.fault) {
  case Fault::DamagedBlock:
  case Fault::BadMatch:
    BrokenFileStop(run_);
  case Fault::WriteFailed:
    WriteErrorStop(run_);
  case Fault::ReadFailed:
  case Fault::ReadPastEnd:
    break;
  }
  ReadErrorStop(run_);
}

void EndRun(int exit_code) { platform::EndProcess(exit_code); }

void FatalStop(RunState& run) {
  // A thread reading ahead may still be reading the archive: the end of the process closes
  // it then.
  if (LogOf(run) == nullptr) run.archive_file.Close();
  // Only an output file that was still open and closed cleanly now is deleted: never one
  // that was not made in this run, nor one whose own close failed.
  if (run.output_file.Close()) run.output_file.Delete();
  run.console.WriteAlert("Press Enter key.");
  run.console.SkipLine();
  EndRun(2);
}

void ReadErrorStop(RunState& run) { StopWith(run, "File read error."); }
void WriteErrorStop(RunState& run) { StopWith(run, "File write error."); }
void BrokenFileStop(RunState& run) { StopWith(run, "This file is broken."); }

} // namespace vorrin

int main() {
  platform::StartUp(&vorrin::WriteOutConsole);
  vorrin::RunExpander();
}
