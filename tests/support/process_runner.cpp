#include "tests/support/process_runner.hpp"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/files.hpp"

namespace vorrin::test {

namespace {
// Only a guard against a program that never ends; ctest has its own, longer limit.
constexpr const char* kHangGuard = "timeout -k 10 300 ";

// wine's system DLL setup, which makes a prefix's 32-bit half.
constexpr const char* kWineSetup = "/usr/share/wine/wine.inf";

// qemu-i386 with what the 32-bit loader needs there: the loader stays inside the emulator
// instead of starting itself anew through the kernel, and wine gets its 2 GiB address
// space, found at once rather than after a long search for free memory.
constexpr const char* kEmulated32 = "env WINELOADERNOEXEC=1 qemu-i386 -R 0x81000000 -p 65536 ";

// Runs `command` with every stream in `log`: wine's background processes must not hold on
// to the test program's own output, or ctest would wait for them.
void RunLogged(const std::string& command, const std::filesystem::path& log, const std::string& what) {
  const std::string full = "( " + command + " ) </dev/null >>" + ShellQuote(log) + " 2>&1";
  if (std::system(full.c_str()) != 0)
    throw std::runtime_error(what + " failed; " + log.string() + ":\n" + ReadFileBytes(log));
}

} // namespace

std::string ShellQuote(const std::filesystem::path& word) {
  std::string quoted = "'";
  for (const char c : word.native()) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  quoted += '\'';
  return quoted;
}

RunResult RunShell(const std::string& command, const std::filesystem::path& dir, const StandardInput& input) {
  TempDir io("vorrin-run");
  const auto in = io.path() / "stdin";
  const auto out = io.path() / "stdout";
  const auto err = io.path() / "stderr";
  const auto rc = io.path() / "exit_code";
  const auto rest = io.path() / "unread";
  if (input) WriteFileBytes(in, *input);

  // The subshell's standard input is shared with the command, so whatever the command did
  // not read is still there for `cat` afterwards.
  const std::string line = "cd " + ShellQuote(dir) + " && ( ( " + command + "\n) >" +
                           ShellQuote(out) + " 2>" + ShellQuote(err) + "; echo $? >" +
                           ShellQuote(rc) + "; cat >" + ShellQuote(rest) + " ) <" +
                           (input ? ShellQuote(in) : std::string("/dev/null"));
  const int status = std::system(line.c_str()); // the exit code comes through its file
  (void)status;

  if (!std::filesystem::exists(rc)) throw std::runtime_error("could not run: " + line);
  RunResult result;
  result.exit_code = std::stoi(ReadFileBytes(rc));
  result.out = ReadFileBytes(out);
  result.err = ReadFileBytes(err);
  result.unread_input = ReadFileBytes(rest);
  return result;
}

std::optional<RunnerKind> ParseRunnerKind(std::string_view name) {
  if (name == "native") return RunnerKind::Native;
  if (name == "wine64") return RunnerKind::Wine64;
  if (name == "wine32") return RunnerKind::Wine32;
  return std::nullopt;
}

const char* NameOf(RunnerKind kind) {
  switch (kind) {
  case RunnerKind::Native: return "native";
  case RunnerKind::Wine64: return "wine64";
  case RunnerKind::Wine32: return "wine32";
  }
  return "?";
}

std::string ProcessRunner::Command(const std::filesystem::path& program, const std::string& argument) const {
  std::string command = kHangGuard;
  if (kind_ == RunnerKind::Wine64) command = WinePrefix::Shared().Environment() + command + WinePrefix::Loader64();
  if (kind_ == RunnerKind::Wine32) command = WinePrefix::Shared().Environment() + command + WinePrefix::Loader32();
  command += ShellQuote(program);
  if (!argument.empty()) command += " " + ShellQuote(argument);
  return command;
}

RunResult ProcessRunner::Run(const std::filesystem::path& program, const std::filesystem::path& dir,
                             const StandardInput& input, const std::string& argument) const {
  return RunShell(Command(program, argument), dir, input);
}

Wine32Route DetectWine32Route() {
  static const Wine32Route route = [] {
    const std::string probe = std::string(kWine32Loader) + " --version </dev/null >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0 ? Wine32Route::Kernel : Wine32Route::Emulated;
  }();
  return route;
}

const char* NameOf(Wine32Route route) { return route == Wine32Route::Kernel ? "kernel" : "qemu-i386"; }

WinePrefix& WinePrefix::Shared() {
  static WinePrefix prefix;
  return prefix;
}

// Wine keeps its server's lock folder under TMPDIR; inside the session's folder it goes with it.
std::string WinePrefix::EnvironmentFor(const std::filesystem::path& folder) {
  return "env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEPREFIX=" + ShellQuote(folder / "prefix") +
         " TMPDIR=" + ShellQuote(folder / "tmp") +
         " WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
}

std::string WinePrefix::Loader64() { return std::string(kWineLoader) + " "; }

std::string WinePrefix::Loader32() {
  return (DetectWine32Route() == Wine32Route::Kernel ? std::string() : std::string(kEmulated32)) + kWine32Loader +
         " ";
}

void WinePrefix::StartSession(const std::filesystem::path& folder) {
  try {
    StartIn(folder);
  } catch (...) {
    StopSession(folder);
    throw;
  }
}

void WinePrefix::StartIn(const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder); // whatever an earlier run left; drive links are not followed
  std::filesystem::create_directories(folder / "prefix");
  std::filesystem::create_directories(folder / "tmp");
  const auto log = folder / "session.log";
  const std::string env = EnvironmentFor(folder);
  // The server stays until it is told to end, so no run waits for wine to start again.
  RunLogged(env + kWineServer + " -p", log, "starting the wine server");
  RunLogged(env + kWineLoader + " wineboot --init", log, "making the wine prefix");
  if (!std::filesystem::exists(kWine32Loader) || DetectWine32Route() == Wine32Route::Kernel) return;
  // wineboot could not start the 32-bit step itself: it runs here, inside the emulator.
  RunLogged(env + "WINEBOOTSTRAPMODE=1 " + Loader32() +
                "'C:\\windows\\syswow64\\rundll32.exe' setupapi,InstallHinfSection Wow64Install 128 " +
                ShellQuote(std::string("\\\\?\\Z:") + kWineSetup),
            log, "making the 32-bit half of the wine prefix");
}

