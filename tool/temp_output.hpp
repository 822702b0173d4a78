// A file written under a temporary name beside its target and moved into place only when
// complete. Until then the target is untouched; a temporary that is not committed is
// removed, so a failure leaves nothing behind, nor does an interrupt or a termination
// request. Each temporary is made new under a name nothing else uses, so runs that write
// into the same folder at once never write into one file: whichever puts its file in
// place last wins, with a whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/tool_support.hpp"

namespace vorrin {

class TempOutput {
public:
  explicit TempOutput(const std::filesystem::path& target);
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  const std::filesystem::path& temp_path() const { return temp_; }
  // Each raises a ToolError that names the target when the system refuses the write.
  void Write(const void* data, std::size_t count);
  // Writes over bytes already written, at `offset` from the start.
  void WriteAt(std::uint64_t offset, const void* data, std::size_t count);
  // Writes what is held and closes; a ToolError when that fails.
  void Close();
  // Moves the closed file over the target.
  void Commit();

private:
  void Flush();
  [[noreturn]] void WriteFailed(int error) const;

  std::filesystem::path target_;
  std::filesystem::path temp_;
  platform::NewFile file_; // removed with this object unless committed
  std::vector<char> held_;
};

} // namespace vorrin
