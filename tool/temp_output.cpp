#include "tool/temp_output.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "tool/tool_error.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

constexpr std::size_t kHeldBytes = 64 * 1024;
// Names tried before giving up: far more than runs that share a folder at once.
constexpr unsigned kNamesTried = 10000;

fs::path NameBeside(const fs::path& target, unsigned n) {
  return target.parent_path() / (".~vorrin" + std::to_string(n) + ".tmp");
}

} // namespace

TempOutput::TempOutput(const fs::path& target) : target_(target) {
  std::error_code ec;
  for (unsigned n = 0; n < kNamesTried; ++n) {
    const fs::path candidate = NameBeside(target, n);
    const fs::path absolute = fs::absolute(candidate, ec);
    const int error = file_.Create(ec ? candidate.string() : absolute.string());
    if (error == EEXIST) continue; // another run's, or anything else: never touched
    if (error != 0)
      throw ToolError(target_.string() + ": cannot create " + candidate.string() + ": " + std::strerror(error));
    temp_ = candidate;
    held_.reserve(kHeldBytes);
    return;
  }
  throw ToolError(target_.string() + ": cannot create a temporary file beside it: every name is taken");
}

TempOutput::~TempOutput() = default;

void TempOutput::WriteFailed(int error) const {
  throw ToolError(target_.string() + ": write error: " + std::strerror(error));
}

void TempOutput::Flush() {
  if (held_.empty()) return;
  const int error = file_.Write(held_.data(), held_.size());
  held_.clear();
  if (error != 0) WriteFailed(error);
}

void TempOutput::Write(const void* data, std::size_t count) {
  if (held_.size() + count > kHeldBytes) Flush();
  if (count >= kHeldBytes) {
    if (const int error = file_.Write(data, count)) WriteFailed(error);
    return;
  }
  const auto* bytes = static_cast<const char*>(data);
  held_.insert(held_.end(), bytes, bytes + count);
}

void TempOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t count) {
  Flush();
  if (const int error = file_.WriteAt(offset, data, count)) WriteFailed(error);
}

void TempOutput::Close() {
  Flush();
  if (const int error = file_.Close()) WriteFailed(error);
}

void TempOutput::Commit() {
  if (const int error = file_.MoveTo(target_.string()))
    throw ToolError(target_.string() + ": cannot put the file in place: " + std::strerror(error));
}

} // namespace vorrin
