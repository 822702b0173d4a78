// The tool's small rules, checked directly.
#include <gtest/gtest.h>

#include "container/length_record.hpp"
#include "tool/command_line.hpp"
#include "tool/file_time_text.hpp"
#include "tool/input_tree.hpp"
#include "tool/name_encoding.hpp"
#include "tool/name_rules.hpp"
#include "tool/printable.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

// Components of a relative path, checked case by case: a leading "/" or "./" is dropped, so is
// every ".." before the first name, "a/../b" yields only "b", "." yields an empty list, and empty
// or "." components in between vanish.
TEST(RelativeComponents, DropRootAndLeadingDotsAsArchiversDo) {
  using V = std::vector<std::string>;
  const std::pair<const char*, V> cases[] = {
      {"tree", {"tree"}},           {"tree/", {"tree"}},           {"./tree/a.txt", {"tree", "a.txt"}},
      {"/abs/tree", {"abs", "tree"}}, {"../../x/y", {"x", "y"}},      {"a/../b", {"b"}},
      {".", {}},                    {"a//b/./c", {"a", "b", "c"}},
  };
  // The given text is streamed on failure so the case that broke is named.
  for (const auto& [given, expected] : cases) EXPECT_EQ(RelativeComponents(given), expected) << given;
}

TEST(RewriteLevelFlags, DigitsBecomeLevelsBeforeTheSeparatorOnly) {
  // Options that take a value: a digit flag right after one of them is that value and must stay as
  // it is.
  const std::vector<std::string> taking = {"--offset", "-j", "--comment"};
  // "--" ends the options, so the "-5" after it is an operand and is not rewritten.
  const std::vector<std::string> in = {"vorrin", "create", "-9", "out", "-0", "--", "-5"};
  const std::vector<std::string> out = {"vorrin", "create", "--level=9", "out", "--level=0", "--", "-5"};
  EXPECT_EQ(RewriteLevelFlags(in, taking), out);
  // "-1", "-2" and "-3" each follow an option from `taking` and are kept; "-4" follows nothing
  // that takes a value and becomes a level.
  const std::vector<std::string> values = {"vorrin", "list", "--offset", "-1", "-j", "-2", "--comment", "-3", "-4"};
  const std::vector<std::string> kept = {"vorrin", "list", "--offset", "-1", "-j", "-2", "--comment", "-3", "--level=4"};
  EXPECT_EQ(RewriteLevelFlags(values, taking), kept);
  // A digit followed by "e" splits into a level and "--extreme"; the same text after "--" is left
  // alone.
  EXPECT_EQ(RewriteLevelFlags({"vorrin", "create", "o", "-9e", "i", "--", "-9e"}, taking),
            (std::vector<std::string>{"vorrin", "create", "o", "--level=9", "--extreme", "i", "--", "-9e"}));
}

TEST(FileTimeText, ExactToTheTickInUtc) {
  // A tick count that the test expects as the first instant of 1970, shown to seven fractional
  // digits in UTC.
  EXPECT_EQ(FileTimeIso(116444736000000000ull), "1970-01-01T00:00:00.0000000Z");
  // 864000000000 ticks make one day; 1970 has 365 days, so 366 days reach 1971-01-02, and the
  // extra tick shows as the seventh fractional digit.
  EXPECT_EQ(FileTimeIso(116444736000000000ull + 864000000000ull * 366 + 1), "1971-01-02T00:00:00.0000001Z");
  // Tick zero is the first instant of 1601; this form drops the fraction.
  EXPECT_EQ(FileTimeText(0), "1601-01-01 00:00:00");
}

