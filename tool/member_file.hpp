// A file's contents on their way into a member, read a piece at a time as the coder asks
// for them. The times stored for the member are taken once reading has begun, so that the
// reading itself cannot change the last-access time that is stored, and packing the same
// files again gives the same bytes. A file that is no longer as the walk found it (its
// size, its last-write time), or that grows, shrinks or is written to while it is read,
// fails the member with "changed while being packed".
//
// The file is looked at through its open descriptor only: once after its first piece is
// read, for the times, and once more at the end for a file read in several pieces. A file
// of one piece is read whole at once and looked at once.
#pragma once

#include <functional>
#include <vector>

#include "container/member_record.hpp"
#include "encode/input_window.hpp"
#include "platform/tool_support.hpp"
#include "tool/input_tree.hpp"

namespace vorrin {

class MemberFile final : public ByteSource {
public:
  // The first piece read at once: a file no longer than this is read whole.
  static constexpr std::size_t kFirstPiece = std::size_t{64} << 10;

  // Opens the file and reads its first piece; a ToolError when it cannot. `on_read` hears
  // of every piece handed on, with its size.
  MemberFile(const InputEntry& input, std::function<void(std::size_t)> on_read = {});
  MemberFile(const MemberFile&) = delete;
  MemberFile& operator=(const MemberFile&) = delete;

  const FileTimes& times() const { return times_; }

  // The next `count` bytes; a ToolError when the file ends before them or cannot be read.
  void Read(std::uint8_t* into, std::size_t count) override;

  // Once all the bytes the walk found are read: a ToolError when the file goes on beyond
  // them or was written to since the walk.
  void Finish();

private:
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void Changed() const;
  // Reads `count` bytes or up to the end: how many.
  std::size_t ReadUpTo(std::uint8_t* into, std::size_t count);
  // The file as it is now: a ToolError unless it is still as the walk found it.
  platform::FileFacts Check() const;

  const InputEntry& input_;
  std::function<void(std::size_t)> on_read_;
  platform::InputFile file_;
  FileTimes times_;
  std::vector<std::uint8_t> first_; // the first piece, handed on from `taken_`
  std::size_t taken_ = 0;
  std::uint64_t left_;     // bytes still to hand on
  bool at_end_ = false;    // the whole file is read, its end seen, and checked after
};

} // namespace vorrin
