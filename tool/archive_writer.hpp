// Writes a self-extracting file: the expander program, the preamble, then every member
// record through the block layer, exactly as the expander reads them. The file is written
// beside its target and put in place only when complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "tool/member_plan.hpp"
#include "tool/progress_bar.hpp"
#include "tool/stub.hpp"

namespace vorrin {

// Any non-zero value marks a protected archive; a fixed one keeps the output reproducible.
inline constexpr std::uint8_t kPasswordFlag = 0x5A;

struct ArchiveContents {
  std::string comment;     // code page bytes, no zero byte
  std::string launch_name; // a member's stored name, or empty
  std::optional<std::string> password;
  // No stored time is later than this (SOURCE_DATE_EPOCH), so that builds are reproducible.
  std::optional<std::uint64_t> latest_time;
  int level = 0;
  bool extreme = false; // with the optimal levels: the smallest, slowest parse
  int jobs = 1; // threads that code members
};

struct WriteSummary {
  std::uint64_t files = 0;
  std::uint64_t folders = 0;
  std::uint64_t plain_bytes = 0; // contents of all files
  std::uint64_t total_size = 0;  // the whole output file
};

// A ToolError unless `output` names a regular file or nothing: create replaces nothing else
// (a device such as /dev/null, a pipe, a link or a folder stays as it is).
void RefuseOutputThatIsNoFile(const std::filesystem::path& output);

// `added` hears of each member once it is in the archive, with its coded size. With a
// `stream`, the whole file is written there once complete instead of being put in place at
// `output`, beside which it is made and then removed.
WriteSummary WriteArchive(const std::filesystem::path& output, const Stub& stub,
                          const ArchiveContents& contents, const std::vector<PlannedMember>& members,
                          ProgressBar& progress,
                          const std::function<void(const PlannedMember&, std::size_t coded)>& added,
                          std::ostream* stream = nullptr);

} // namespace vorrin
