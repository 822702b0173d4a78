/*
 * Sorts a program by its first bytes: the ELF magic means Linux, while an MZ start leads to the PE
 * header named at 0x3C, whose machine field picks 32- or 64-bit Windows, any other machine giving
 * plain Windows; a failed read or a mismatch gives Unknown.
 */
#include "archive/program_kind.hpp"

#include <algorithm>
#include <iterator>

namespace vorrin {
namespace {

constexpr std::int32_t kNewHeaderPointer = 0x3C; // where the DOS header keeps the PE header's offset
constexpr std::int32_t kFarthestHeader = 1 << 20;  // beyond this, no header of a program stands
constexpr std::uint32_t kMachineI386 = 0x14C, kMachineAmd64 = 0x8664;

} // namespace

ProgramKind KindOfProgram(PositionedReader& file) {
  std::uint8_t start[4] = {};
  if (!file.ReadAt(0, start, sizeof start)) return ProgramKind::Unknown;
  static constexpr std::uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  if (std::equal(std::begin(kElf), std::end(kElf), start)) return ProgramKind::Linux;
  if (start[0] != 'M' || start[1] != 'Z') return ProgramKind::Unknown;
  std::uint8_t pointer[4] = {};
  if (!file.ReadAt(kNewHeaderPointer, pointer, sizeof pointer)) return ProgramKind::Unknown;
  // The pointer is little-endian: bytes 80 00 00 00 give 0x80.
  const std::uint32_t pe = std::uint32_t{pointer[0]} | (std::uint32_t{pointer[1]} << 8) | (std::uint32_t{pointer[2]} << 16) |
                           (std::uint32_t{pointer[3]} << 24);
  std::uint8_t header[6] = {};
  if (pe > static_cast<std::uint32_t>(kFarthestHeader) || !file.ReadAt(static_cast<std::int32_t>(pe), header, sizeof header) ||
      header[0] != 'P' || header[1] != 'E' || header[2] != 0 || header[3] != 0)
    return ProgramKind::Unknown;
  // The machine field follows the four signature bytes, little-endian, so 4C 01 gives 0x14C.
  const std::uint32_t machine = std::uint32_t{header[4]} | (std::uint32_t{header[5]} << 8);
  if (machine == kMachineI386) return ProgramKind::Windows32;
  if (machine == kMachineAmd64) return ProgramKind::Windows64;
  return ProgramKind::Windows;
}

} // namespace vorrin
