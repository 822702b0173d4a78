// vorrin list FILE: the system the file runs on, the archive's comment, launch name (one the
// expander would refuse marked, and warned about) and protection, one row per member (its
// size, last-write time and name; --long adds the type and the other two times) and a row
// of totals; --json gives everything for scripts.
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

using namespace std::string_literals;

// The system the program in front runs on, as list shows it, and as --json gives it.
const char* ProgramText(ProgramKind kind) {
  switch (kind) {
  case ProgramKind::Windows32: return "Windows 32-bit";
  case ProgramKind::Windows64: return "Windows 64-bit";
  case ProgramKind::Windows: return "Windows, another processor";
  case ProgramKind::Linux: return "Linux";
  case ProgramKind::Unknown: break;
  }
  return "unknown";
}

const char* ProgramWord(ProgramKind kind) {
  switch (kind) {
  case ProgramKind::Windows32: return "win32";
  case ProgramKind::Windows64: return "win64";
  case ProgramKind::Windows: return "windows";
  case ProgramKind::Linux: return "linux";
  case ProgramKind::Unknown: break;
  }
  return "unknown";
}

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
  Lister(const ArchiveReader& reader, const NameEncoding& encoding, const ListOptions& options)
      : reader_(reader), encoding_(encoding), json_(options.json), long_(options.long_rows), utc_(options.utc),
        launch_problem_(LaunchProblem(reader, encoding)) {}

  void Begin(bool locked) {
    const Preamble& p = reader_.preamble();
    if (json_) {
      std::cout << "{\n  \"file\": " << JsonString(reader_.path())
                << ",\n  \"offset\": " << reader_.location().offset
                << ",\n  \"size\": " << reader_.file_length()
                << ",\n  \"expander\": \"" << ProgramWord(reader_.program_kind()) << '"'
                << ",\n  \"comment\": " << JsonString(Utf8(encoding_, p.comment))
                << ",\n  \"launch\": " << JsonString(Utf8(encoding_, p.launch_name))
                << ",\n  \"password\": " << (reader_.IsProtected() ? "true" : "false")
                << ",\n  \"signed\": "
                << (reader_.signature() == SignatureState::WellFormed ? "true" : "false")
                << ",\n  \"members\": " << (locked ? "null\n}\n" : "[");
      return;
    }
    std::cout << "Archive:  " << Printable(reader_.path()) << " (at byte " << reader_.location().offset
              << " of " << reader_.file_length() << ")\n";
    std::cout << "Expander: " << ProgramText(reader_.program_kind()) << '\n';
    if (!p.comment.empty()) std::cout << "Comment:  " << ShownComment(encoding_, p.comment) << '\n';
    if (!p.launch_name.empty())
      std::cout << "Launch:   " << Printable(encoding_.Display(p.launch_name))
                << (launch_problem_.empty() ? "" : "  (refused: the name " + launch_problem_ + ")") << '\n';
    std::cout << "Password: " << (reader_.IsProtected() ? "yes" : "no") << '\n';
    if (reader_.signature() == SignatureState::WellFormed) std::cout << "Signed:   yes\n";
    if (reader_.signature() == SignatureState::Unrecognised)
      std::cout << "Signed:   unrecognised data where the signature stands\n";
    if (locked) return;
    const char* zone = utc_ ? " (UTC)" : "";
    if (long_)
      std::cout << Columns("Type", "Size", "Created"s + zone, "Last access"s + zone, "Last write"s + zone) << "Name\n";
    else
      std::cout << Columns("", "Size", "", "", "Last write"s + zone) << "Name\n";
    std::cout << Rule();
  }
  void Folder(const MemberEntry& member) override { Row(member); }
  ByteSink& BeginFile(const MemberEntry&) override { return *this; }
  void EndFile(const MemberEntry& member) override { Row(member); }

  void End() {
    if (json_) {
      std::cout << (any_ ? "\n  ]\n}\n" : "]\n}\n");
    } else {
      std::cout << Rule() << Columns("", std::to_string(bytes_), "", "", "") << Count(files_, "file") << ", "
                << Count(folders_, "folder") << '\n';
    }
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
    if (m.folder) {
      ++folders_;
      std::cout << Columns(long_ ? "folder" : "", "", "", "", "");
    } else {
      ++files_;
      bytes_ += m.ContentSize();
      const FileTimes& t = m.header.times;
      std::cout << Columns(long_ ? "file" : "", std::to_string(m.header.size), Time(t.creation),
                           Time(t.last_access), Time(t.last_write));
    }
    std::cout << Printable(encoding_.Display(ShownName(m))) << '\n';
  }

  std::string Time(std::uint64_t file_time) const {
    return utc_ ? FileTimeText(file_time) : FileTimeLocalText(file_time);
  }

  // The columns before the name: the type, the created and last-access times only with --long.
  std::string Columns(const std::string& type, const std::string& size, const std::string& created,
                      const std::string& accessed, const std::string& written) const {
    char text[200];
    if (long_)
      std::snprintf(text, sizeof text, "%-6s  %10s  %-19s  %-19s  %-19s  ", type.c_str(), size.c_str(),
                    created.c_str(), accessed.c_str(), written.c_str());
    else
      std::snprintf(text, sizeof text, "%10s  %-19s  ", size.c_str(), written.c_str());
    return text;
  }

  std::string Rule() const {
    const std::string size(10, '-'), time(19, '-');
    if (long_) return std::string(6, '-') + "  " + size + "  " + time + "  " + time + "  " + time + "  ----\n";
    return size + "  " + time + "  ----\n";
  }

  static std::string Count(std::uint64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  }

  const ArchiveReader& reader_;
  const NameEncoding& encoding_;
  bool json_;
  bool long_;
  bool utc_;
  std::string launch_problem_; // why the launch name would be refused; empty when it is safe
  bool any_ = false;
  std::uint64_t files_ = 0, folders_ = 0, bytes_ = 0;
};

} // namespace

int RunList(const ListOptions& options) {
  if (options.quiet) std::cout.setstate(std::ios::badbit); // nothing but errors: the listing goes nowhere
  const NameEncoding encoding = ReadingNameEncoding(options);
  ArchiveReader reader(options.archive, options.offset, encoding, options.source);
  // Without its password a protected archive shows its preamble only.
  const bool locked = reader.IsProtected() && !options.password_file &&
                      !platform::IsTerminal(platform::ToolStream::Input);
  if (!locked) SettlePassword(reader, options);
  Lister lister(reader, encoding, options);
  // Told as the listing goes on, whether it is shown as text or JSON: the expander would
  // refuse to start this file, which could lie outside the folder it unpacks into.
  if (const std::string problem = LaunchProblem(reader, encoding); !problem.empty())
    PrintWarning(options, options.archive + ": launch name " + encoding.Display(reader.preamble().launch_name) +
                              ": refused: the name " + problem);
  lister.Begin(locked);
  if (locked) {
    std::cout << std::flush;
    throw ToolError(options.archive + ": the archive is protected: its members are listed only with "
                                      "its password (--password-file)");
  }
  // The rows show how far it is on a terminal; the bar only where they go elsewhere.
  ProgressBar progress(!options.quiet && !platform::IsTerminal(platform::ToolStream::Output));
  MemberFilter filter(lister, encoding, options);
  reader.Walk(filter, progress);
  lister.End();
  filter.CheckAllMatched(options.archive);
  return kExitOk;
}

} // namespace vorrin
