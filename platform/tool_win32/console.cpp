// The tool's arguments and standard streams on Windows. The command line is taken as the
// system keeps it, in wide characters, and handed on in UTF-8; output in UTF-8 goes to a
// console as the console's own Unicode text and to pipes and files as it is, byte for
// byte: the streams are binary (no CR LF, no end-of-file mark).
#include "platform/command_line_words.hpp"
#include "platform/tool_support.hpp"
#include "platform/tool_win32/windows_text.hpp"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <streambuf>

namespace platform {
namespace {

HANDLE StreamHandle(ToolStream stream) {
  switch (stream) {
  case ToolStream::Input: return GetStdHandle(STD_INPUT_HANDLE);
  case ToolStream::Output: return GetStdHandle(STD_OUTPUT_HANDLE);
  case ToolStream::Error: break;
  }
  return GetStdHandle(STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Writes to a console in wide characters and anywhere else in the bytes given. A UTF-8
// sequence split between two writes is held until its end comes.
class StandardStreamBuffer : public std::streambuf {
public:
  explicit StandardStreamBuffer(DWORD which) : which_(which) { setp(buffer_, buffer_ + sizeof buffer_); }

protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

private:
  bool Drain() {
    std::string text(pending_);
    text.append(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    pending_.clear();
    const HANDLE handle = GetStdHandle(which_);
    if (!IsConsole(handle)) return WriteBytes(handle, text);
    // Hold back an unfinished UTF-8 sequence at the end.
    std::size_t end = text.size();
    std::size_t back = 0;
    while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
    if (back < end) {
      const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length > back + 1) {
        pending_ = text.substr(end - 1 - back);
        end -= back + 1;
      }
    }
    std::wstring wide;
    // Bytes that are not UTF-8 are shown one by one as the characters of windows-1252 would
    // be wrong; each such byte becomes U+FFFD instead.
    const int length = static_cast<int>(end);
    const int count = length == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    wide.resize(static_cast<std::size_t>(count));
    if (count > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), count);
    const wchar_t* at = wide.data();
    std::size_t left = wide.size();
    while (left > 0) {
      DWORD put = 0;
      const DWORD asked = left > 8192 ? 8192 : static_cast<DWORD>(left);
      if (!WriteConsoleW(handle, at, asked, &put, nullptr) || put == 0) return false;
      at += put;
      left -= put;
    }
    return true;
  }

  static bool WriteBytes(HANDLE handle, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      DWORD put = 0;
      const DWORD asked = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
      if (!WriteFile(handle, at, asked, &put, nullptr) || put == 0) return false;
      at += put;
      left -= put;
    }
    return true;
  }

  DWORD which_;
  char buffer_[4096];
  std::string pending_;
};

// Reads a line from a console in wide characters, in UTF-8; the line end is not part of it.
// `echo` off keeps what is typed unseen.
// The console's mode while a line is read, so that Ctrl+C gives the echo back: the mode is
// the console's, and would outlast the tool.
DWORD g_saved_mode = 0;

BOOL WINAPI RestoreEcho(DWORD) {
  SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), g_saved_mode);
  return FALSE; // on to the clean-up, then the system's own ending
}

std::optional<std::string> ReadConsoleLine(HANDLE input, bool echo) {
  DWORD saved = 0;
  if (!GetConsoleMode(input, &saved)) return std::nullopt;
  DWORD mode = saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
  mode = echo ? (mode | ENABLE_ECHO_INPUT) : (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  g_saved_mode = saved;
  SetConsoleCtrlHandler(RestoreEcho, TRUE);
  SetConsoleMode(input, mode);
  std::wstring line;
  bool ended = false;
  for (;;) {
    wchar_t c = 0;
    DWORD read = 0;
    if (!ReadConsoleW(input, &c, 1, &read, nullptr) || read == 0) break;
    if (c == L'\n') {
      ended = true;
      break;
    }
    if (c != L'\r') line.push_back(c);
  }
  SetConsoleMode(input, saved);
  SetConsoleCtrlHandler(RestoreEcho, FALSE);
  if (!ended && line.empty()) return std::nullopt;
  return tool_win32::Utf8Of(line);
}

StandardStreamBuffer* g_output = nullptr;
StandardStreamBuffer* g_error = nullptr;

} // namespace

std::vector<std::string> ToolArguments(int, char**) {
  std::vector<std::string> arguments;
  for (const std::wstring& word : CommandLineWords<wchar_t>(GetCommandLineW()))
    arguments.push_back(tool_win32::Utf8Of(word));
  return arguments;
}

void PrepareToolStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // The progress bar clears its line with an escape sequence that a console understands
  // once asked to.
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (IsConsole(error) && GetConsoleMode(error, &mode))
    SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  g_output = new StandardStreamBuffer(STD_OUTPUT_HANDLE);
  g_error = new StandardStreamBuffer(STD_ERROR_HANDLE);
  std::cout.rdbuf(g_output);
  std::cerr.rdbuf(g_error);
  // Standard input, where a question's answer is read: the console's own characters.
  if (IsConsole(GetStdHandle(STD_INPUT_HANDLE))) {
    static struct ConsoleInput : std::streambuf {
      std::string line;
      int_type underflow() override {
        if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const auto read = ReadConsoleLine(GetStdHandle(STD_INPUT_HANDLE), true);
        if (!read) return traits_type::eof();
        line = *read + "\n";
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(*gptr());
      }
    } input;
    std::cin.rdbuf(&input);
  }
}

bool IsTerminal(ToolStream stream) { return IsConsole(StreamHandle(stream)); }

int TerminalColumns(ToolStream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(StreamHandle(stream), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool ReadInputFromTerminal() {
  const HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return false;
  if (!SetStdHandle(STD_INPUT_HANDLE, console)) {
    CloseHandle(console);
    return false;
  }
  return _wfreopen(L"CONIN$", L"rb", stdin) != nullptr;
}

std::optional<std::string> ReadSecretLine(const std::string& prompt) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!IsConsole(input)) return std::nullopt;
  std::cerr << prompt << std::flush;
  const auto line = ReadConsoleLine(input, false);
  std::cerr << '\n' << std::flush; // the line end the echo would have shown
  return line;
}

std::string ToolExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      break;
    }
    path.resize(path.size() * 2);
  }
  // The \\?\ prefix of a long path is not the tool's to show.
  if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
  return tool_win32::Utf8Of(path);
}

} // namespace platform
