// Member names, the comment and the launch name are bytes in a code page that the archive
// does not record: the expander in front decides it in practice. A Windows expander hands
// the bytes to the system as ANSI text (windows-1252 in the West); the native one writes
// them as they are, so names behind it are in the character set of Linux systems, UTF-8.
// This converts between the code page and the character set of the system here, exactly
// or not at all, and tells when a name looks as if the archive used another code page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vorrin {

// Which kind of system the expander in front runs on: it decides the default code page
// and the names that the expander can make.
enum class ExpanderSystem { Windows, Posix };

inline constexpr const char* kWindowsCodePage = "windows-1252";
inline constexpr const char* kPosixCodePage = "UTF-8";

inline const char* DefaultCodePage(ExpanderSystem system) {
  return system == ExpanderSystem::Posix ? kPosixCodePage : kWindowsCodePage;
}

// The name the converter knows a code page by: a Windows code page number ("1252", "932",
// "65001") becomes its name; any other text is taken as it is.
std::string CodePageName(std::string_view given);

// Whether the text is well-formed UTF-8 and holds a character beyond ASCII.
bool IsUtf8BeyondAscii(std::string_view text);

// The character set names are in here: the locale's, or UTF-8 when the locale claims
// plain ASCII, since names on such systems are UTF-8 in practice.
const std::string& SystemCharset();

class NameEncoding {
public:
  // `given`: a code page's name or number. Raises a ToolError when the C library knows no
  // such code page, or when it does not write the bytes the name rules look at as ASCII.
  explicit NameEncoding(const std::string& given);

  const std::string& code_page() const { return code_page_; }
  const std::string& system_charset() const { return system_; }
  bool is_utf8() const { return utf8_; }

  // False when the text has no exact form on the other side.
  bool ToArchive(std::string_view system_text, std::string& out) const;
  bool ToSystem(std::string_view archive_text, std::string& out) const;
  bool ToUtf8(std::string_view archive_text, std::string& out) const;

  // For messages: the system form when there is one, else the bytes as they are.
  std::string Display(std::string_view archive_text) const;

  // Why a stored name suggests that the archive is in another code page: its bytes are
  // not valid in this one, or they are UTF-8 beyond ASCII while this is not UTF-8. Empty
  // when nothing does.
  std::string Doubt(std::string_view archive_text) const;

  // Who hears of the doubts about member names as they are read (a reader's warning).
  void OnDoubt(std::function<void(const std::string&)> listener) { on_doubt_ = std::move(listener); }
  // Tells the listener, if any, of a doubt about this member name.
  void CheckMemberName(std::string_view archive_text) const;

private:
  struct Converters;

  std::string code_page_;
  std::string system_;
  bool utf8_ = false;
  // Opened once, on first use: a tree of many names would spend most of its planning
  // opening them. Shared by copies, one thread at a time.
  std::shared_ptr<Converters> converters_;
  std::function<void(const std::string&)> on_doubt_;
};

} // namespace vorrin
