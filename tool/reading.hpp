// What list, test and extract share: the code page of names, the password of a protected
// archive, and the members named after the file.
#pragma once

#include "tool/archive_reader.hpp"
#include "tool/command_options.hpp"
#include "tool/path_pattern.hpp"
#include "tool/temp_output.hpp"

#include <memory>
#include <string>

namespace vorrin {

// Hands on the members the command's MEMBER arguments select (all, when none were given);
// the others are decoded, as they must be to reach the next record, and dropped. A member
// is matched by its name in the system's character set.
class MemberFilter final : public MemberVisitor, private ByteSink {
public:
  MemberFilter(MemberVisitor& inner, const NameEncoding& encoding, const ReadOptions& options);

  void Folder(const MemberEntry& member) override;
  ByteSink& BeginFile(const MemberEntry& member) override;
  void EndFile(const MemberEntry& member) override;

  // Once the walk is done: a ToolError naming the arguments that matched no member.
  void CheckAllMatched(const std::string& archive) const;

private:
  void Write(const std::uint8_t*, std::size_t) override {}
  bool Selects(const MemberEntry& member);

  MemberVisitor& inner_;
  const NameEncoding& encoding_;
  MemberPatterns patterns_;
  bool passing_ = false;
};

// The code page of --name-encoding, else the default of the program in front of the
// archive; the member names that look as if the archive were in another code page are
// warned about as they are read.
NameEncoding ReadingNameEncoding(const ReadOptions& options);

// Why the archive's launch name would be refused (LaunchNameProblem, by the rules of the
// system its expander runs on; a program of no known kind is judged as a Windows one, the
// stricter); empty when it is safe or there is none.
std::string LaunchProblem(const ArchiveReader& reader, const NameEncoding& encoding);

// An archive named "-": standard input, copied whole to a temporary file (the reading
// goes back and forth), which is removed when this ends, also by an interrupt. Once it is
// read, questions (the password, files that exist) are asked at the user's terminal if
// there is one.
class StandardInputArchive {
public:
  StandardInputArchive();
  ~StandardInputArchive();
  StandardInputArchive(const StandardInputArchive&) = delete;
  StandardInputArchive& operator=(const StandardInputArchive&) = delete;

  std::string path() const;

private:
  std::unique_ptr<TempOutput> file_;
};

// From --password-file, else asked on a terminal; a ToolError when neither can be had.
// Nothing is asked for an archive without a password.
void SettlePassword(ArchiveReader& reader, const ReadOptions& options);

} // namespace vorrin
