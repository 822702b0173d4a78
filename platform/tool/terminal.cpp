/*
 * Tells whether each standard stream is a terminal and how wide it is, makes the controlling
 * terminal standard input, and reads a password with echo off. While echo is off, a handler for
 * SIGINT and SIGTERM puts the saved settings back and then lets the signal end the process as it
 * normally would.
 */
#include "platform/tool_support.hpp"

#include <cerrno>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

int DescriptorOf(ToolStream stream) {
  switch (stream) {
  case ToolStream::Input: return STDIN_FILENO;
  case ToolStream::Output: return STDOUT_FILENO;
  // Error falls through to standard error.
  case ToolStream::Error: break;
  }
  return STDERR_FILENO;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    // A failed write gives up quietly. Only the prompt is affected.
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The terminal's settings while echo is off, so an interrupt can give echo back before
// the process ends.
termios g_saved_terminal{};

extern "C" void RestoreEchoAndEnd(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved_terminal);
  // The default action is restored and the signal raised again, so the process ends as it would
  // have without the handler.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

} // namespace

bool IsTerminal(ToolStream stream) { return isatty(DescriptorOf(stream)) == 1; }

int TerminalColumns(ToolStream stream) {
  winsize size{};
  // Fails, giving 0, when the stream is not a terminal.
  if (ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool ReadInputFromTerminal() {
  const int terminal = open("/dev/tty", O_RDONLY | O_CLOEXEC);
  if (terminal < 0) return false;
  // The copy at descriptor 0 is enough, so the original is closed either way.
  const bool moved = dup2(terminal, STDIN_FILENO) == STDIN_FILENO;
  close(terminal);
  return moved;
}

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL; // the line end still shows, so the next message starts afresh
  WriteAll(STDERR_FILENO, prompt);
  // The settings are stored before the handlers are installed, so a signal that comes at once
  // restores them.
  g_saved_terminal = saved;
  const auto previous_interrupt = std::signal(SIGINT, RestoreEchoAndEnd);
  const auto previous_terminate = std::signal(SIGTERM, RestoreEchoAndEnd);
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
    std::signal(SIGINT, previous_interrupt);
    std::signal(SIGTERM, previous_terminate);
    return std::nullopt;
  }
  std::string line;
  bool ended = false;
  for (;;) {
    char c = 0;
    // One byte at a time, so nothing after the line end is taken from the input.
    const ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    line.push_back(c);
  }
  // TCSAFLUSH also throws away any input that was typed but not read.
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::signal(SIGINT, previous_interrupt);
  std::signal(SIGTERM, previous_terminate);
  // End of input with nothing read gives nothing. A last line without a line end is still
  // returned.
  if (!ended && line.empty()) return std::nullopt;
  return line;
}

} // namespace platform
