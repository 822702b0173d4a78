// Globs on paths, for `create --exclude` and for the members that list, test and extract
// take after the file. `*` matches any run of characters, '/' included; `?` one
// character; `[abc]`, `[a-z]` and `[!abc]` (or `[^abc]`) one of a set. There is no escape
// character: `[*]` matches a star. Both '/' and '\' separate folders, in a pattern and in
// a path alike. A pattern that matches a folder matches everything inside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorrin {

// Whether `pattern` matches all of `text`.
bool GlobMatches(std::string_view pattern, std::string_view text);

// The characters of text that GlobMatches has compared on this thread so far, counting
// each step back to a star's match anew: the work that patterns cost, which the tests hold
// to about one match of each path, whatever the machine's speed.
std::uint64_t GlobStepsOnThisThread();

// Anchored at the start: the pattern matches the whole path or one of its leading folders.
// "docs" matches "docs" and "docs/a.txt", not "old/docs".
bool PathSelected(std::string_view pattern, std::string_view path);

// Anywhere: the pattern matches the path from the start of any of its components, up to
// its end or to the end of a folder. "*.o", "build" and "src/gen" each match
// "tree/src/gen/x.o".
bool PathExcluded(std::string_view pattern, std::string_view path);
// PathExcluded, for a match that ends where the path does: all that is left to ask of a path
// whose folders were asked about already.
bool PathEndExcluded(std::string_view pattern, std::string_view path);

// Member names a command was given, and which of them matched anything.
class MemberPatterns {
public:
  explicit MemberPatterns(std::vector<std::string> patterns);
  // Every member when no pattern was given.
  bool Selects(std::string_view path);
  // The patterns that matched no member, in the order given.
  std::vector<std::string> Unmatched() const;
  bool empty() const { return patterns_.empty(); }

private:
  std::vector<std::string> patterns_;
  std::vector<bool> matched_;
};

} // namespace vorrin
