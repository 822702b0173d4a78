#include "tests/tool/archive_builder.hpp"

#include "container/length_record.hpp"
#include "tests/support/archive_body.hpp"
#include "tests/support/sfx_builder.hpp"

namespace vorrin::test {

std::string StandInProgram(const std::string& start, bool length_record) {
  std::string program = start;
  program.resize(kHandProgramSize / 2, '\x90');
  if (length_record) {
    program += kLengthRecordTag;
    for (int i = 0; i < 4; ++i) program += static_cast<char>(kHandProgramSize >> (8 * i));
  }
  program.resize(kHandProgramSize, '\xCC');
  return program;
}

std::string BuildArchive(const HandArchive& plan) {
  ArchiveBody body;
  for (const HandMember& member : plan.members) {
    if (IsFolderEntry(member.name))
      body.FolderEntry(member.name);
    else
      body.Member(member.name, member.times, member.contents);
  }
  body.Raw(plan.more_records);
  SfxPlan sfx;
  sfx.comment = plan.comment;
  sfx.launch_name = plan.launch_name;
  if (!plan.password.empty()) sfx.password = plan.password;
  sfx.password_flag = 0x33;
  sfx.body = body.bytes();
  if (plan.cut_plain_at < sfx.body.size()) sfx.body.resize(plan.cut_plain_at);
  const std::string program = StandInProgram(plan.program_start, plan.length_record);
  const SfxFile file = BuildSfx(std::vector<std::uint8_t>(program.begin(), program.end()), sfx);
  return {file.bytes.begin(), file.bytes.end()};
}

} // namespace vorrin::test
