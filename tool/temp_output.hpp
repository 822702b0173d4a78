// A file written under a temporary name beside its target and moved into place only when
// complete. Until then the target is untouched; a temporary that is not committed is
// removed, so a failure leaves nothing behind, nor does an interrupt or a termination
// request. Each temporary is made new under a name nothing else uses, so runs that write
// into the same folder at once never write into one file: whichever puts its file in
// place last wins, with a whole file.
//
// Where nothing stands at the target yet, the file can instead be made right under its own
// name, made new there as a temporary is, so it never takes the place of anything: no
// temporary to name and nothing to move. Until it is complete it is removed as a temporary
// would be, on a failure, an interrupt or a termination request, so every file left under
// a target's name is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/tool_support.hpp"

namespace vorrin {

class TempOutput {
public:
  // `mode`: the temporary's permission bits from the moment it exists, less the umask
  // (platform::NewFile::Create); kModeForOwnerOnly for what others are not to read before
  // it is in place.
  explicit TempOutput(const std::filesystem::path& target, unsigned mode = platform::kModeForAnyone);
  // `absolute` is the target's absolute form, which the clean-up on a signal needs.
  TempOutput(const std::filesystem::path& target, const std::filesystem::path& absolute);
  // The file made at the target itself; nothing when anything stands there already (a
  // link included), or when it cannot be made there.
  static std::unique_ptr<TempOutput> AtTarget(const std::filesystem::path& target,
                                              const std::filesystem::path& absolute);
  // The same in the folder that `folder` has reached, by `name` there, never through a link:
  // the temporary made beside it in that folder and moved there by name, or the file made
  // at the name itself. `target` is its path as messages show it.
  TempOutput(const platform::FolderWalk& folder, const std::string& name, const std::filesystem::path& target);
  static std::unique_ptr<TempOutput> AtTargetIn(const platform::FolderWalk& folder, const std::string& name,
                                                const std::filesystem::path& target);
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  const std::filesystem::path& temp_path() const { return temp_; }
  // Each raises a ToolError that names the target when the system refuses the write.
  void Write(const void* data, std::size_t count);
  // Writes over bytes already written, at `offset` from the start.
  void WriteAt(std::uint64_t offset, const void* data, std::size_t count);
  // Gives the file exactly these permission bits (POSIX), while it is still open: the
  // mode it is to have in place, given just before it is put there.
  void SetMode(unsigned mode);
  // Writes what is held and closes; a ToolError when that fails.
  void Close();
  // As Close, giving the file these times (NewFile::WriteStamps) before it is closed: 0, or
  // the error number of setting them, told only once the file is written and closed.
  int CloseWithStamps(const platform::FileStamps& stamps);
  // Moves the closed file over the target; one made at the target stays where it is.
  void Commit();

private:
  TempOutput(const std::filesystem::path& target, bool at_target);
  void MakeBeside(const std::filesystem::path& absolute, unsigned mode = platform::kModeForAnyone);
  void Flush();
  [[noreturn]] void WriteFailed(int error) const;

  std::filesystem::path target_;
  std::filesystem::path temp_;
  platform::NewFile file_; // removed with this object unless committed
  std::vector<char> held_;
  bool at_target_ = false;
  std::string name_in_folder_; // made by name in a folder held open: the name to move it to
};

} // namespace vorrin