TEST(LengthRecord, FoundAfterItsTagLittleEndian) {
  // The two "xx" bytes in front put the tag at position 2, as checked below.
  std::string bytes = "xx" + std::string(kLengthRecordTag);
  // The length is given with its size so the zero bytes are kept; read little-endian, 10 27 00 00
  // is 0x2710 = 10000.
  bytes += std::string("\x10\x27\x00\x00", 4);
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const auto record = FindLengthRecord(span);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->position, 2u);
  EXPECT_EQ(record->length, 10000u);
  // Without the last byte only three of the four length bytes remain, and no record is found.
  EXPECT_FALSE(FindLengthRecord(span.first(span.size() - 1)).has_value()); // cut inside the value
}

// Code pages by name or by the number Windows gives them; those whose ASCII bytes are not
// ASCII, and unknown ones, are refused.
TEST(CodePages, NamedOrNumbered) {
  // Numbers map to names; names, unknown text such as "1252x" and the empty string come back
  // unchanged, since refusing is left to NameEncoding.
  const std::pair<const char*, const char*> names[] = {
      {"1252", "windows-1252"}, {"65001", "UTF-8"},     {"932", "CP932"},      {"28591", "ISO-8859-1"},
      {"cp932", "cp932"},       {"1252x", "1252x"},     {"", ""},
  };
  for (const auto& [given, name] : names) EXPECT_EQ(CodePageName(given), name) << given;
  std::string text;
  // Two double-byte characters convert to two three-byte UTF-8 sequences.
  EXPECT_TRUE(NameEncoding("932").ToUtf8("\x83\x5C\x95\x5C", text));
  EXPECT_EQ(text, "\xE3\x82\xBD\xE8\xA1\xA8");
  EXPECT_TRUE(NameEncoding("65001").is_utf8());
  EXPECT_TRUE(NameEncoding("utf8").is_utf8());
  EXPECT_FALSE(NameEncoding("1252").is_utf8());
  // Each refused page throws ToolError from the constructor.
  for (const char* refused : {"37", "65000", "1200", "99999", "no-such-page"})
    EXPECT_THROW(NameEncoding{refused}, ToolError) << refused;
  // The five bytes windows-1252 leaves undefined, and the C1 controls they would stand for,
  // are refused both ways: no system's converter may pass them through.
  const NameEncoding western("1252");
  // In ToArchive, "\xC2" before each byte forms the UTF-8 of the C1 control with the same number.
  for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    EXPECT_FALSE(western.ToUtf8(std::string("a") + undefined, text)) << int(undefined);
    EXPECT_FALSE(western.ToArchive(std::string("a\xC2") + undefined, text)) << int(undefined);
  }
  // The defined bytes at both ends of that range still convert.
  EXPECT_TRUE(western.ToUtf8("\x80\x9F", text));
  EXPECT_EQ(text, "\xE2\x82\xAC\xC5\xB8"); // the euro sign and Y with diaeresis beside them
}

TEST(WindowsNames, DevicesAndDroppedEndsAreRefusedOthersKept) {
  // Device names are refused in any case and with any extension, even with a blank before the dot,
  // as are names that end in a dot or a blank.
  for (const char* refused : {"CON", "con.txt", "Aux.tar.gz", "nul .x", "COM0", "lpt9.log", "com\xC2\xB9.txt",
                              "LPT\xC2\xB3", "a.", "a ", "..x.", "prn. "})
    EXPECT_NE(WindowsNameProblem(refused), "") << refused;
  // A device word counts only as the whole part before the first dot, so longer words, a leading
  // dot or a leading blank keep the name.
  for (const char* kept : {"console", "com10", "lpt", "xcon.txt", ".con", "a.b", " a", ".hidden", "com\xC2\xB9x"})
    EXPECT_EQ(WindowsNameProblem(kept), "") << kept;
}

