// Runs programs the way a user meets them: a shell command in a folder of its own, with
// some bytes (or nothing at all) on its standard input, and what it printed and its exit
// code kept byte for byte. The expander runs natively, or as a Windows program under wine64
// in one private wine prefix per test program.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

namespace vorrin::test {

// One word for /bin/sh, whatever the path or text holds: 'word' with every ' written as '\''.
std::string ShellQuote(const std::filesystem::path& word);

struct RunResult {
  std::string out;          // standard output, byte for byte
  int exit_code = -1;
  std::string unread_input; // what the command left of its standard input
  std::string err;          // standard error
};

// Standard input for a run: these bytes, or (std::nullopt) an input that is at its end at once.
using StandardInput = std::optional<std::string>;
inline constexpr std::nullopt_t kEndOfInput = std::nullopt;

// Runs `command`, a /bin/sh command line, with `dir` as its working directory, and waits
// for it. The streams are kept outside `dir`, so the folder holds only what the command
// made itself. Throws std::runtime_error when the command could not be run at all.
RunResult RunShell(const std::string& command, const std::filesystem::path& dir,
                   const StandardInput& input = kEndOfInput);

enum class RunnerKind { Native, Wine64 };

std::optional<RunnerKind> ParseRunnerKind(std::string_view name); // "native", "wine64"
const char* NameOf(RunnerKind kind);

class ProcessRunner {
public:
  explicit ProcessRunner(RunnerKind kind) : kind_(kind) {}
  RunnerKind kind() const { return kind_; }

  // Runs `program` (an absolute path) in `dir`, as RunShell does; nothing is copied or
  // placed in `dir`. A run that hangs is ended after five minutes. `argument`, when
  // given, is the one command-line argument.
  RunResult Run(const std::filesystem::path& program, const std::filesystem::path& dir,
                const StandardInput& input, const std::string& argument = {}) const;

  // The command line that Run hands to RunShell, for a caller that adds redirections of
  // its own to the program's streams.
  std::string Command(const std::filesystem::path& program, const std::string& argument = {}) const;

private:
  RunnerKind kind_;
};

inline constexpr const char* kWineLoader = "/usr/lib/wine/wine64";
inline constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

// The one private wine prefix of a test program's run: made on first use (the slow first
// start of wine happens then, once), and shut down at the end of the run so that no wine
// process outlives it.
class WinePrefix {
public:
  static WinePrefix& Shared();

  // The assignments that start wine in this prefix quietly: no window, no debug output, no
  // offer to install Mono or Gecko, no menu entries. Ends with a blank. Makes the prefix
  // on first use; throws std::runtime_error when that fails.
  std::string Environment();

  // Ends the prefix's wineserver and every wine process in it, waits for them, removes
  // the folder. Nothing to do when the prefix was never made.
  void ShutDown();

private:
  WinePrefix() = default;
  std::string EnvironmentFor(const std::filesystem::path& folder) const;

  std::unique_ptr<TempDir> folder_;
};

// Registered by the test program so that the prefix is shut down when the run ends.
class WinePrefixEnvironment : public ::testing::Environment {
public:
  void TearDown() override { WinePrefix::Shared().ShutDown(); }
};

} // namespace vorrin::test
