// Conversions between code pages through the system's own converters, kept as strict as
// iconv on Linux: an invalid byte, or a character the target cannot hold, refuses the whole
// text; nothing is ever replaced by a default or a best-fit character.
#include "platform/tool_support.hpp"
#include "platform/tool_win32/windows_text.hpp"

#include <cctype>
#include <charconv>
#include <cstring>

namespace platform {
namespace {

// The wide forms, converted here: the system's converters take none of them.
constexpr UINT kUtf16Le = 1200, kUtf16Be = 1201, kUtf32Le = 12000, kUtf32Be = 12001;

struct NamedCodePage {
  const char* bare; // upper case, without '-' and '_'
  UINT number;
};
constexpr NamedCodePage kNamed[] = {
    {"UTF8", CP_UTF8},        {"UTF7", CP_UTF7},          {"UTF16LE", kUtf16Le},   {"UTF16BE", kUtf16Be},
    {"UTF32LE", kUtf32Le},    {"UTF32BE", kUtf32Be},      {"USASCII", 20127},      {"ASCII", 20127},
    {"ANSIX3.41968", 20127},  {"MACINTOSH", 10000},       {"KOI8R", 20866},        {"KOI8U", 21866},
    {"EUCJP", 20932},         {"EUCKR", 51949},           {"GB18030", 54936},      {"ISO88591", 28591},
    {"ISO88592", 28592},      {"ISO88593", 28593},        {"ISO88594", 28594},     {"ISO88595", 28595},
    {"ISO88596", 28596},      {"ISO88597", 28597},        {"ISO88598", 28598},     {"ISO88599", 28599},
    {"ISO885913", 28603},     {"ISO885915", 28605},       {"LATIN1", 28591},       {"SHIFTJIS", 932},
    {"SJIS", 932},            {"GBK", 936},               {"BIG5", 950},
};

// The code page a charset name stands for, as iconv names them: "windows-1252", "CP932",
// "UTF-8", "ISO-8859-15" ...; 0 for one the system does not know.
UINT CodePageOf(const std::string& name) {
  std::string bare;
  for (const char c : name)
    if (c != '-' && c != '_') bare += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const NamedCodePage& known : kNamed)
    if (bare == known.bare) return known.number;
  for (const char* prefix : {"WINDOWS", "CP", "IBM"}) {
    const std::size_t length = std::strlen(prefix);
    if (bare.size() <= length || bare.compare(0, length, prefix) != 0) continue;
    UINT number = 0;
    const char* end = bare.data() + bare.size();
    const auto [stop, error] = std::from_chars(bare.data() + length, end, number);
    if (error != std::errc() || stop != end) return 0;
    if (number == kUtf16Le || number == kUtf16Be || number == kUtf32Le || number == kUtf32Be) return number;
    return IsValidCodePage(number) ? number : 0;
  }
  return 0;
}

bool IsWide(UINT page) { return page == kUtf16Le || page == kUtf16Be || page == kUtf32Le || page == kUtf32Be; }

// The windows-125x code pages leave a few bytes undefined, which the system's converter
// passes through as the C1 controls U+0080..U+009F; no character of theirs is one, so a
// C1 control in them is refused both ways, as iconv refuses those bytes.
bool RefusesC1(UINT page) { return page >= 1250 && page <= 1258; }
bool HasC1(std::wstring_view text) {
  for (const wchar_t c : text)
    if (c >= 0x80 && c <= 0x9F) return true;
  return false;
}

bool WideFromWideForm(std::string_view text, UINT page, std::wstring& out) {
  const bool wide32 = page == kUtf32Le || page == kUtf32Be;
  const bool big = page == kUtf16Be || page == kUtf32Be;
  const std::size_t unit = wide32 ? 4 : 2;
  if (text.size() % unit != 0) return false;
  std::u32string codes;
  for (std::size_t i = 0; i < text.size(); i += unit) {
    char32_t value = 0;
    for (std::size_t k = 0; k < unit; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + (big ? k : unit - 1 - k)]);
      value = (value << 8) | byte;
    }
    codes.push_back(value);
  }
  out.clear();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (!wide32 || c < 0x10000) {
      if (wide32 && c >= 0xD800 && c <= 0xDFFF) return false;
      out.push_back(static_cast<wchar_t>(c));
    } else if (c <= 0x10FFFF) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      return false;
    }
  }
  bool ok = false;
  tool_win32::Utf8Of(out, &ok); // refuses lone surrogates
  return ok;
}