TEST(WindowsNames, CaseFormsCompareAsWindowsDoes) {
  const std::pair<const char*, const char*> same[] = {
      {"CamelCase.TXT", "camelcase.txt"},
      {"\xC3\x84RGER \xC3\x9F", "\xC3\xA4rger \xC3\x9F"},                        // Ärger ß
      {"\xC5\xBD\xC5\x81\xC3\x9D", "\xC5\xBE\xC5\x82\xC3\xBD"},                    // Latin Extended-A
      {"\xCE\x9F\xCE\x94\xCE\x8C\xCE\xA3", "\xCE\xBF\xCE\xB4\xCF\x8C\xCF\x82"}, // ΟΔΌΣ, final sigma
      {"\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6"},                                  // Ёж
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                                          // full-width A
  };
  for (const auto& [upper, lower] : same) EXPECT_EQ(WindowsCaseKey(upper), WindowsCaseKey(lower)) << lower;
  // Case keys fold one letter to one letter, so the sharp s does not equal "SS".
  EXPECT_NE(WindowsCaseKey("\xC3\x9F"), WindowsCaseKey("SS"));
  // These two signs differ in code point as a case pair would, but they are not letters, so their
  // keys stay distinct.
  EXPECT_NE(WindowsCaseKey("a\xC3\xB7"), WindowsCaseKey("a\xC3\x97")); // division and multiplication signs
}

} // namespace
} // namespace vorrin

namespace vorrin::test {
namespace {

// One text, how it is to be shown, and exactly what Printable must return.
struct PrintableCase {
  const char* label;
  std::string text;
  LineEnds line_ends;
  HighBytes high_bytes;
  std::string shown;
};
// Gives gtest the label, so a failing case is named rather than dumped.
void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.label; }

class PrintableTest : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, NothingReachesTheTerminalThatCouldSteerIt) {
  const PrintableCase& c = GetParam();
  EXPECT_EQ(std::string_view(Printable(c.text, c.line_ends, c.high_bytes)), c.shown);
}

// With Escape, every control comes out as \xHH in capitals; Keep passes newline and tab but still
// escapes carriage return and 0x7F; a byte of malformed UTF-8 is escaped on its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTest,
    ::testing::Values(
        PrintableCase{"PlainAndPunctuation", "tree\\a b~.txt", LineEnds::Escape, HighBytes::Utf8, "tree\\a b~.txt"},
        PrintableCase{"EscapeSequence", "a\x1b]0;owned\x07z", LineEnds::Escape, HighBytes::Utf8, "a\\x1B]0;owned\\x07z"},
        PrintableCase{"LineEndsInAName", "a\nb\tc\rd", LineEnds::Escape, HighBytes::Utf8, "a\\x0Ab\\x09c\\x0Dd"},
        PrintableCase{"LineEndsInAComment", "a\nb\tc\rd\x7f", LineEnds::Keep, HighBytes::Utf8, "a\nb\tc\\x0Dd\\x7F"},
        PrintableCase{"Utf8Kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", LineEnds::Escape, HighBytes::Utf8,
                      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        PrintableCase{"C1Control", "a\xc2\x9b" "31mb\xc2\xa0", LineEnds::Escape, HighBytes::Utf8, "a\\xC2\\x9B31mb\xc2\xa0"},
        PrintableCase{"MalformedUtf8", "\xff\xe9t\xc3\xe2\x82\xed\xa0\x80\xc0\xaf", LineEnds::Escape, HighBytes::Utf8,
                      "\\xFF\\xE9t\\xC3\\xE2\\x82\\xED\\xA0\\x80\\xC0\\xAF"},
        PrintableCase{"SingleByteCharset", "caf\xe9\x9b\x1b", LineEnds::Escape, HighBytes::SingleByte, "caf\xe9\\x9B\\x1B"},
        // A Windows console: code-page letters and double-byte characters (whose second
        // byte may be a backslash) stay; controls do not.
        PrintableCase{"WindowsCodePage", "caf\xe9\x9b\x82\xa0\x95\\\x1b[2J\x07", LineEnds::Escape, HighBytes::CodePage,
                      "caf\xe9\x9b\x82\xa0\x95\\\\x1B[2J\\x07"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

} // namespace
} // namespace vorrin::test
