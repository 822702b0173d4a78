#include "tests/support/process_runner.hpp"

#include <cstdlib>
#include <stdexcept>

#include "tests/support/files.hpp"

namespace vorrin::test {

namespace {
// Only a guard against a program that never ends; ctest has its own, longer limit.
constexpr const char* kHangGuard = "timeout -k 10 300 ";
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
  return std::nullopt;
}

const char* NameOf(RunnerKind kind) { return kind == RunnerKind::Native ? "native" : "wine64"; }

std::string ProcessRunner::Command(const std::filesystem::path& program, const std::string& argument) const {
  std::string command = kHangGuard;
  if (kind_ == RunnerKind::Wine64) command = WinePrefix::Shared().Environment() + command + kWineLoader + " ";
  command += ShellQuote(program);
  if (!argument.empty()) command += " " + ShellQuote(argument);
  return command;
}

RunResult ProcessRunner::Run(const std::filesystem::path& program, const std::filesystem::path& dir,
                             const StandardInput& input, const std::string& argument) const {
  return RunShell(Command(program, argument), dir, input);
}

WinePrefix& WinePrefix::Shared() {
  static WinePrefix prefix;
  return prefix;
}

// Wine keeps its server's lock folder under TMPDIR; inside the run's folder it goes with it.
std::string WinePrefix::EnvironmentFor(const std::filesystem::path& folder) const {
  return "env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all WINEPREFIX=" + ShellQuote(folder / "prefix") +
         " TMPDIR=" + ShellQuote(folder / "tmp") +
         " WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
}

std::string WinePrefix::Environment() {
  if (!folder_) {
    auto folder = std::make_unique<TempDir>("vorrin-wine");
    const auto log = folder->path() / "wineboot.log";
    std::filesystem::create_directory(folder->path() / "prefix");
    std::filesystem::create_directory(folder->path() / "tmp");
    // Every stream goes to a file: wine's background processes must not hold on to the
    // test program's own output, or ctest would wait for them.
    const std::string boot = EnvironmentFor(folder->path()) + kWineLoader + " wineboot --init </dev/null >" +
                             ShellQuote(log) + " 2>&1";
    if (std::system(boot.c_str()) != 0)
      throw std::runtime_error("wine prefix could not be made; see " + log.string() + ":\n" +
                               ReadFileBytes(log));
    folder_ = std::move(folder);
  }
  return EnvironmentFor(folder_->path());
}

void WinePrefix::ShutDown() {
  if (!folder_) return;
  const std::string server = EnvironmentFor(folder_->path()) + kWineServer;
  std::system((server + " -k </dev/null >/dev/null 2>&1; " + server + " -w </dev/null >/dev/null 2>&1").c_str());
  folder_.reset(); // removes the folder; its links to drives are removed, never followed
}

} // namespace vorrin::test
