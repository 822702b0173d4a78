#include "tool/member_file.hpp"

#include <algorithm>
#include <cstring>

#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace vorrin {

MemberFile::MemberFile(const InputEntry& input, std::function<void(std::size_t)> on_read)
    : input_(input), on_read_(std::move(on_read)), left_(input.size) {
  if (file_.Open(TextOf(input.source).c_str()) != 0) Fail("cannot open");
  // One byte beyond what the walk found tells a file that grew; a file of one piece is
  // then read to its end here, before its one look.
  first_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left_ + 1, kFirstPiece)));
  const std::size_t got = ReadUpTo(first_.data(), first_.size());
  if (got > left_) Changed();
  if (got < first_.size()) {
    if (got < left_) Changed();
    at_end_ = true;
  }
  first_.resize(got);
  // The first read comes before the times are taken: whatever it does to the last-access
  // time is done by then, and the rest of the reading changes nothing more.
  const platform::FileFacts facts = Check();
  times_ = {facts.stamps.creation, facts.stamps.last_access, facts.stamps.last_write};
}

void MemberFile::Fail(const std::string& what) const { throw ToolError(TextOf(input_.source) + ": " + what); }

void MemberFile::Changed() const { Fail("changed while being packed"); }

std::size_t MemberFile::ReadUpTo(std::uint8_t* into, std::size_t count) {
  std::size_t got = 0;
  if (const int error = file_.Read(into, count, got); error != 0)
    Fail(std::string("read error: ") + std::strerror(error));
  return got;
}

platform::FileFacts MemberFile::Check() const {
  platform::FileFacts facts;
  if (const int error = file_.Facts(facts); error != 0)
    Fail(std::string("cannot read its times: ") + std::strerror(error));
  if (facts.stamps.last_write != input_.last_write) Changed();
  if (at_end_ && facts.size != input_.size) Changed();
  return facts;
}

void MemberFile::Read(std::uint8_t* into, std::size_t count) {
  if (count > left_) Changed();
  const std::size_t held = std::min(count, first_.size() - taken_);
  if (held > 0) std::memcpy(into, first_.data() + taken_, held);
  taken_ += held;
  if (held < count && ReadUpTo(into + held, count - held) != count - held) Changed();
  left_ -= count;
  if (on_read_ && count > 0) on_read_(count);
}

void MemberFile::Finish() {
  if (left_ > 0) Changed();
  if (at_end_) return;
  std::uint8_t beyond = 0;
  if (ReadUpTo(&beyond, 1) != 0) Changed();
  at_end_ = true;
  Check();
}

} // namespace vorrin
