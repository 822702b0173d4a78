#include "tool/path_pattern.hpp"

#include <string>

namespace vorrin {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool SameCharacter(char pattern, char text) {
  return pattern == text || (IsSeparator(pattern) && IsSeparator(text));
}

// A bracket set that opens at `p` (just after its '['): whether `c` is in it, with `end`
// just past its ']'. `end` is npos when the set is not closed: the '[' is then an ordinary
// character.
bool InSet(std::string_view pattern, std::size_t p, char c, std::size_t& end) {
  bool negated = false;
  if (p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^')) {
    negated = true;
    ++p;
  }
  bool found = false;
  for (bool first = true; p < pattern.size(); first = false) {
    if (pattern[p] == ']' && !first) {
      end = p + 1;
      return found != negated;
    }
    const char low = pattern[p];
    if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
      const auto u = static_cast<unsigned char>(c);
      if (static_cast<unsigned char>(low) <= u && u <= static_cast<unsigned char>(pattern[p + 2])) found = true;
      p += 3;
    } else {
      if (SameCharacter(low, c)) found = true;
      ++p;
    }
  }
  end = std::string_view::npos;
  return false;
}

} // namespace

namespace {
thread_local std::uint64_t glob_steps = 0;
} // namespace

std::uint64_t GlobStepsOnThisThread() { return glob_steps; }

bool GlobMatches(std::string_view pattern, std::string_view text) {
  // One point to go back to, the last star met: a later star only ever needs the text
  // after an earlier one's match, so the time stays within the product of the lengths.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  std::uint64_t steps = 0; // counted here, and added once on the way out
  struct AddSteps {
    std::uint64_t& steps;
    ~AddSteps() { glob_steps += steps; }
  } add_steps{steps};
  while (t < text.size()) {
    ++steps;
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        star = ++p;
        star_text = t;
        continue;
      }
      std::size_t end = std::string_view::npos;
      const bool in_set = c == '[' && InSet(pattern, p + 1, text[t], end);
      if (end != std::string_view::npos) {
        if (in_set) {
          p = end;
          ++t;
          continue;
        }
      } else if (c == '?' || SameCharacter(c, text[t])) {
        ++p;
        ++t;
        continue;
      }
    }
    if (star == std::string_view::npos) return false;
    p = star;
    t = ++star_text;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// A pattern for paths, without the separators at its end ("docs/" names the folder itself).
std::string_view Trimmed(std::string_view pattern) {
  while (!pattern.empty() && IsSeparator(pattern.back())) pattern.remove_suffix(1);
  return pattern;
}

// Each form below is one match of the whole path, so a path costs about its length (times
// the pattern's, at worst), not that for every folder in it: "P/*" is P on a leading run of
// components, "*/P" P on a trailing run.
bool Matches(std::string_view before, std::string_view pattern, std::string_view after, std::string_view path) {
  std::string whole;
  whole.reserve(before.size() + pattern.size() + after.size());
  whole.append(before).append(pattern).append(after);
  return GlobMatches(whole, path);
}

} // namespace

bool PathSelected(std::string_view pattern, std::string_view path) {
  pattern = Trimmed(pattern);
  if (pattern.empty()) return false;
  return GlobMatches(pattern, path) || Matches("", pattern, "/*", path);
}

bool PathExcluded(std::string_view pattern, std::string_view path) {
  pattern = Trimmed(pattern);
  if (pattern.empty()) return false;
  return PathSelected(pattern, path) || Matches("*/", pattern, "", path) || Matches("*/", pattern, "/*", path);
}

bool PathEndExcluded(std::string_view pattern, std::string_view path) {
  pattern = Trimmed(pattern);
  if (pattern.empty()) return false;
  return GlobMatches(pattern, path) || Matches("*/", pattern, "", path);
}

MemberPatterns::MemberPatterns(std::vector<std::string> patterns)
    : patterns_(std::move(patterns)), matched_(patterns_.size(), false) {}

bool MemberPatterns::Selects(std::string_view path) {
  if (patterns_.empty()) return true;
  bool any = false;
  for (std::size_t i = 0; i < patterns_.size(); ++i)
    if (PathSelected(patterns_[i], path)) {
      matched_[i] = true;
      any = true;
    }
  return any;
}

std::vector<std::string> MemberPatterns::Unmatched() const {
  std::vector<std::string> left;
  for (std::size_t i = 0; i < patterns_.size(); ++i)
    if (!matched_[i]) left.push_back(patterns_[i]);
  return left;
}

} // namespace vorrin
