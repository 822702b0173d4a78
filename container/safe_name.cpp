#include "container/safe_name.hpp"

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

} // namespace

bool IsSafeMemberName(std::string_view name) {
  if (!name.empty() && name.front() == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find_first_of("\\/", start);
    if (IsDotsComponent(name.substr(start, end - start))) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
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
