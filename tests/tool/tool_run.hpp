// The built tool and expander, run as separate processes the way a user runs them.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/process_runner.hpp"

namespace vorrin::test {

inline std::string ToolPath() { return VORRIN_TOOL_PATH; }
inline std::string ExpanderPath() { return VORRIN_EXPANDER_PATH; }

// The tool with these arguments (already quoted where needed), run in `folder` with its
// standard input at its end.
inline RunResult RunTool(const std::string& arguments, const std::filesystem::path& folder) {
  return RunShell(ShellQuote(ToolPath()) + " " + arguments, folder);
}

} // namespace vorrin::test
