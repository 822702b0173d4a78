// The run of the expander from start to exit: the one state of a run, made at start and
// alive until the process ends, and the ways a run stops. The parts of the run are handed
// what they touch: the whole state, or only its console.
#pragma once

#include <cstdint>

#include "container/archive_source.hpp"
#include "container/block_stream.hpp"
#include "container/byte_string.hpp"
#include "container/fault.hpp"
#include "expander/console.hpp"
#include "expander/file.hpp"
#include "expander/held_folders.hpp"

namespace vorrin {

struct RunState;
class ReadAhead;

// The archive's bytes as the format code reads them: straight on from the preamble, out of
// the expander's own executable. The file is read ahead in large pieces, which costs far
// fewer system calls than a read per block; each read asked for is still checked on its own.
class ArchiveFileSource final : public ArchiveSource {
public:
  explicit ArchiveFileSource(RunState& run) : run_(run) {}
  bool Read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got) override;
  bool AtEnd() override;
  // The archive ends `count` bytes after the read position, before the file does: a
  // signature follows it. The position has just been set: what was read ahead goes.
  void EndAfter(std::int32_t count) {
    limited_ = true;
    left_ = count > 0 ? count : 0;
    next_ = count_ = 0;
  }

private:
  static constexpr std::uint32_t kReadAhead = 65536;

  RunState& run_;
  std::uint32_t next_ = 0;  // the first byte of the piece not yet handed out
  std::uint32_t count_ = 0; // bytes of the piece
  std::uint8_t piece_[kReadAhead];
  bool limited_ = false;
  std::int32_t left_ = 0;
};

// Turns what stops the format code into the expander's messages and exit codes.
class ExpanderFaults final : public FaultSink {
public:
  explicit ExpanderFaults(RunState& run) : run_(run) {}
  [[noreturn]] void Raise(const FaultReport& report) override;
  // The fault's message and exit code, now.
  [[noreturn]] void Stop(const FaultReport& report);

private:
  RunState& run_;
};

struct RunState {
  Console console;
  File archive_file; // the expander's own executable, read-only
  File output_file;  // the file of the member being written, while it is written
  HeldFolders folders; // the folders on the way to the member being handled
  ByteString password; // the accepted line: the key the block stream deciphers with
  ArchiveFileSource source{*this};
  ExpanderFaults faults{*this};
  BlockStream stream{source, faults};
  // The archive's launch name (empty for none), and what the run did with the file member
  // of that name, if any: the launch on POSIX starts only a file the run wrote, or one the
  // user kept.
  const ByteString* launch_name = nullptr;
  enum class LaunchFile { NotAMember, Written, Kept };
  LaunchFile launch_file = LaunchFile::NotAMember;
  // Set when the archive's length or end cannot be told. Like a console failure, that is
  // not checked where it happens: the length counts as -1, the end as reached.
  bool archive_test_failed = false;
  // Set while the records are read on a second thread (native build only): the archive
  // source and the fault sink, called there, log what they do for this thread to replay.
  ReadAhead* read_ahead = nullptr;

  // The check after a file operation: true when `succeeded` and nothing failed unchecked
  // since the last check (the console, the archive's length or end), which it takes up.
  bool Check(bool succeeded);
  // The archive file's length, -1 when it cannot be told.
  std::int32_t ArchiveLength();
};

// Ends the process; pending console output is written out first.
[[noreturn]] void EndRun(int exit_code);
// Closes the archive (unless a thread reading ahead may still read it), closes and deletes
// an output file still open, waits for Enter, exit 2.
[[noreturn]] void FatalStop(RunState& run);
// "File read error." as a line, then FatalStop.
[[noreturn]] void ReadErrorStop(RunState& run);
// "File write error." as a line, then FatalStop.
[[noreturn]] void WriteErrorStop(RunState& run);
// "This file is broken." as a line, then FatalStop.
[[noreturn]] void BrokenFileStop(RunState& run);

} // namespace vorrin
