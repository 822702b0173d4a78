// The built tool and expander, run as separate processes the way a user runs them. The
// tool under test is the native one, or the Windows one under wine64 when the variable
// VORRIN_TOOL_UNDER_TEST names its vorrin.exe (the tests it shares with the native tool
// then run it, in the one wine session of the test run).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/temp_dir.hpp"

#include "tests/support/process_runner.hpp"

namespace vorrin::test {

inline std::string ToolPath() { return VORRIN_TOOL_PATH; }
inline std::string ExpanderPath() { return VORRIN_EXPANDER_PATH; }

// The Windows tool run under wine64, or empty for the native tool.
inline std::string WindowsToolUnderTest() {
  const char* given = std::getenv("VORRIN_TOOL_UNDER_TEST");
  return given != nullptr ? std::string(given) : std::string();
}

// The start of a /bin/sh command that runs the tool under test, ending with its program.
inline std::string ToolCommand() {
  const std::string windows_tool = WindowsToolUnderTest();
  if (windows_tool.empty()) return ShellQuote(ToolPath());
  return WinePrefix::Shared().Environment() + WinePrefix::Loader64() + ShellQuote(windows_tool);
}

// A path as the tool under test shows it: the Windows tool writes '\' between folders.
inline std::string Shown(std::string path) {
  if (!WindowsToolUnderTest().empty())
    for (char& c : path)
      if (c == '/') c = '\\';
  return path;
}

// The tool with these arguments (already quoted where needed), run in `folder` with its
// standard input at its end.
inline RunResult RunTool(const std::string& arguments, const std::filesystem::path& folder) {
  return RunShell(ToolCommand() + " " + arguments, folder);
}

// RunTool, and the bytes the tool read (with whatever it started: wine, under wine), as
// the kernel counts them (rchar: every read call, files and pipes alike). The shell that
// waited for the tool reads its own count, in which the tool's is gathered as it ends.
struct CountedRun {
  RunResult result;
  std::uint64_t bytes_read = 0;
};
inline CountedRun RunToolCountingReads(const std::string& arguments, const std::filesystem::path& folder) {
  TempDir counts("vorrin-reads");
  const std::filesystem::path count = counts.path() / "rchar";
  CountedRun run;
  run.result = RunShell(ToolCommand() + " " + arguments +
                            "\ncode=$?; while read -r key value; do [ \"$key\" = rchar: ] && echo \"$value\" >" +
                            ShellQuote(count) + "; done </proc/self/io; exit $code",
                        folder);
  run.bytes_read = std::stoull(ReadFileBytes(count));
  return run;
}

} // namespace vorrin::test
