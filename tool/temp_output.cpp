/*
 * Writes a file under a new temporary name beside its target, or under the target's own name when
 * that is free, and puts it in place only on Commit. The constructors and the AtTarget factories
 * choose the name and create the file. Write gathers small writes in held_, and every other
 * operation flushes that buffer first, so bytes reach the file in the order given. Close or
 * CloseWithStamps must come before Commit, which moves the temporary or keeps the file made at the
 * target.
 */
#include "tool/temp_output.hpp"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace fs = std::filesystem;

namespace vorrin {
namespace {

// Writes are gathered up to this many bytes before they reach the file.
constexpr std::size_t kHeldBytes = 64 * 1024;
// Names tried before giving up: far more than runs that share a folder at once.
constexpr unsigned kNamesTried = 10000;

fs::path NameBeside(const fs::path& target, unsigned n) {
  // Example: n 3 for /out/a.bin gives /out/.~vorrin3.tmp.
  return target.parent_path() / (".~vorrin" + std::to_string(n) + ".tmp");
}

} // namespace

TempOutput::TempOutput(const fs::path& target, unsigned mode) : target_(target) {
  std::error_code ec;
  // From the plain form of a verbatim path, which std::filesystem would read as another.
  const fs::path absolute = fs::absolute(PathOf(platform::PlainPath(TextOf(target))), ec);
  // When the absolute form cannot be had, the target is used as given.
  MakeBeside(ec ? target : absolute, mode);
}

TempOutput::TempOutput(const fs::path& target, const fs::path& absolute) : target_(target) {
  MakeBeside(absolute);
}

TempOutput::TempOutput(const fs::path& target, bool at_target) : target_(target), at_target_(at_target) {}

std::unique_ptr<TempOutput> TempOutput::AtTarget(const fs::path& target, const fs::path& absolute) {
  std::unique_ptr<TempOutput> output(new TempOutput(target, true));
  // A nonzero result, such as a name already taken, gives no object rather than an error.
  if (output->file_.Create(TextOf(absolute)) != 0) return nullptr;
  output->temp_ = target;
  output->held_.reserve(kHeldBytes);
  return output;
}

TempOutput::TempOutput(const platform::FolderWalk& folder, const std::string& name, const fs::path& target)
    : target_(target), name_in_folder_(name) {
  for (unsigned n = 0; n < kNamesTried; ++n) {
    const std::string temporary = ".~vorrin" + std::to_string(n) + ".tmp";
    const int error = file_.CreateIn(folder, temporary);
    if (error == EEXIST) continue; // another run's, or anything else: never touched
    if (error != 0) throw ToolError(TextOf(target_) + ": cannot create: " + std::strerror(error));
    // The recorded path joins the shown target's folder with the name that was made in folder.
    temp_ = target.parent_path() / temporary;
    held_.reserve(kHeldBytes);
    return;
  }
  throw ToolError(TextOf(target_) + ": cannot create a temporary file beside it: every name is taken");
}

std::unique_ptr<TempOutput> TempOutput::AtTargetIn(const platform::FolderWalk& folder, const std::string& name,
                                                   const fs::path& target) {
  std::unique_ptr<TempOutput> output(new TempOutput(target, true));
  if (output->file_.CreateIn(folder, name) != 0) return nullptr;
  output->temp_ = target;
  output->held_.reserve(kHeldBytes);
  return output;
}

void TempOutput::MakeBeside(const fs::path& absolute, unsigned mode) {
  for (unsigned n = 0; n < kNamesTried; ++n) {
    const int error = file_.Create(TextOf(NameBeside(absolute, n)), mode);
    if (error == EEXIST) continue; // another run's, or anything else: never touched
    if (error != 0)
      throw ToolError(TextOf(target_) + ": cannot create: " + std::strerror(error));
    // The file is made at the absolute form, but temp_ keeps the name beside the target as given.
    temp_ = NameBeside(target_, n);
    held_.reserve(kHeldBytes);
    return;
  }
  throw ToolError(TextOf(target_) + ": cannot create a temporary file beside it: every name is taken");
}

TempOutput::~TempOutput() = default;

void TempOutput::WriteFailed(int error) const {
  throw ToolError(TextOf(target_) + ": write error: " + std::strerror(error));
}

void TempOutput::Flush() {
  if (held_.empty()) return;
  const int error = file_.Write(held_.data(), held_.size());
  // The buffer is emptied before any error is raised, so a later Flush never writes the same bytes
  // twice.
  held_.clear();
  if (error != 0) WriteFailed(error);
}

void TempOutput::Write(const void* data, std::size_t count) {
  // Example: with 60000 bytes held, a 10000-byte write flushes first and is then held; a
  // 70000-byte write flushes and goes straight to the file.
  if (held_.size() + count > kHeldBytes) Flush();
  if (count >= kHeldBytes) {
    if (const int error = file_.Write(data, count)) WriteFailed(error);
    return;
  }
  const auto* bytes = static_cast<const char*>(data);
  held_.insert(held_.end(), bytes, bytes + count);
}

void TempOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t count) {
  // The held bytes may lie at offset, so they reach the file first.
  Flush();
  if (const int error = file_.WriteAt(offset, data, count)) WriteFailed(error);
}

void TempOutput::SetMode(unsigned mode) {
  Flush();
  if (const int error = file_.SetMode(mode))
    throw ToolError(TextOf(target_) + ": cannot set its permissions: " + std::strerror(error));
}

void TempOutput::Close() {
  Flush();
  if (const int error = file_.Close()) WriteFailed(error);
}

int TempOutput::CloseWithStamps(const platform::FileStamps& stamps) {
  Flush();
  // The stamps are written before closing; their error is returned, while a failure to close still
  // throws.
  const int stamps_error = file_.WriteStamps(stamps);
  if (const int error = file_.Close()) WriteFailed(error);
  return stamps_error;
}

void TempOutput::Commit() {
  if (at_target_) {
    file_.Keep();
    return;
  }
  if (const int error = name_in_folder_.empty() ? file_.MoveTo(TextOf(target_)) : file_.MoveToName(name_in_folder_))
    throw ToolError(TextOf(target_) + ": cannot put the file in place: " + std::strerror(error));
}

} // namespace vorrin
