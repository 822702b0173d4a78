// A file the expander reads or writes: its own executable, or the file of the member being
// written. Every operation returns whether it succeeded, for the caller to check right
// there. Operations other than open, create and delete fail without doing anything when
// the file is not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "container/byte_string.hpp"
#include "platform/platform.hpp"

namespace vorrin {

class File {
public:
  // The program's own executable, read-only.
  bool OpenOwnExecutable();
  // Makes a new file where nothing stands yet, never over an existing one, so that two
  // processes can never both take one name. Until Keep or Delete, the new file is removed
  // if a signal ends the process.
  // It is made in the open `folder`, which must stay open until Keep or Delete; its name
  // there starts `leaf` bytes into `path`.
  enum class Creation { Made, NameTaken, Failed };
  Creation CreateNew(platform::Handle folder, std::string_view path, std::size_t leaf);
  bool IsOpen() const { return handle_ != platform::kNoHandle; }
  platform::Handle handle() const { return handle_; }
  const ByteString& path() const { return path_; }
  platform::Place place() const { return platform::Place{folder_, path_.c_str(), path_.c_str() + leaf_}; }

  bool SeekTo(std::int32_t position);
  // Up to `count` bytes; `got` is what arrived, 0 at the end of the file. On failure `got`
  // is left as it was.
  bool ReadUpTo(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& got);
  // All `count` bytes, or a failure.
  bool WriteExact(const std::uint8_t* buffer, std::uint32_t count);
  // The low 32 bits of the size, signed; nothing when the system cannot tell.
  std::optional<std::int32_t> Length();
  // Whether the position is at or past the end; nothing when the system cannot tell.
  std::optional<bool> AtEnd();
  // The file counts as not open afterwards, even when the close fails.
  bool Close();
  bool Delete();
  // The file made by CreateNew stays when a signal ends the process.
  void Keep();

private:
  // A path the system cannot take whole is refused, never cut short to another name.
  bool TakePath(std::string_view path);

  platform::Handle handle_ = platform::kNoHandle;
  platform::Handle folder_ = platform::kCurrentFolder;
  ByteString path_;
  std::size_t leaf_ = 0;
};

} // namespace vorrin
