// Paths inside the tool are UTF-8 text. std::filesystem takes narrow text in the system's
// own narrow character set, which on Windows is the ANSI code page (with its best-fit
// look-alikes), so every path goes between the two through these, never through
// std::string directly. On POSIX both are the bytes as they are.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorrin {

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string TextOf(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// With '/' between the components, whatever the system writes.
inline std::string GenericTextOf(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

} // namespace vorrin
