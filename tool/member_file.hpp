// A file's contents on their way into a member, read a piece at a time as the coder asks
// for them. The times stored for the member are taken once reading has begun, so that the
// reading itself cannot change the last-access time that is stored, and packing the same
// files again gives the same bytes. A file that grows, shrinks or is written to while it
// is read fails the member with "changed while being packed".
#pragma once

#include <cstdio>
#include <functional>

#include "container/member_record.hpp"
#include "encode/input_window.hpp"
#include "tool/input_tree.hpp"

namespace vorrin {

class MemberFile final : public ByteSource {
public:
  // Opens the file and starts reading it; a ToolError when it cannot. `on_read` hears of
  // every piece read, with its size.
  MemberFile(const InputEntry& input, std::function<void(std::size_t)> on_read = {});
  ~MemberFile();
  MemberFile(const MemberFile&) = delete;
  MemberFile& operator=(const MemberFile&) = delete;

  const FileTimes& times() const { return times_; }

  // The next `count` bytes; a ToolError when the file ends before them or cannot be read.
  void Read(std::uint8_t* into, std::size_t count) override;

  // Once all the bytes the walk found are read: a ToolError when the file goes on beyond
  // them or was written to since it was opened.
  void Finish();

private:
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void Changed() const;

  const InputEntry& input_;
  std::function<void(std::size_t)> on_read_;
  std::FILE* file_ = nullptr;
  FileTimes times_;
  std::uint64_t left_; // bytes still to read
};

} // namespace vorrin
