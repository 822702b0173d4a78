/*
 * Prepares what list, test and extract need before walking an archive: the code page of names, the
 * password, and a file to read when the archive comes on standard input. MemberFilter then sits
 * between the reader's walk and the command's own visitor and passes on only the selected members.
 */
#include "tool/reading.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/tool_support.hpp"

#include "tool/messages.hpp"
#include "tool/name_rules.hpp"
#include "tool/password_source.hpp"
#include "tool/stub.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace vorrin {

std::string LaunchProblem(const ArchiveReader& reader, const NameEncoding& encoding) {
  // Only a Linux program is judged by POSIX rules; every other kind, unknown ones included, is
  // judged by Windows rules.
  const ExpanderSystem system =
      reader.program_kind() == ProgramKind::Linux ? ExpanderSystem::Posix : ExpanderSystem::Windows;
  return LaunchNameProblem(reader.preamble().launch_name, encoding, system);
}

NameEncoding ReadingNameEncoding(const ReadOptions& options) {
  // A separate source, when given, decides the default code page; otherwise the archive itself
  // does.
  const std::string& file = options.source.empty() ? options.archive : options.source;
  NameEncoding encoding(options.name_encoding.empty() ? DefaultCodePage(SystemOfFile(file))
                                                      : options.name_encoding);
  // The callback holds options by reference, so options must outlive the returned encoding.
  encoding.OnDoubt([&options](const std::string& line) { PrintWarning(options, options.archive + ": " + line); });
  return encoding;
}

StandardInputArchive::StandardInputArchive() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) throw ToolError(std::string("-: no folder for temporary files: ") + ec.message());
  // Made beside this name, which is never made itself; its owner's alone, as the archive
  // may hold what others are not to read.
  file_ = std::make_unique<TempOutput>(folder / "vorrin-standard-input", platform::kModeForOwnerOnly);
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stdin);
    if (got > 0) file_->Write(chunk.data(), got);
    // A short read means end of input or an error; ferror below tells them apart.
    if (got < chunk.size()) break;
  }
  if (std::ferror(stdin)) throw ToolError("-: cannot read standard input");
  file_->Close();
  // Reaching the end leaves the streams flagged; the flags are cleared so that later reads are not
  // refused at once, stdin's only when platform::ReadInputFromTerminal says so.
  if (platform::ReadInputFromTerminal()) std::clearerr(stdin);
  std::cin.clear();
}

StandardInputArchive::~StandardInputArchive() = default;

std::string StandardInputArchive::path() const { return TextOf(file_->temp_path()); }

void SettlePassword(ArchiveReader& reader, const ReadOptions& options) {
  if (!reader.IsProtected()) return;
  if (options.password_file) {
    reader.UsePassword(PasswordFromFile(*options.password_file));
    return;
  }
  auto typed = AskPassword(reader.path());
  if (!typed) throw ToolError(reader.path() + ": the archive is protected: give --password-file");
  reader.UsePassword(std::move(*typed));
}

MemberFilter::MemberFilter(MemberVisitor& inner, const NameEncoding& encoding, const ReadOptions& options)
    : inner_(inner), encoding_(encoding), patterns_(options.members) {}

bool MemberFilter::Selects(const MemberEntry& member) {
  if (patterns_.empty()) return true;
  // A folder's name is matched without its last two stored characters; a name that cannot be put
  // in the system's character set is matched in its displayed form.
  const std::string stored = member.folder ? member.name.substr(0, member.name.size() - 2) : member.name;
  std::string name;
  if (!encoding_.ToSystem(stored, name)) name = encoding_.Display(stored);
  return patterns_.Selects(name);
}

void MemberFilter::Folder(const MemberEntry& member) {
  if (Selects(member)) inner_.Folder(member);
}

ByteSink& MemberFilter::BeginFile(const MemberEntry& member) {
  passing_ = Selects(member);
  // An unselected file's bytes go to this object's own Write, which drops them; passing_ carries
  // the choice to the EndFile that follows.
  return passing_ ? inner_.BeginFile(member) : *this;
}

void MemberFilter::EndFile(const MemberEntry& member) {
  if (passing_) inner_.EndFile(member);
}

void MemberFilter::CheckAllMatched(const std::string& archive) const {
  const std::vector<std::string> unmatched = patterns_.Unmatched();
  if (unmatched.empty()) return;
  std::string list;
  // Example: unmatched a and b give "no member matches a, b".
  for (const std::string& pattern : unmatched) list += (list.empty() ? "" : ", ") + pattern;
  throw ToolError(archive + ": no member matches " + list);
}

} // namespace vorrin
