// What the user asked for, one struct per command, filled in from the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encode/lz77_parser.hpp"
#include "tool/name_encoding.hpp"

namespace vorrin {

struct CommonOptions {
  bool quiet = false;   // nothing but errors
  bool verbose = false; // one line per member
  bool results_to_error = false; // standard output carries the data: results go to standard error
  std::string name_encoding; // empty: the default of the expander in front (DefaultCodePage)
};

// The name that stands for standard input or output in place of a file.
inline constexpr const char* kStandardStream = "-";

struct CreateOptions : CommonOptions {
  std::string output; // "-": standard output
  std::vector<std::string> inputs;
  std::string directory; // the inputs are taken from here, named relative to it; empty: here
  std::vector<std::string> excludes; // globs on the paths as given (path_pattern.hpp)
  std::string stub = "win32";
  std::optional<std::string> comment;
  std::optional<std::string> comment_file;
  std::optional<std::string> launch;
  bool ask_password = false;
  std::optional<std::string> password_file;
  int level = kDefaultLevel;
  bool extreme = false; // with the optimal levels only
  int jobs = 0; // 0: one per core
  bool force = false; // replace an existing file that is no self-extracting file
};

inline constexpr int kMostJobs = 256;

struct ReadOptions : CommonOptions {
  std::string archive; // as named, for messages; "-": standard input
  std::string source;  // the file to read it from, when not `archive` (standard input spooled)
  std::optional<std::int64_t> offset;
  std::optional<std::string> password_file;
  std::vector<std::string> members; // names or globs; none: every member
};

struct ListOptions : ReadOptions {
  bool json = false;
  bool long_rows = false; // every time, and whether it is a folder
  bool utc = false;       // times in UTC rather than local time
};

struct ExtractOptions : ReadOptions {
  std::string folder = ".";
  bool overwrite = false;
  bool skip_existing = false;
  bool to_stdout = false; // the contents of the files, one after another, to standard output
  bool flat = false;      // every file right in the folder, without the stored folders
};

int RunCreate(const CreateOptions& options);
int RunList(const ListOptions& options);
int RunTest(const ReadOptions& options);
int RunExtract(const ExtractOptions& options);

} // namespace vorrin
