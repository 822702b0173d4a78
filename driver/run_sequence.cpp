/*
 * Drives one expander run in a fixed order. The order is the banner, opening its own executable
 * and refusing a bare core program, then the size test and the comment. The launch name and
 * password record follow, read from the archive source, with the password prompt when the record
 * is enciphered, then extraction and launch. Each read step takes the source where the one before
 * left it, so the steps cannot be reordered. EndRun(0) is reached only after every step has
 * returned.
 */
#include "driver/run_sequence.hpp"

#include "driver/banner.hpp"
#include "driver/console.hpp"
#include "driver/core_program_size.hpp"
#include "driver/launch.hpp"
#include "driver/password_prompt.hpp"
#include "driver/pending_io_error.hpp"
#include "driver/preamble_dialogue.hpp"
#include "driver/run_state.hpp"
#include "driver/stops.hpp"
#include "extract/extract_members.hpp"
#include "platform/platform.hpp"

namespace vorrin {
namespace {

void ShowBanner() {
  console::Write("*** ");
  console::Write(kBannerName);
  console::Write(" ***  ");
  console::Write(kBannerAttribution);
  console::WriteLine();
}

// The own executable, read-only; only the first 259 characters of its path are used.
void OpenArchiveFile() {
  char path[261] = {};
  platform::OwnExecutablePath(path, sizeof path);
  // The terminator is forced here whatever the platform call wrote, so a longer path is cut at 259
  // characters and always ends.
  path[259] = '\0';
  Run().archive_file.OpenForReading(path);
  if (TakePendingIoError() != 0) ReadErrorStop();
}

void RefuseCoreProgram() {
  RunState& run = Run();
  // A signed core program is still a bare core program.
  const std::int32_t length = run.archive_file.Length();
  // The run goes on only when the file's length differs from the core program's by more than its
  // signature.
  if (length != CoreProgramSize() && !OnlySignatureFollowsInOwnFile(CoreProgramSize(), length)) return;
  console::Write("This is core program.");
  console::Write(console::kBell);
  console::WriteLine();
  run.archive_file.Close();
  EndRun(1);
}

} // namespace

void RunExpander() {
  RunState& run = Run();
  ShowBanner();
  OpenArchiveFile();
  RefuseCoreProgram();
  CheckTotalSize();
  ShowComment();
  run.launch_name = ReadRawString(run.source, run.faults);
  run.password_record = ReadPasswordRecord(run.source, run.faults);
  if (run.password_record.enciphered) AskPassword();
  ExtractMembers();
  LaunchAfterExtraction();
  EndRun(0);
}

} // namespace vorrin
