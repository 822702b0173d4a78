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

std::string ComponentProblem(std::string_view component) {
  for (const char c : component) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') return "holds '\\', which the expander takes for a folder separator";
    if (c == ':') return "holds ':', which the expander refuses in names";
    if (byte < 0x20) return "holds a control character, which Windows does not allow in names";
    for (const char bad : {'*', '?', '"', '<', '>', '|'})
      if (c == bad) return std::string("holds '") + bad + "', which Windows does not allow in names";
  }
  return {};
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

} // namespace vorrin
