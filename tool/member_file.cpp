#include "tool/member_file.hpp"

#include <cerrno>
#include <cstring>

#include "platform/tool_support.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

bool StampsOf(const InputEntry& input, platform::FileStamps& stamps, int& error) {
  error = platform::ReadFileStamps(input.source.c_str(), stamps);
  return error == 0;
}

} // namespace

MemberFile::MemberFile(const InputEntry& input, std::function<void(std::size_t)> on_read)
    : input_(input), on_read_(std::move(on_read)), left_(input.size) {
  file_ = std::fopen(input.source.c_str(), "rb");
  if (file_ == nullptr) Fail("cannot open");
  // The first read comes before the times are taken: whatever it does to the last-access
  // time is done by then, and the rest of the reading changes nothing more.
  const int first = std::fgetc(file_);
  if (first == EOF) {
    if (std::ferror(file_)) Fail("read error");
    if (left_ > 0) Changed();
  } else {
    if (left_ == 0) Changed();
    std::ungetc(first, file_);
  }
  platform::FileStamps stamps;
  int error = 0;
  if (!StampsOf(input_, stamps, error)) Fail(std::string("cannot read its times: ") + std::strerror(error));
  times_ = {stamps.creation, stamps.last_access, stamps.last_write};
}

MemberFile::~MemberFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void MemberFile::Fail(const std::string& what) const { throw ToolError(input_.source.string() + ": " + what); }

void MemberFile::Changed() const { Fail("changed while being packed"); }

void MemberFile::Read(std::uint8_t* into, std::size_t count) {
  if (count > left_) Changed();
  const std::size_t got = count == 0 ? 0 : std::fread(into, 1, count, file_);
  if (got != count) {
    if (std::ferror(file_)) Fail("read error");
    Changed();
  }
  left_ -= count;
  if (on_read_ && count > 0) on_read_(count);
}

void MemberFile::Finish() {
  if (left_ > 0) Changed();
  if (std::fgetc(file_) != EOF) Changed();
  if (std::ferror(file_)) Fail("read error");
  platform::FileStamps stamps;
  int error = 0;
  if (!StampsOf(input_, stamps, error) || stamps.last_write != times_.last_write) Changed();
}

} // namespace vorrin
