// What the extraction writes: the folders along a member's path, and a file member's file.
// Over an existing file, the contents go to a temporary file beside the target, which
// replaces the target only once it is complete and carries its times; any failure leaves
// the existing file untouched. Where nothing stands, the file is made new under its own
// name; a failure deletes it, which leaves the name as free as it was.
// Everything is done in the member's folder held open (expander/held_folders.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "container/byte_sink.hpp"
#include "container/byte_string.hpp"
#include "container/member_record.hpp"
#include "expander/run.hpp"

namespace vorrin {

// Whether anything stands at `name`, looked up in its folder held open by the last look
// at its folders (RefuseUnsafeName): never when a folder of its path is missing or not a
// folder.
bool NameStands(RunState& run, const ByteString& name);

// Makes every folder of `folder_path` (empty, or ending with a separator) exist, and holds
// them open. A folder that can be neither found nor made (a link found there now
// included) ends the run with exit code 2.
void MakeFolders(RunState& run, std::string_view folder_path);

// A name no file can carry whole (empty, or longer than the system takes) ends the run
// with a write error. Called before any folder is made for the member: such a name is
// never cut to another one, and nothing at all is made for it.
void RefuseUnwritableName(RunState& run, std::string_view name);

// Creates the file the member is written to, in its folder held open by MakeFolders: the
// target itself where nothing stands (in the native build), else a temporary beside it.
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
