/*
 * Reads a file that the user names: either the whole of it within a size bound, or up to its first
 * line feed. NamedInput opens the file when it is built. It turns every failure to open, inspect
 * or read the file into a ToolError that names the path, what the file is for and the system's
 * reason.
 */
#include "tool/named_input.hpp"

#include <cstring>

#include "platform/tool_support.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

class NamedInput {
public:
  NamedInput(const std::string& path, const std::string& what) : path_(path), what_(what) {
    if (const int error = file_.Open(path.c_str()))
      throw ToolError(path + ": cannot open the " + what + ": " + std::strerror(error));
  }

  platform::FileFacts Facts() {
    platform::FileFacts facts;
    if (const int error = file_.Facts(facts)) Fail(error);
    return facts;
  }

  // Appends up to `count` bytes; false at the end of the file.
  bool ReadMore(std::string& into, std::size_t count) {
    const std::size_t before = into.size();
    into.resize(before + count);
    std::size_t got = 0;
    const int error = file_.Read(into.data() + before, count, got);
    // The string is cut back to the bytes actually read before any error is raised, so a short
    // read leaves no filler behind.
    into.resize(before + got);
    if (error != 0) Fail(error);
    return got > 0;
  }

  [[noreturn]] void Fail(int error) const {
    throw ToolError(path_ + ": cannot read the " + what_ + ": " + std::strerror(error));
  }

private:
  // Only references are kept, so the strings must outlive the object, as the callers' own
  // parameters do here.
  const std::string& path_;
  const std::string& what_;
  platform::InputFile file_;
};

} // namespace

std::string ReadNamedFile(const std::string& path, const std::string& what, std::uint64_t most,
                          const std::string& too_large) {
  NamedInput file(path, what);
  const platform::FileFacts facts = file.Facts();
  if (facts.kind == platform::FileKind::Regular && facts.size > most) throw ToolError(path + ": " + too_large);
  std::string bytes;
  if (facts.kind == platform::FileKind::Regular) bytes.reserve(static_cast<std::size_t>(facts.size));
  // The bound is checked again after every piece, for a file such as a pipe whose size is unknown:
  // with most at 100, a first piece of 150 bytes raises the error.
  while (file.ReadMore(bytes, kPiece))
    if (bytes.size() > most) throw ToolError(path + ": " + too_large);
  return bytes;
}

std::string ReadFirstLine(const std::string& path, const std::string& what) {
  NamedInput file(path, what);
  std::string bytes;
  std::size_t looked = 0;
  while (file.ReadMore(bytes, 4096)) {
    const std::size_t end = bytes.find('\n', looked);
    // Any bytes read past the line feed are dropped.
    if (end != std::string::npos) return bytes.substr(0, end);
    looked = bytes.size();
  }
  return bytes;
}

} // namespace vorrin
