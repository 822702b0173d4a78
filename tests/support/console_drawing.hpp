// What a program wrote to a Windows console under wine, as it reaches the terminal behind
// it: wine's console host draws the text with its own cursor moves.
#pragma once

#include <regex>
#include <string>

namespace vorrin::test {

// The host hides and shows the cursor around each write, clears the rest of a line, draws
// a blank as a step right and puts CR before each line end. Taken out, the program's text
// is left as the console shows it: a tab as blanks to the next stop, and the bell sounded
// rather than written.
inline std::string WithoutConsoleDrawing(const std::string& shown) {
  std::string text = std::regex_replace(shown, std::regex("\x1b\\[\\?25[lh]|\x1b\\[K|\r(?=\r\n)"), "");
  std::smatch step;
  while (std::regex_search(text, step, std::regex("\x1b\\[([0-9]+)C")))
    text.replace(static_cast<std::size_t>(step.position()), static_cast<std::size_t>(step.length()),
                 std::string(std::stoul(step[1]), ' '));
  return text;
}

} // namespace vorrin::test
