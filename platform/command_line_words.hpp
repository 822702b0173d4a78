// A Windows program gets its command line as one string; this splits it into words by the
// rules the C run-time gives every program's argv, so the Windows tool reads the same
// arguments as any other program there, without loading shell32 (whose CommandLineToArgvW
// drags in the window system's libraries and costs a start-up far longer than the parse).
//
// The rules:
//  - The program's name, first, ends at the first blank outside quotes; quotes in it only
//    group and are dropped, and backslashes are kept as they are.
//  - Every other word ends at a blank (space or tab) outside quotes; a quote opens or
//    closes a quoted stretch and is dropped.
//  - 2n backslashes before a quote give n backslashes, and the quote does its work;
//    2n + 1 give n backslashes and a quote that is kept. Backslashes before anything else
//    are kept as they are.
//  - Inside a quoted stretch, two quotes give one kept quote, and the stretch goes on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

template <typename Char>
std::vector<std::basic_string<Char>> CommandLineWords(std::basic_string_view<Char> line) {
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  const Char quote = Char('"');
  const Char backslash = Char('\\');
  std::vector<std::basic_string<Char>> words;
  std::size_t at = 0;

  std::basic_string<Char> name;
  for (bool quoted = false; at < line.size() && (quoted || !blank(line[at])); ++at) {
    if (line[at] == quote)
      quoted = !quoted;
    else
      name.push_back(line[at]);
  }
  words.push_back(std::move(name));

  for (;;) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size()) break;
    std::basic_string<Char> word;
    bool quoted = false;
    while (at < line.size() && (quoted || !blank(line[at]))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == backslash) ++backslashes, ++at;
      if (at < line.size() && line[at] == quote) {
        word.append(backslashes / 2, backslash);
        if (backslashes % 2 == 1) {
          word.push_back(quote);
        } else if (quoted && at + 1 < line.size() && line[at + 1] == quote) {
          word.push_back(quote);
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        word.append(backslashes, backslash);
        if (at < line.size() && (quoted || !blank(line[at]))) word.push_back(line[at++]);
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

} // namespace platform
