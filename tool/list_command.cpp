// vorrin list FILE: the archive's comment, launch name and protection, and one row per
// member; --json gives the same for scripts.
#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/tool_support.hpp"
#include "tool/archive_reader.hpp"
#include "tool/command_options.hpp"
#include "tool/file_time_text.hpp"
#include "tool/messages.hpp"
#include "tool/printable.hpp"
#include "tool/reading.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {
namespace {

// A folder's name without the "\." that marks it, so it reads as a path.
std::string ShownName(const MemberEntry& member) {
  return member.folder ? member.name.substr(0, member.name.size() - 1) : member.name;
}

std::string Utf8(const NameEncoding& encoding, const std::string& text) {
  std::string out;
  return encoding.ToUtf8(text, out) ? out : text;
}

// A comment keeps its lines; its carriage returns go before the line feeds they precede.
std::string ShownComment(const NameEncoding& encoding, const std::string& comment) {
  std::string text = encoding.Display(comment);
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return Printable(lines, LineEnds::Keep);
}

// JSON text of one string. Rows are put together from such pieces rather than held as
// JSON objects: a JSON object or array frees its members through a list it allocates, and
// memory running out inside a destructor would end the process.
std::string JsonString(const std::string& text) {
  using nlohmann::json;
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Prints each member as soon as it is read, so memory does not grow with their number.
// Contents are decoded (the next record starts after them) and dropped. The JSON document
// is closed only once the last member is read: a listing cut short by damage stays
// incomplete, as the exit code says.
class Lister final : public MemberVisitor, private ByteSink {
public:
  Lister(const ArchiveReader& reader, const NameEncoding& encoding, bool as_json)
      : reader_(reader), encoding_(encoding), json_(as_json) {}

  void Begin(bool locked) {
    const Preamble& p = reader_.preamble();
    if (json_) {
      std::cout << "{\n  \"file\": " << JsonString(reader_.path())
                << ",\n  \"offset\": " << reader_.location().offset
                << ",\n  \"size\": " << reader_.file_length()
                << ",\n  \"comment\": " << JsonString(Utf8(encoding_, p.comment))
                << ",\n  \"launch\": " << JsonString(Utf8(encoding_, p.launch_name))
                << ",\n  \"password\": " << (reader_.IsProtected() ? "true" : "false")
                << ",\n  \"signed\": " << (reader_.IsSigned() ? "true" : "false")
                << ",\n  \"members\": " << (locked ? "null\n}\n" : "[");
      return;
    }
    std::cout << "Archive:  " << Printable(reader_.path()) << " (at byte " << reader_.location().offset
              << " of " << reader_.file_length() << ")\n";
    if (!p.comment.empty()) std::cout << "Comment:  " << ShownComment(encoding_, p.comment) << '\n';
    if (!p.launch_name.empty())
      std::cout << "Launch:   " << Printable(encoding_.Display(p.launch_name)) << '\n';
    std::cout << "Password: " << (reader_.IsProtected() ? "yes" : "no") << '\n';
    if (reader_.IsSigned()) std::cout << "Signed:   yes\n";
    std::cout << "Type         Size  Created (UTC)        Last access (UTC)    Last write (UTC)     Name\n";
  }

  void Folder(const MemberEntry& member) override { Row(member); }
  ByteSink& BeginFile(const MemberEntry&) override { return *this; }
  void EndFile(const MemberEntry& member) override { Row(member); }

  void End() {
    if (json_) std::cout << (any_ ? "\n  ]\n}\n" : "]\n}\n");
    std::cout << std::flush;
  }

private:
  void Write(const std::uint8_t*, std::size_t) override {}

  void Row(const MemberEntry& m) {
    if (json_) {
      std::string row = "{";
      if (!m.folder) {
        const FileTimes& t = m.header.times;
        row += "\"creation\":" + JsonString(FileTimeIso(t.creation)) + ",\"file_times\":[" +
               std::to_string(t.creation) + "," + std::to_string(t.last_access) + "," +
               std::to_string(t.last_write) + "],";
      }
      row += std::string("\"folder\":") + (m.folder ? "true" : "false");
      if (!m.folder) {
        const FileTimes& t = m.header.times;
        row += ",\"last_access\":" + JsonString(FileTimeIso(t.last_access)) +
               ",\"last_write\":" + JsonString(FileTimeIso(t.last_write));
      }
      row += ",\"name\":" + JsonString(Utf8(encoding_, ShownName(m)));
      if (!m.folder) row += ",\"size\":" + std::to_string(m.header.size);
      std::cout << (any_ ? ",\n    " : "\n    ") << row << '}';
      any_ = true;
      return;
    }
    char text[160];
    if (m.folder) {
      std::snprintf(text, sizeof text, "%-6s %10s  %-19s  %-19s  %-19s  ", "folder", "-", "-", "-", "-");
    } else {
      std::snprintf(text, sizeof text, "%-6s %10lld  %-19s  %-19s  %-19s  ", "file",
                    static_cast<long long>(m.header.size), FileTimeText(m.header.times.creation).c_str(),
                    FileTimeText(m.header.times.last_access).c_str(),
                    FileTimeText(m.header.times.last_write).c_str());
    }
    std::cout << text << Printable(encoding_.Display(ShownName(m))) << '\n';
  }

  const ArchiveReader& reader_;
  const NameEncoding& encoding_;
  bool json_;
  bool any_ = false;
};

} // namespace

int RunList(const ListOptions& options) {
  const NameEncoding encoding(options.name_encoding);
  ArchiveReader reader(options.archive, options.offset, encoding);
  // Without its password a protected archive shows its preamble only.
  const bool locked = reader.IsProtected() && !options.password_file &&
                      !platform::IsTerminal(platform::ToolStream::Input);
  if (!locked) SettlePassword(reader, options);
  Lister lister(reader, encoding, options.json);
  lister.Begin(locked);
  if (locked) {
    std::cout << std::flush;
    throw ToolError(options.archive + ": the archive is protected: its members are listed only with "
                                      "its password (--password-file)");
  }
  // The rows show how far it is on a terminal; the bar only where they go elsewhere.
  ProgressBar progress(!platform::IsTerminal(platform::ToolStream::Output));
  reader.Walk(lister, progress);
  lister.End();
  return kExitOk;
}

} // namespace vorrin
