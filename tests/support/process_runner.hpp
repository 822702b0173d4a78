// Runs programs the way a user meets them: a shell command in a folder of its own, with
// some bytes (or nothing at all) on its standard input, and what it printed and its exit
// code kept byte for byte. The expander runs natively, or as a Windows program under wine:
// x86_64 under wine64, i686 by the 32-bit route this machine has, both in one wine session.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

enum class RunnerKind { Native, Wine64, Wine32 };

std::optional<RunnerKind> ParseRunnerKind(std::string_view name); // "native", "wine64", "wine32"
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
inline constexpr const char* kWine32Loader = "/usr/lib/wine/wine";
inline constexpr const char* kWineServer = "/usr/lib/wine/wineserver";
inline constexpr const char* kWineSessionVariable = "VORRIN_WINE_SESSION";

// How this machine runs 32-bit Windows programs.
enum class Wine32Route {
  Kernel,   // the kernel runs the 32-bit loader
  Emulated, // it does not ("Exec format error"): the loader runs inside qemu-i386
};
Wine32Route DetectWine32Route();
const char* NameOf(Wine32Route route);

// The wine session of a test run: one private prefix with a persistent wine server, so that
// each run of a Windows program finds wine started already. The 32-bit programs run in the
// same 64-bit prefix, by one of two routes: the 32-bit wine loader itself, where the kernel
// runs 32-bit programs, or else that loader inside qemu-i386.
//
// Under ctest a setup fixture starts the session and a cleanup fixture stops it, also after
// a test that timed out (tests/CMakeLists.txt); the tests find it through the environment
// variable VORRIN_WINE_SESSION. A test program run by itself starts its own session on
// first use and stops it when its run ends.
class WinePrefix {
public:
  static WinePrefix& Shared();

  // The assignments that start wine in this session quietly: no window, no debug output,
  // no offer to install Mono or Gecko, no menu entries. Ends with a blank. Starts the
  // session on first use when none was given; throws std::runtime_error when that fails.
  std::string Environment();

  // The command that starts a 64-bit or a 32-bit Windows program, ending with a blank.
  static std::string Loader64();
  static std::string Loader32();

  // Makes the prefix in `folder`, starts its persistent server and boots it; prepares its
  // 32-bit half too when the 32-bit loader is installed. Throws std::runtime_error, with
  // wine's own output, when that fails.
  static void StartSession(const std::filesystem::path& folder);
  // Ends the session's server and every wine process in it, waits for them, and removes the
  // prefix (its drive links are removed, never followed). The log stays in the folder.
  static void StopSession(const std::filesystem::path& folder);

  // Stops the session this program started itself, as the program ends, whichever of its
  // tests ran; nothing for one given from outside.
  ~WinePrefix();
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

private:
  WinePrefix() = default;
  static std::string EnvironmentFor(const std::filesystem::path& folder);
  static void StartIn(const std::filesystem::path& folder);

  std::filesystem::path folder_;
  std::unique_ptr<TempDir> own_folder_; // a session started by this program
};

} // namespace vorrin::test
