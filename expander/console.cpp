#include "expander/console.hpp"

namespace vorrin {

// Opened on first use; a failed opening is tried again next time.
bool Console::OpenOutput() {
  if (out_.open) return true;
  out_.handle = platform::StandardStream(platform::StdStream::Output);
  const auto kind = out_.handle == platform::kNoHandle ? platform::HandleKind::Unknown
                                                       : platform::KindOf(out_.handle);
  if (kind == platform::HandleKind::Unknown) {
    failed_ = true;
    return false;
  }
  out_.character_device = kind == platform::HandleKind::CharacterDevice;
  out_.open = true;
  return true;
}

void Console::WriteBuffer() {
  if (out_.count == 0) return;
  std::uint32_t done = 0;
  if (platform::Write(out_.handle, out_.buffer, out_.count, done) != 0 || done != out_.count) failed_ = true;
  out_.count = 0;
}

bool Console::OpenInput() {
  if (in_.open) return true;
  in_.handle = platform::StandardStream(platform::StdStream::Input);
  if (in_.handle == platform::kNoHandle) {
    failed_ = true;
    return false;
  }
  in_.open = true;
  return true;
}

// The next byte without consuming it; refills the buffer when it is used up.
char Console::Peek() {
  if (in_.position < in_.count) return in_.buffer[in_.position];
  if (!OpenInput()) return kEndOfInputMark;
  std::uint32_t got = 0;
  if (platform::Read(in_.handle, in_.buffer, kBufferSize, got) != 0) {
    failed_ = true;
    return kEndOfInputMark;
  }
  in_.position = 0;
  in_.count = got;
  if (got == 0) { // end of input: the mark stays for every later read
    in_.buffer[0] = kEndOfInputMark;
    in_.count = 1;
  }
  return in_.buffer[0];
}

void Console::Consume(char byte) {
  if (byte != kEndOfInputMark && in_.position < in_.count) ++in_.position;
}

void Console::Write(std::string_view text) {
  if (!OpenOutput()) return;
  for (char c : text) {
    out_.buffer[out_.count++] = c;
    if (out_.count == kBufferSize) WriteBuffer();
  }
}

void Console::Write(char byte) { Write(std::string_view(&byte, 1)); }

namespace {
constexpr HighBytes kHighBytes = platform::kLineFeedEndsLine ? HighBytes::Utf8 : HighBytes::CodePage;
} // namespace

bool Console::AtConsole() {
  return OpenOutput() && out_.character_device;
}

void Console::WriteArchiveText(std::string_view text, LineEnds line_ends) {
  if (!AtConsole()) {
    Write(text);
    return;
  }
  // Names on POSIX are taken as UTF-8; a Windows console shows the code page's letters and
  // double-byte characters, which steer nothing. A comment's CR LF pairs stay line ends; any other
  // CR could hide what was written before it on the line, and is escaped.
  if (line_ends == LineEnds::Escape) {
    Write(Printable(text, line_ends, kHighBytes));
    return;
  }
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("\r\n", start);
    Write(Printable(text.substr(start, end - start), line_ends, kHighBytes));
    if (end == std::string_view::npos) return;
    Write("\r\n");
    start = end + 2;
  }
}

void Console::WriteLine() {
  Write("\r\n");
  Flush();
}

void Console::WriteAlert(std::string_view text, std::string_view archive_text) {
  Write(text);
  WriteArchiveText(archive_text);
  Write(kBell);
  WriteLine();
}

void Console::Flush() {
  if (out_.open && out_.character_device) WriteBuffer();
}

char Console::ReadChar() {
  const char byte = Peek();
  Consume(byte);
  return byte;
}

void Console::ReadText(ByteString& text) {
  text.Clear();
  if constexpr (platform::kLineFeedEndsLine) {
    for (char c = Peek(); c != '\n' && c != kEndOfInputMark; c = Peek()) {
      text.Append(c);
      Consume(c);
    }
    if (!text.empty() && std::string_view(text).back() == '\r') text.CutTo(text.size() - 1); // CR LF
    return;
  }
  for (char c = Peek(); c != '\r' && c != kEndOfInputMark; c = Peek()) {
    text.Append(c);
    Consume(c);
  }
}

void Console::SkipLine() {
  constexpr char kLineEnd = platform::kLineFeedEndsLine ? '\n' : '\r';
  char c;
  do {
    c = ReadChar();
  } while (c != kLineEnd && c != kEndOfInputMark);
  if (c == '\r' && Peek() == '\n') Consume('\n');
}

bool Console::HideTyping() { return OpenInput() && platform::HideTyping(in_.handle); }

void Console::ShowTyping() { platform::EchoTyping(in_.handle); }

void Console::WriteOutPending() {
  if (out_.open) WriteBuffer();
}

} // namespace vorrin
