/*
 * Converts names between the system's character set and an archive code page, and says why a
 * stored name looks as if another code page was used. CodePageName turns a number into a converter
 * name. The NameEncoding constructor checks that the code page is known and writes the bytes the
 * name rules need as ASCII. Three converters, each opened on first use and shared by copies, do
 * the work. Doubt builds on ToUtf8 and IsUtf8BeyondAscii, and CheckMemberName passes its reason to
 * the listener set with OnDoubt.
 */
#include "tool/name_encoding.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <optional>

#include "platform/tool_support.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

// An empty locale codeset counts as plain ASCII too, so it also falls back to UTF-8.
bool IsPlainAscii(const std::string& charset) {
  return charset.empty() || charset == "ANSI_X3.4-1968" || charset == "ASCII" ||
         charset == "US-ASCII" || charset == "646";
}

bool Convert(std::string_view text, const std::string& from, const std::string& to,
             std::string& out) {
  return platform::ConvertCharset(text, from, to, out) == platform::ConvertResult::Done;
}

// One direction of conversion, opened when first wanted.
class KeptConverter {
public:
  KeptConverter(const std::string& from, const std::string& to) : from_(from), to_(to) {}

  bool Convert(std::string_view text, std::string& out) {
    // The lock covers both the opening and every conversion, since copies of a NameEncoding share
    // this one converter.
    const std::lock_guard lock(mutex_);
    if (!converter_) converter_.emplace(from_, to_);
    return converter_->Convert(text, out) == platform::ConvertResult::Done;
  }

private:
  std::string from_;
  std::string to_;
  std::mutex mutex_;
  std::optional<platform::CharsetConverter> converter_;
};

// "utf-8", "UTF8", "utf_8" all name UTF-8.
bool NamesUtf8(std::string_view name) {
  std::string bare;
  for (const char c : name)
    if (c != '-' && c != '_') bare += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Hyphens and underscores are dropped and letters upper-cased before comparing: "utf_8" becomes
  // "UTF8".
  return bare == "UTF8";
}

// Windows numbers whose name is not "CP" and the number.
struct NumberedCodePage {
  unsigned number;
  const char* name;
};
constexpr NumberedCodePage kNumberedCodePages[] = {
    {1200, "UTF-16LE"},     {1201, "UTF-16BE"},     {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {10000, "MACINTOSH"},
    {12000, "UTF-32LE"},    {12001, "UTF-32BE"},    {20127, "US-ASCII"},    {20866, "KOI8-R"},
    {20932, "EUC-JP"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},  {28592, "ISO-8859-2"},
    {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28596, "ISO-8859-6"},
    {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},  {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"}, {51949, "EUC-KR"},      {54936, "GB18030"},     {65000, "UTF-7"},
    {65001, "UTF-8"},
};

} // namespace

std::string CodePageName(std::string_view given) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), number);
  // Only a whole decimal number is looked up: "1252" gives "windows-1252", and "932", not listed,
  // gives "CP932". "12ab" or "-1" stop the parse early and are returned unchanged.
  if (given.empty() || error != std::errc() || end != given.data() + given.size()) return std::string(given);
  for (const NumberedCodePage& known : kNumberedCodePages)
    if (known.number == number) return known.name;
  return "CP" + std::to_string(number);
}

bool IsUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    // A lead byte from 0x80 to 0xC1 or above 0xF4 can begin no valid sequence and fails at once.
    // For "é" as C3 A9: length 2, code 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    beyond = true;
    i += length;
  }
  // Empty or all-ASCII text is well-formed but gives false, since no character went beyond ASCII.
  return beyond;
}

const std::string& SystemCharset() {
  // Worked out once, on the first call; later calls return the same string.
  static const std::string charset = [] {
    const std::string locale = platform::LocaleCodeset();
    return IsPlainAscii(locale) ? std::string("UTF-8") : locale;
  }();
  return charset;
}

struct NameEncoding::Converters {
  Converters(const std::string& system, const std::string& code_page)
      : to_archive(system, code_page), to_system(code_page, system), to_utf8(code_page, "UTF-8") {}
  KeptConverter to_archive;
  KeptConverter to_system;
  KeptConverter to_utf8;
};

// Members are initialised in declaration order, so utf8_ and the converters see the converted
// name: given "65001", code_page_ is "UTF-8" and utf8_ is true.
NameEncoding::NameEncoding(const std::string& given)
    : code_page_(CodePageName(given)), system_(SystemCharset()), utf8_(NamesUtf8(code_page_)),
      converters_(std::make_shared<Converters>(system_, code_page_)) {
  std::string ignored;
  // An empty text is converted only to learn whether both charsets are known; its result is thrown
  // away.
  if (platform::ConvertCharset("", system_, code_page_, ignored) ==
      platform::ConvertResult::UnknownCharset)
    throw ToolError("unknown name encoding '" + given + "'");
  // The rules for names look at these bytes in the names as stored; in a code page that
  // writes them otherwise, a name they pass could still name a parent folder or a drive.
  static constexpr std::string_view kSelfBytes =
      "\\/.:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::string decoded, encoded;
  // The bytes must come back unchanged in both directions. A code page that decodes them
  // differently, or cannot encode them as they are, is refused.
  if (!Convert(kSelfBytes, code_page_, "UTF-8", decoded) || decoded != kSelfBytes ||
      !Convert(kSelfBytes, "UTF-8", code_page_, encoded) || encoded != kSelfBytes)
    throw ToolError("name encoding '" + given + "' cannot be used: the folder separators, '.', ':' and "
                    "the digits and letters of ASCII are not themselves in it");
}

bool NameEncoding::ToArchive(std::string_view system_text, std::string& out) const {
  return converters_->to_archive.Convert(system_text, out);
}

bool NameEncoding::ToSystem(std::string_view archive_text, std::string& out) const {
  return converters_->to_system.Convert(archive_text, out);
}

bool NameEncoding::ToUtf8(std::string_view archive_text, std::string& out) const {
  return converters_->to_utf8.Convert(archive_text, out);
}

std::string NameEncoding::Display(std::string_view archive_text) const {
  std::string shown;
  if (ToSystem(archive_text, shown)) return shown;
  return std::string(archive_text);
}

std::string NameEncoding::Doubt(std::string_view archive_text) const {
  // Every code page in use writes ASCII as ASCII (the constructor checks the bytes that
  // matter), so a name of ASCII alone raises no doubt.
  if (std::all_of(archive_text.begin(), archive_text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return {};
  std::string ignored;
  // Bytes that do not convert from the code page are the first sign. A name that does convert is
  // still looked at below.
  if (!ToUtf8(archive_text, ignored))
    return "is not valid " + code_page_ + ": the archive's names may be in another code page (give it with "
           "--name-encoding)";
  // UTF-8 bytes can also be valid in a single-byte code page, so a name that passed above may
  // still read as UTF-8. When the code page is UTF-8 itself, there is no other reading to suggest.
  if (!utf8_ && IsUtf8BeyondAscii(archive_text)) {
    const NameEncoding utf8(kPosixCodePage);
    return "reads as UTF-8 (" + utf8.Display(archive_text) + "): the archive's names are likely UTF-8, not " +
           code_page_ + " (give --name-encoding UTF-8)";
  }
  return {};
}

void NameEncoding::CheckMemberName(std::string_view archive_text) const {
  // Without a listener, no doubt is worked out at all.
  if (!on_doubt_) return;
  if (const std::string doubt = Doubt(archive_text); !doubt.empty())
    on_doubt_("member " + Display(archive_text) + ": the name " + doubt);
}

} // namespace vorrin
