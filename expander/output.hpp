// What the extraction writes: the folders along a member's path, and a file member's file.
// Over an existing file, the contents go to a temporary file beside the target, which
// replaces the target only once it is complete and carries its times; any failure leaves
// the existing file untouched. Where nothing stands, the file is made new under its own
// name; a failure deletes it, which leaves the name as free as it was.
// Names are stepped one character at a time, so a double-byte character's second byte is
// never taken for a separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "container/byte_sink.hpp"
#include "container/byte_string.hpp"
#include "container/member_record.hpp"
#include "expander/run.hpp"

namespace vorrin {

// Both '\\' and '/' separate the folders of a name, as they do for the system and for the
// name check: every check and every write splits a name the same way.
bool IsSeparator(char c);

// The name up to and including its last separator; empty when it has none.
// `name` lies in a string that goes on with at least a zero byte after it.
std::string_view FolderPart(std::string_view name);

// Whether a folder on the way to `name` is a link (a symbolic link, a junction or another
// reparse point), which could lead the member's file out of the current folder.
bool PassesThroughLink(std::string_view name);

// Makes every prefix of `folder_path` (empty, or ending with a separator) exist as a folder.
// A prefix that can be neither found as a folder nor made ends the run with exit code 2.
// The same path twice in a row is looked up once: nothing this run does takes a folder away.
void MakeFolders(Console& console, std::string_view folder_path);

// A name no file can carry whole (empty, or longer than the system takes) ends the run
// with a write error. Called before any folder is made for the member: such a name is
// never cut to another one, and nothing at all is made for it.
void RefuseUnwritableName(RunState& run, std::string_view name);

// Creates the file the member is written to: the target itself where nothing stands (in
// the native build), else a temporary beside it.
void OpenOutputFile(RunState& run, const ByteString& name);

// Where the decoder puts a written member's bytes: the output file. A failed or short
// write ends the run.
class OutputFileSink final : public ByteSink {
public:
  explicit OutputFileSink(RunState& run) : run_(run) {}
  void Write(const std::uint8_t* data, std::size_t count) override;

private:
  RunState& run_;
};

// Once every byte is written: sets the times, closes, puts a temporary in place and writes
// "end.".
void FinishOutputFile(RunState& run, const ByteString& name, const FileTimes& times);

} // namespace vorrin
