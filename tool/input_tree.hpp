// The files and folders named on the command line, walked in a fixed order: each folder
// before its contents, the contents sorted by name bytes, so the same inputs always give
// the same archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorrin {

struct InputEntry {
  std::filesystem::path source;        // where its contents are read from
  std::vector<std::string> components; // its member name, in the system's character set
  bool folder = false;
  // Files only, as the walk found them with its one look at each: reading checks that
  // the file is still so.
  std::uintmax_t size = 0;
  std::uint64_t last_write = 0; // a Windows file time
};

// What is not packed although named: files and folders whose path, as given and walked
// with '/' between components, matches one of `excludes` (PathExcluded), and the output
// file, never packed into itself.
struct InputFilter {
  std::vector<std::string> excludes;
  std::filesystem::path output;
};

// Names as given, made relative the way common archivers do: no root, no leading "." or
// ".." components. Raises a ToolError for an input that does not exist. `warn` hears of
// what is left out (sockets, devices, links to folders inside a tree, the output file).
// With a `base` folder, each input is looked for there, its name still as given.
std::vector<InputEntry> CollectInputs(const std::vector<std::string>& inputs, const InputFilter& filter,
                                      const std::function<void(const std::string&)>& warn,
                                      const std::filesystem::path& base = {});

// The member-name components of a path as given: "./a/../b/c" gives {"b", "c"}.
std::vector<std::string> RelativeComponents(const std::string& given);

} // namespace vorrin