bool WideFormFromWide(std::wstring_view text, UINT page, std::string& out) {
  bool ok = false;
  tool_win32::Utf8Of(text, &ok);
  if (!ok) return false;
  const bool wide32 = page == kUtf32Le || page == kUtf32Be;
  const bool big = page == kUtf16Be || page == kUtf32Be;
  const std::size_t unit = wide32 ? 4 : 2;
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t value = static_cast<char16_t>(text[i]);
    if (wide32 && value >= 0xD800 && value <= 0xDBFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    }
    for (std::size_t k = 0; k < unit; ++k) {
      const std::size_t shift = 8 * (big ? unit - 1 - k : k);
      out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  }
  return true;
}

bool ToWide(std::string_view text, UINT page, std::wstring& out) {
  out.clear();
  if (IsWide(page)) return WideFromWideForm(text, page, out);
  if (text.empty()) return true;
  // UTF-7 takes no flags.
  const DWORD flags = page == CP_UTF7 ? 0 : MB_ERR_INVALID_CHARS;
  const int length = static_cast<int>(text.size());
  const int count = MultiByteToWideChar(page, flags, text.data(), length, nullptr, 0);
  if (count <= 0) return false;
  out.resize(static_cast<std::size_t>(count));
  if (MultiByteToWideChar(page, flags, text.data(), length, out.data(), count) != count) return false;
  return !(RefusesC1(page) && HasC1(out));
}

bool FromWide(std::wstring_view text, UINT page, std::string& out) {
  out.clear();
  if (IsWide(page)) return WideFormFromWide(text, page, out);
  if (text.empty()) return true;
  if (RefusesC1(page) && HasC1(text)) return false;
  const int length = static_cast<int>(text.size());
  // UTF-8 and UTF-7 take no default character; UTF-8 refuses a lone surrogate itself.
  const bool unicode = page == CP_UTF8 || page == CP_UTF7;
  const DWORD flags = page == CP_UTF8 ? WC_ERR_INVALID_CHARS : unicode ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* defaulted_at = unicode ? nullptr : &defaulted;
  const int count = WideCharToMultiByte(page, flags, text.data(), length, nullptr, 0, nullptr, defaulted_at);
  if (count <= 0 || defaulted) return false;
  out.resize(static_cast<std::size_t>(count));
  if (WideCharToMultiByte(page, flags, text.data(), length, out.data(), count, nullptr, defaulted_at) != count ||
      defaulted)
    return false;
  if (page == CP_UTF7) { // no default character to tell a loss: the way back must agree
    std::wstring back;
    if (!ToWide(out, page, back) || back != text) return false;
  }
  return true;
}

struct Pages {
  UINT from;
  UINT to;
};

} // namespace

// The tool works in UTF-8 on Windows: its arguments, its paths and its output.
std::string LocaleCodeset() { return "UTF-8"; }

CharsetConverter::CharsetConverter(const std::string& from, const std::string& to) : handle_(nullptr) {
  const UINT from_page = CodePageOf(from);
  const UINT to_page = CodePageOf(to);
  if (from_page != 0 && to_page != 0) handle_ = new Pages{from_page, to_page};
}

CharsetConverter::~CharsetConverter() { delete static_cast<Pages*>(handle_); }

ConvertResult CharsetConverter::Convert(std::string_view text, std::string& out) {
  if (handle_ == nullptr) return ConvertResult::UnknownCharset;
  const Pages& pages = *static_cast<Pages*>(handle_);
  std::wstring wide;
  std::string result;
  if (!ToWide(text, pages.from, wide) || !FromWide(wide, pages.to, result)) return ConvertResult::Unrepresentable;
  out = std::move(result);
  return ConvertResult::Done;
}

ConvertResult ConvertCharset(std::string_view text, const std::string& from, const std::string& to,
                             std::string& out) {
  return CharsetConverter(from, to).Convert(text, out);
}

} // namespace platform
