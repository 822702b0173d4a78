#include "tests/tool/archive_builder.hpp"

#include <cstdint>

#include "container/length_record.hpp"
#include "tests/support/archive_body.hpp"
#include "tests/support/sfx_builder.hpp"

namespace vorrin::test {

namespace {

// Writes `value` in `bytes` bytes, little-endian, at `at`, except where `kept` (the start the
// caller gave) already stands; bytes past the eighth are zeros.
void Put(std::string& program, std::size_t kept, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i, ++at)
    if (at >= kept) program[at] = static_cast<char>(i < 8 ? value >> (8 * i) : 0);
}

// The headers that say where the program ends: a PE whose one section's data ends there, or
// an ELF whose one program header covers the whole program.
void AddHeaders(std::string& program, std::size_t kept) {
  const std::size_t end = program.size();
  if (program.compare(0, 4, "\x7F" "ELF") == 0) {
    kept = 4; // the rest of the start is a label
    Put(program, kept, 4, 0x00010102, 4); // 64-bit, little-endian, version 1
    Put(program, kept, 8, 0, 8);
    Put(program, kept, 16, 0x003E0002, 4); // an executable for x86-64
    Put(program, kept, 20, 1, 4);
    Put(program, kept, 24, 0, 8);  // e_entry
    Put(program, kept, 32, 64, 8); // e_phoff
    Put(program, kept, 40, 0, 8);  // e_shoff: no section headers
    Put(program, kept, 48, 0, 4);
    Put(program, kept, 52, 64, 2); // e_ehsize
    Put(program, kept, 54, 56, 2); // e_phentsize
    Put(program, kept, 56, 1, 2);  // e_phnum
    Put(program, kept, 58, 64, 2); // e_shentsize
    Put(program, kept, 60, 0, 4);  // e_shnum, e_shstrndx
    Put(program, kept, 64, 1, 4);  // PT_LOAD
    Put(program, kept, 68, 5, 4);
    Put(program, kept, 72, 0, 8);  // p_offset
    Put(program, kept, 80, 0, 16);
    Put(program, kept, 96, end, 8); // p_filesz
    Put(program, kept, 104, end, 8);
    Put(program, kept, 112, 0x1000, 8);
  } else if (program.compare(0, 2, "MZ") == 0) {
    constexpr std::size_t kPe = 0x40, kSections = kPe + 24 + 224;
    Put(program, kept, 0x3C, kPe, 4);
    Put(program, kept, kPe, 0x4550, 4);     // "PE\0\0"
    Put(program, kept, kPe + 4, 0x14C, 2);  // i386
    Put(program, kept, kPe + 6, 1, 2);      // one section
    Put(program, kept, kPe + 8, 0, 12);
    Put(program, kept, kPe + 20, 224, 2);   // the optional header's size
    Put(program, kept, kPe + 22, 0x102, 2);
    Put(program, kept, kPe + 24, 0x10B, 2); // PE32
    for (std::size_t at = kPe + 26; at < kSections; ++at) Put(program, kept, at, 0, 1);
    Put(program, kept, kPe + 24 + 92, 16, 4); // entries in the data directory
    Put(program, kept, kSections, 0x747865742E, 8); // ".text"
    Put(program, kept, kSections + 8, 0x1000, 4);
    Put(program, kept, kSections + 12, 0x1000, 4);
    Put(program, kept, kSections + 16, end - 0x200, 4); // its data, to the program's end
    Put(program, kept, kSections + 20, 0x200, 4);
    Put(program, kept, kSections + 24, 0, 16);
  }
}

} // namespace

std::string StandInProgram(const std::string& start, bool length_record) {
  std::string program = start;
  program.resize(kHandProgramSize / 2, '\x90');
  if (length_record) {
    program += kLengthRecordTag;
    for (int i = 0; i < 4; ++i) program += static_cast<char>(kHandProgramSize >> (8 * i));
  }
  program.resize(kHandProgramSize, '\xCC');
  AddHeaders(program, start.size());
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
