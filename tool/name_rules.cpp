#include "tool/name_rules.hpp"

#include "container/member_record.hpp"
#include "container/safe_name.hpp"

namespace vorrin {
namespace {

std::string Text(NameFault fault) {
  switch (fault) {
  case NameFault::None: break;
  case NameFault::Empty: return "is empty";
  case NameFault::LeadingSeparator: return "begins with a folder separator";
  case NameFault::LeadsOutside: return "could lead outside the target folder";
  case NameFault::EmptyComponent: return "has two folder separators in a row";
  case NameFault::TrailingSeparator: return "ends with a folder separator";
  }
  return {};
}

} // namespace

std::string ComponentProblem(std::string_view component, ExpanderSystem system) {
  for (const char c : component) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') return "holds '\\', which the expander takes for a folder separator";
    if (c == ':') return "holds ':', which the expander refuses in names";
    if (system == ExpanderSystem::Posix) continue;
    if (byte < 0x20) return "holds a control character, which Windows does not allow in names";
    for (const char bad : {'*', '?', '"', '<', '>', '|'})
      if (c == bad) return std::string("holds '") + bad + "', which Windows does not allow in names";
  }
  return {};
}

std::string WindowsNameProblem(std::string_view utf8_component) {
  if (!utf8_component.empty() && utf8_component.back() == '.')
    return "ends with '.', which Windows drops from names";
  if (!utf8_component.empty() && utf8_component.back() == ' ')
    return "ends with a blank, which Windows drops from names";
  if (!IsWindowsDeviceName(utf8_component)) return {};
  // Windows takes the part before the first dot, without the blanks that end it.
  std::string_view base = utf8_component.substr(0, utf8_component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper;
  for (const char c : base) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return "is the device " + upper + " on Windows, with any extension";
}

namespace {

// The simple upper-case form of a character, as the file systems of Windows compare names,
// for the scripts names are most often written in (Latin, Greek, Cyrillic, full-width).
char32_t WindowsUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c % 2 == 1 ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 0 ? c - 1 : c;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

std::string WindowsCaseKey(std::string_view utf8_component) {
  std::string key;
  for (std::size_t i = 0; i < utf8_component.size();) {
    const auto lead = static_cast<unsigned char>(utf8_component[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > utf8_component.size()) {
      key.append(utf8_component.substr(i)); // not UTF-8: the bytes as they are
      break;
    }
    char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8_component[i + k]) & 0x3F);
    AppendUtf8(WindowsUpper(c), key);
    i += length;
  }
  return key;
}

std::string StoredNameProblem(std::string_view name) {
  // A trail byte of a double-byte character may be 0x5C: separators in a row or at the
  // end are judged on the converted name only.
  switch (const NameFault fault = FindNameFault(name)) {
  case NameFault::Empty:
  case NameFault::LeadingSeparator:
  case NameFault::LeadsOutside:
    return Text(fault);
  case NameFault::None:
  case NameFault::EmptyComponent:
  case NameFault::TrailingSeparator:
    break;
  }
  if (static_cast<std::uint8_t>(name.front()) == kPrefixMarker)
    return "begins with '*', which Windows does not allow in names";
  return {};
}

std::string SystemNameProblem(std::string_view name) { return Text(FindNameFault(name)); }

std::string LaunchNameProblem(std::string_view stored, const NameEncoding& encoding, ExpanderSystem system) {
  if (stored.empty()) return {};
  std::string utf8;
  const bool read = encoding.ToUtf8(stored, utf8); // else judged on its bytes alone, as the expander reads them
  // Behind a Windows expander the names Windows misreads are told as such first, by either
  // tool alike (the Windows tool's own rule would call them a way outside). Components of
  // dots and blanks alone are left to the rule below: ".." leads outside, "." stays.
  if (read && system == ExpanderSystem::Windows) {
    std::size_t start = 0;
    for (std::size_t end = 0; end != std::string::npos; start = end + 1) {
      end = utf8.find_first_of("\\/", start);
      const std::string_view component = std::string_view(utf8).substr(start, end - start);
      if (component.find_first_not_of(". ") == std::string_view::npos) continue;
      if (std::string problem = WindowsNameProblem(component); !problem.empty()) return problem;
    }
  }
  if (std::string problem = StoredNameProblem(stored); !problem.empty()) return problem;
  return read ? Text(FindNameFault(utf8)) : std::string();
}

} // namespace vorrin
