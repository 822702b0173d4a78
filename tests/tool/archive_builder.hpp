// Self-extracting files built by hand from the format code, with a stand-in program in
// front, for testing what the tool reads independently of what it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/member_record.hpp"

namespace vorrin::test {

struct HandMember {
  std::string name; // as stored; a folder's ends in "\."
  std::string contents;
  FileTimes times{};
};

// The first bytes of stand-in programs: the kinds the tool tells apart. A Windows one gets
// the headers of a 32-bit program after what its start gives, a Linux one those of a
// 64-bit ELF program after its first four bytes: either ends where its headers say, as an
// expander does. A program of no known kind has no headers: its archive is found only at
// the offset the user names.
inline constexpr const char* kWindowsProgramStart = "MZ stand-in expander";
inline constexpr const char* kLinuxProgramStart = "\x7F" "ELF stand-in expander";
inline constexpr const char* kUnknownProgramStart = "stand-in program of no known kind";

struct HandArchive {
  std::string program_start = kWindowsProgramStart;
  std::string comment;
  std::string launch_name;
  std::string password;    // empty: unprotected
  bool length_record = true; // whether the stand-in program carries its length record
  std::vector<HandMember> members;
  std::string more_records;                     // bytes as they are, after the members' records
  std::size_t cut_plain_at = std::string::npos; // end the member records early
};

// The stand-in program's length.
inline constexpr std::size_t kHandProgramSize = 777;

std::string BuildArchive(const HandArchive& plan);

// A stand-in program of kHandProgramSize bytes that begins with `start`, for `--stub PATH`,
// with the headers that kind of program has.
std::string StandInProgram(const std::string& start, bool length_record = true);

} // namespace vorrin::test
