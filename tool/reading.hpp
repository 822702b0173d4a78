// What list, test and extract share: the code page of names, and the password of a
// protected archive.
#pragma once

#include "tool/archive_reader.hpp"
#include "tool/command_options.hpp"

namespace vorrin {

// The code page of --name-encoding, else the default of the program in front of the
// archive; the member names that look as if the archive were in another code page are
// warned about as they are read.
NameEncoding ReadingNameEncoding(const ReadOptions& options);

// From --password-file, else asked on a terminal; a ToolError when neither can be had.
// Nothing is asked for an archive without a password.
void SettlePassword(ArchiveReader& reader, const ReadOptions& options);

} // namespace vorrin
