/*
 * Turns the entries found by the walk into planned members, each with its stored name, and gives
 * StoredNameOf for a path given as text. A name is checked component by component against the
 * general and encoding rules, and, for a Windows expander, against the Windows name rules and case
 * clashes. Files at or beyond kFormatLimit are refused. Problems are gathered over every entry:
 * all but the last go to `refused`, and the last is raised as a ToolError, unless every one of
 * them is refused for Windows only.
 */
#include "tool/member_plan.hpp"

#include <map>
#include <set>
#include <utility>

#include "tool/name_rules.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace vorrin {
namespace {

// Joins the first `count` components with '/': {"a","b","c"} with count 2 gives "a/b".
std::string ShownPath(const std::vector<std::string>& components, std::size_t count) {
  std::string shown;
  for (std::size_t i = 0; i < count; ++i) shown += (i == 0 ? "" : "/") + components[i];
  return shown;
}

std::string ShownPath(const std::vector<std::string>& components) {
  return ShownPath(components, components.size());
}

// The stored name, or why there is none ("the name ..."). `utf8` gets each component in
// UTF-8, for the rules of Windows.
std::string StoredName(const std::vector<std::string>& components, const NameEncoding& encoding,
                       ExpanderSystem system, std::string& name, std::vector<std::string>& utf8) {
  // Both outputs are reused across calls, so they are cleared first; after a problem they hold
  // only the components done before it.
  name.clear();
  utf8.clear();
  for (const std::string& component : components) {
    if (const std::string problem = ComponentProblem(component, system); !problem.empty())
      return "the name " + problem;
    std::string coded;
    if (!encoding.ToArchive(component, coded))
      return "the name cannot be written in " + encoding.code_page() + " (choose another --name-encoding)";
    std::string text;
    // A coded name that does not turn back into UTF-8 leaves the component as given for the
    // Windows checks.
    if (!encoding.ToUtf8(coded, text)) text = component;
    if (system == ExpanderSystem::Windows)
      if (const std::string problem = WindowsNameProblem(text); !problem.empty()) return "the name " + problem;
    utf8.push_back(std::move(text));
    // Components are joined with a backslash: "a" and "b" give "a\b".
    if (!name.empty()) name += '\\';
    name += coded;
  }
  if (const std::string problem = StoredNameProblem(name); !problem.empty()) return "the name " + problem;
  return {};
}

// Names that Windows takes for one: in each folder, the first name of each case form.
class CaseClashes {
public:
  // Why this path clashes with one met before; empty when none does.
  std::string Find(const std::vector<std::string>& components, const std::vector<std::string>& utf8) {
    // With "A/x" then "a/x", the clash is told at "A" against "a"; at "x" the parents "A/" and
    // "a/" differ, so it is not told again.
    std::string parent; // as given, so that a clash is told once, where the names part
    for (std::size_t i = 0; i < components.size(); ++i) {
      const std::string path = ShownPath(components, i + 1);
      // The same path met again is no clash, and told_ keeps each pair of clashing paths to one
      // report.
      const auto [first, added] = firsts_.try_emplace({parent, WindowsCaseKey(utf8[i])}, path);
      if (!added && first->second != path && told_.insert({first->second, path}).second)
        return "the name differs only in case from " + first->second + ", and Windows takes them for one";
      parent += components[i] + '/';
    }
    return {};
  }

private:
  std::map<std::pair<std::string, std::string>, std::string> firsts_;
  std::set<std::pair<std::string, std::string>> told_;
};

} // namespace

std::vector<PlannedMember> PlanMembers(std::vector<InputEntry> entries, const NameEncoding& encoding,
                                       ExpanderSystem system,
                                       const std::function<void(const std::string&)>& refused,
                                       const NameEncoding* linux_encoding) {
  std::vector<PlannedMember> plan;
  std::vector<std::string> problems;
  // Whether every name refused so far is refused for Windows only.
  bool windows_only = system == ExpanderSystem::Windows && linux_encoding != nullptr;
  std::string linux_name;
  std::vector<std::string> linux_utf8;
  std::set<std::string> seen;
  CaseClashes clashes;
  std::string name;
  std::vector<std::string> utf8;
  for (InputEntry& entry : entries) {
    std::string problem = StoredName(entry.components, encoding, system, name, utf8);
    if (problem.empty() && system == ExpanderSystem::Windows) problem = clashes.Find(entry.components, utf8);
    if (!problem.empty()) {
      problems.push_back(ShownPath(entry.components) + ": " + problem);
      // Each refused name is checked again as a Posix name in the Linux encoding; a case clash
      // passes there.
      if (windows_only &&
          !StoredName(entry.components, *linux_encoding, ExpanderSystem::Posix, linux_name, linux_utf8).empty())
        windows_only = false;
      continue;
    }
    if (!entry.folder && entry.size >= kFormatLimit) {
      problems.push_back(TextOf(entry.source) + ": too large: a member must stay below 2 GiB");
      windows_only = false;
      continue;
    }
    // A folder "a" is stored as "a\.", so it never meets a file "a" in `seen`.
    if (entry.folder) name += "\\.";
    // A stored name met before drops the later entry and keeps the first.
    if (!seen.insert(name).second) continue;
    plan.push_back({std::move(entry), std::move(name)});
  }
  if (problems.empty()) return plan;
  if (windows_only) {
    for (const std::string& problem : problems) refused(problem);
    throw ToolError(std::string(problems.size() == 1 ? "this name is" : "these names are") +
                    " refused only because the expander is a Windows program; --stub native makes a "
                    "Linux file, which takes " + (problems.size() == 1 ? "it" : "them"));
  }
  // Each problem reaches the caller: the earlier ones through `refused`, the last as the error.
  for (std::size_t i = 0; i + 1 < problems.size(); ++i) refused(problems[i]);
  throw ToolError(problems.back());
}

std::string StoredNameOf(const std::string& given, const NameEncoding& encoding, ExpanderSystem system) {
  std::vector<std::string> components;
  std::string part;
  // The trailing '/' flushes the last part; "./a//b\c" gives {"a","b","c"}, since empty parts and
  // "." are dropped.
  for (const char c : given + '/') {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty() && part != ".") components.push_back(part);
    part.clear();
  }
  std::string name;
  std::vector<std::string> utf8;
  if (const std::string problem = StoredName(components, encoding, system, name, utf8); !problem.empty())
    throw ToolError(ShownPath(components) + ": " + problem);
  return name;
}

} // namespace vorrin
