#include "tool/reading.hpp"

#include "tool/messages.hpp"
#include "tool/password_source.hpp"
#include "tool/stub.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {

NameEncoding ReadingNameEncoding(const ReadOptions& options) {
  NameEncoding encoding(options.name_encoding.empty() ? DefaultCodePage(SystemOfFile(options.archive))
                                                      : options.name_encoding);
  encoding.OnDoubt([&options](const std::string& line) { PrintWarning(options, options.archive + ": " + line); });
  return encoding;
}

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
  return passing_ ? inner_.BeginFile(member) : *this;
}

void MemberFilter::EndFile(const MemberEntry& member) {
  if (passing_) inner_.EndFile(member);
}

void MemberFilter::CheckAllMatched(const std::string& archive) const {
  const std::vector<std::string> unmatched = patterns_.Unmatched();
  if (unmatched.empty()) return;
  std::string list;
  for (const std::string& pattern : unmatched) list += (list.empty() ? "" : ", ") + pattern;
  throw ToolError(archive + ": no member matches " + list);
}

} // namespace vorrin