void WinePrefix::StopSession(const std::filesystem::path& folder) {
  if (!std::filesystem::exists(folder / "prefix")) return;
  const std::string server = EnvironmentFor(folder) + kWineServer;
  std::system((server + " -k </dev/null >/dev/null 2>&1; " + server + " -w </dev/null >/dev/null 2>&1").c_str());
  // A process the server no longer knows of (one still starting, or one in the emulator
  // that outlived it) ends here, found by the prefix in its environment.
  std::system(("prefix=" + ShellQuote("WINEPREFIX=" + (folder / "prefix").string()) +
               "; for process in /proc/[0-9]*; do"
               " if tr '\\0' '\\n' 2>/dev/null <\"$process/environ\" | grep -qxF \"$prefix\"; then"
               " kill -9 \"${process#/proc/}\" 2>/dev/null; fi; done")
                  .c_str());
  std::error_code ignored;
  std::filesystem::remove_all(folder / "prefix", ignored); // its links to drives are removed, never followed
}

std::string WinePrefix::Environment() {
  if (folder_.empty()) {
    if (const char* given = std::getenv(kWineSessionVariable); given != nullptr && *given != '\0') {
      folder_ = given;
    } else {
      auto own = std::make_unique<TempDir>("vorrin-wine");
      StartSession(own->path());
      folder_ = own->path();
      own_folder_ = std::move(own);
    }
  }
  return EnvironmentFor(folder_);
}

WinePrefix::~WinePrefix() {
  if (own_folder_) StopSession(own_folder_->path());
}

} // namespace vorrin::test
