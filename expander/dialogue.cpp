#include "expander/dialogue.hpp"

#include "container/crc16.hpp"
#include "platform/platform.hpp"

namespace vorrin {

void ShowBanner(Console& console) {
  console.Write("*** Vorrin Expander 32 Ver. 1.50 ***  (C) The Vorrin developers");
  console.WriteLine();
}

void ShowLengthRefusal(Console& console, bool smaller) {
  console.WriteAlert(smaller ? "This file is smaller than original file.  Cannot expand.  Press ENTER key."
                             : "This file is larger than original file.  This file might be infected with "
                               "virus.  Cannot expand.  Press ENTER key.");
  console.SkipLine();
}

void ShowComment(Console& console, const ByteString& comment) {
  if (comment.empty()) return;
  if (console.AtConsole()) {
    console.WriteArchiveText(comment, LineEnds::Keep);
    console.WriteLine();
    return;
  }
  const char* at = comment.c_str();
  while (*at != '\0') {
    const char* next = platform::NextChar(at);
    console.Write(std::string_view(at, static_cast<std::size_t>(next - at)));
    console.Flush();
    at = next;
  }
  console.WriteLine();
}

bool AskPassword(Console& console, std::uint16_t check_word, ByteString& password) {
  // Typed unseen at a console or terminal.
  const bool hidden = console.HideTyping();
  bool matched = false;
  for (int attempt = 1; attempt <= 3 && !matched; ++attempt) {
    console.Write("Password : ");
    console.Flush();
    console.ReadText(password);
    console.SkipLine();
    // The line end that the echo would have shown; to a file or a pipe the dialogue goes
    // as it is.
    if (hidden && console.AtConsole()) console.WriteLine();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(password.c_str());
    // An empty line cannot decipher anything, so it is refused like a wrong one.
    matched = !password.empty() && Crc16Umts(bytes, password.size()) == check_word;
  }
  if (hidden) console.ShowTyping();
  return matched;
}

bool AskOverwrite(Console& console, const ByteString& name, bool exists) {
  if (!exists) return false;
  console.WriteArchiveText(name);
  console.Write(" already exists. Overwrite? (Y/N) : ");
  console.Write(kBell);
  console.Flush();
  for (;;) {
    const char answer = console.ReadChar();
    console.SkipLine();
    // No answer can come once input has ended: keep the existing file.
    if (answer == kEndOfInputMark) return true;
    if (answer == 'Y' || answer == 'y') return false;
    if (answer == 'N' || answer == 'n') return true;
  }
}

void AnnounceMember(Console& console, std::string_view name, bool skip) {
  if (skip) {
    console.Write("skipping : ");
    console.WriteArchiveText(name);
    console.WriteLine();
    return;
  }
  console.Write("expanding : ");
  console.WriteArchiveText(name);
  console.Write(" ... ");
  console.Flush();
}

} // namespace vorrin
