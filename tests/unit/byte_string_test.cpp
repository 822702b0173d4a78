#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "container/byte_string.hpp"

namespace vorrin {
namespace {

// What the platform calls get: the bytes and a zero right after them.
void ExpectText(const ByteString& text, std::string_view expected) {
  EXPECT_EQ(std::string_view(text), expected);
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_EQ(std::strlen(text.c_str()), expected.size());
  EXPECT_EQ(std::string_view(text.c_str(), text.size()), expected);
}

TEST(ByteString, GrowsByteByByteAndByPiecesKeepingEveryByteAndTheZeroAfter) {
  ByteString text;
  ExpectText(text, "");
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const char byte = static_cast<char>('a' + i % 26);
    text.Append(byte);
    expected += byte;
    if (i % 97 == 0) {
      text.Append("\\x");
      expected += "\\x";
    }
  }
  ExpectText(text, expected);
}

// A name's folder part, or the name itself, appended to the string it lies in: the bytes
// must be read before a growth frees them.
TEST(ByteString, AppendsBytesThatLieInItself) {
  for (std::size_t length : {1u, 7u, 15u, 16u, 31u, 100u}) {
    SCOPED_TRACE(length);
    ByteString text;
    const std::string start(length, 'q');
    text.Append(start);
    text.Append(text);
    ExpectText(text, start + start);
    const std::string twice = start + start;
    text.Append(std::string_view(text).substr(1));
    ExpectText(text, twice + twice.substr(1));
  }
}

TEST(ByteString, CutsToAShorterLengthOnlyAndStartsAgainWhenCleared) {
  ByteString text;
  text.Append("folder\\name");
  text.CutTo(100);
  ExpectText(text, "folder\\name");
  text.CutTo(7);
  ExpectText(text, "folder\\");
  text.Append('x');
  ExpectText(text, "folder\\x");
  text.Clear();
  ExpectText(text, "");
  text.Append('y');
  ExpectText(text, "y");
  text.CutTo(0);
  ExpectText(text, "");
}

TEST(ByteString, MovedFromIsEmpty) {
  ByteString text;
  text.Append("comment");
  ByteString taken(std::move(text));
  ExpectText(taken, "comment");
  ExpectText(text, ""); // NOLINT(bugprone-use-after-move): left empty on purpose
}

} // namespace
} // namespace vorrin
