#include "container/safe_name.hpp"

#include <cstring>

namespace vorrin {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDotsComponent(std::string_view component) {
  int dots = 0;
  for (char c : component) {
    if (c == '.') ++dots;
    else if (c != ' ') return false;
  }
  return dots >= 2;
}

// Whether Windows makes the file this component names: not a device, and no trailing dot
// or blank that it would drop.
[[maybe_unused]] bool IsWindowsFileName(std::string_view component) {
  if (component.empty() || component == ".") return true;
  if (component.back() == '.' || component.back() == ' ') return false;
  return !IsWindowsDeviceName(component);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

bool IsSafeMemberName(std::string_view name) {
  if (!name.empty() && IsSeparator(name.front())) return false;
  // One pass: each component is checked where a separator or the end closes it.
  std::size_t start = 0;
  for (std::size_t at = 0;; ++at) {
    const bool last = at == name.size();
    if (!last && name[at] == ':') return false;
    if (!last && !IsSeparator(name[at])) continue;
    const std::string_view component = name.substr(start, at - start);
    if (IsDotsComponent(component)) return false;
#if defined(_WIN32)
    if (!IsWindowsFileName(component)) return false;
#endif
    if (last) return true;
    start = at + 1;
  }
}

bool IsWindowsDeviceName(std::string_view component) {
  // The part before the first dot, without the blanks that end it, in upper case and
  // padded with zeros: no device name is longer than 7 bytes.
  char word[8] = {};
  std::size_t length = 0, blanks = 0;
  for (const char c : component) {
    if (c == '.') break;
    if (c == ' ') {
      ++blanks;
      continue;
    }
    if (length + blanks >= sizeof word - 1) return false;
    for (; blanks > 0; --blanks) word[length++] = ' ';
    word[length++] = Upper(c);
  }
  static constexpr char kDevices[][sizeof word] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const auto& device : kDevices)
    if (std::memcmp(word, device, sizeof word) == 0) return true;
  if (std::memcmp(word, "COM", 3) != 0 && std::memcmp(word, "LPT", 3) != 0) return false;
  // A digit, or a superscript one, two or three in the Windows Latin code page or in UTF-8.
  const auto* number = reinterpret_cast<const unsigned char*>(word + 3);
  if (number[0] == 0xC2) ++number;
  return number[1] == 0 && ((number[0] >= '0' && number[0] <= '9') || number[0] == 0xB9 || number[0] == 0xB2 ||
                            number[0] == 0xB3);
}

NameFault FindNameFault(std::string_view name) {
  if (name.empty()) return NameFault::Empty;
  if (IsSeparator(name.front())) return NameFault::LeadingSeparator;
  if (!IsSafeMemberName(name)) return NameFault::LeadsOutside;
  if (IsSeparator(name.back())) return NameFault::TrailingSeparator;
  for (std::size_t i = 1; i < name.size(); ++i)
    if (IsSeparator(name[i - 1]) && IsSeparator(name[i])) return NameFault::EmptyComponent;
  return NameFault::None;
}

} // namespace vorrin
