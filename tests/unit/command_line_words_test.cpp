// The Windows tool splits its command line itself: each line below must give the words
// that the C run-time's argv gives there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/command_line_words.hpp"

namespace platform {
namespace {

struct Case {
  std::wstring line;
  std::vector<std::wstring> words;
};

TEST(CommandLineWords, SplitAsTheRunTimeDoes) {
  const Case cases[] = {
      {L"", {L""}},
      {L"vorrin.exe", {L"vorrin.exe"}},
      {L"vorrin.exe   list \t a.exe  ", {L"vorrin.exe", L"list", L"a.exe"}},
      // The program's name: quotes group and go, backslashes stay, even before a quote.
      {LR"("C:\Program Files\vorrin.exe" test)", {LR"(C:\Program Files\vorrin.exe)", L"test"}},
      {LR"(C:\a\"b c" d)", {LR"(C:\a\b c)", L"d"}},
      // Quoted words, empty ones included, and quotes in the middle of a word.
      {LR"(v "my app" "" x"y z"w)", {L"v", L"my app", L"", L"xy zw"}},
      // Backslashes: kept unless before a quote; halved there, an odd one keeps the quote.
      {LR"(v C:\dir\ a\\b)", {L"v", LR"(C:\dir\)", LR"(a\\b)"}},
      {LR"(v "C:\dir\\" next)", {L"v", LR"(C:\dir\)", L"next"}},
      {LR"(v a\"b a\\\"b a\\"b c")", {L"v", LR"(a"b)", LR"(a\"b)", LR"(a\b c)"}},
      {LR"(v "a \"quoted\" word")", {L"v", LR"(a "quoted" word)"}},
      // Two quotes inside a quoted stretch give one, and the stretch goes on.
      {LR"(v "a ""b"" c" d)", {L"v", LR"(a "b" c)", L"d"}},
      {LR"(v """")", {L"v", LR"(")"}},
      // A quoted stretch left open runs to the end; trailing backslashes stay.
      {LR"(v "open end)", {L"v", L"open end"}},
      {LR"(v tail\\)", {L"v", LR"(tail\\)"}},
      // Names beyond ASCII pass through unchanged.
      {L"v \u00c4rger.txt \"\u65e5\u672c\u8a9e\\\u8868.txt\"", {L"v", L"\u00c4rger.txt", L"\u65e5\u672c\u8a9e\\\u8868.txt"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(CommandLineWords<wchar_t>(cases[i].line), cases[i].words) << "case " << i;
}

} // namespace
} // namespace platform
