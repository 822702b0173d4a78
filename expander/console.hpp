// The console: standard output and input as plain byte streams with 128-byte buffers.
// Output reaches a terminal at every Flush; a file or pipe gets it only when the buffer is
// full and when the process ends. Input yields the EndOfInputMark (26) at its end and never
// consumes it, so every later read sees it again. A line of input ends at CR (LF after it
// is skipped with it); on POSIX, where a terminal sends LF for Enter, at LF or CR LF.
//
// A console operation that fails is not checked where it happens: the console notes the
// failure and carries on (a failed read returns the EndOfInputMark), and the next check of a
// file operation takes it up (TakeFailure) and stops the run with its own message.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "container/byte_string.hpp"
#include "container/printable.hpp"
#include "platform/platform.hpp"

namespace vorrin {

inline constexpr char kEndOfInputMark = 26;
inline constexpr char kBell = 7;

class Console {
public:
  void Write(std::string_view text);
  void Write(char byte);
  // Text taken from the archive: a name, the comment, the launch name, a folder. A console
  // or terminal gets it with control characters escaped (a comment keeps its line ends);
  // a file or a pipe gets the bytes as they are.
  void WriteArchiveText(std::string_view text, LineEnds line_ends = LineEnds::Escape);
  // Whether the output is a console or terminal (a character device).
  bool AtConsole();
  // CR LF, then Flush.
  void WriteLine();
  // A whole message that calls for attention: `text`, then `archive_text` (as
  // WriteArchiveText writes it), BEL and a line end.
  void WriteAlert(std::string_view text, std::string_view archive_text = {});
  void Flush();

  char ReadChar();
  // The bytes up to the line's end or the end of input, in place of what `text` held;
  // neither is consumed.
  void ReadText(ByteString& text);
  // Discards input through the end of the current line.
  void SkipLine();
  // While a password is typed: the echo of a console or terminal input off. True when it
  // was on and is off now; ShowTyping turns it on again.
  bool HideTyping();
  void ShowTyping();

  // Writes out whatever output is still buffered; called once as the process ends.
  void WriteOutPending();

  // Whether an operation failed since the last call.
  bool TakeFailure() { return std::exchange(failed_, false); }

private:
  static constexpr std::uint32_t kBufferSize = 128;

  bool OpenOutput();
  void WriteBuffer();
  bool OpenInput();
  char Peek();
  void Consume(char byte);

  struct Output {
    bool open = false;
    bool character_device = false;
    platform::Handle handle = platform::kNoHandle;
    std::uint32_t count = 0;
    char buffer[kBufferSize];
  } out_;

  struct Input {
    bool open = false;
    platform::Handle handle = platform::kNoHandle;
    std::uint32_t position = 0;
    std::uint32_t count = 0;
    char buffer[kBufferSize];
  } in_;

  bool failed_ = false;
};

} // namespace vorrin
