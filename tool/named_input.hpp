// A file the user names as an input of its own (the expander program, the comment, the
// password): any failure to read it, a folder given for it included, is an error that
// names it.
#pragma once

#include <cstdint>
#include <string>

namespace vorrin {

// The whole file. `what` says what it is for ("comment file"). A regular file of more
// than `most` bytes is refused before it is read, with `too_large` as the reason; a file
// of another kind (a pipe) stops being read there.
std::string ReadNamedFile(const std::string& path, const std::string& what, std::uint64_t most,
                          const std::string& too_large);

// The file up to its first line feed, which is left out; the whole file when it holds none.
std::string ReadFirstLine(const std::string& path, const std::string& what);

} // namespace vorrin
