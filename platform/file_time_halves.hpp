// A Windows file time (100 ns since 1601) as the system's FILETIME holds it: two 32-bit
// halves. The Win32 side of the tool reads and sets all three times of a file, creation
// included, through these, with no other conversion: the archive keeps the same unit.
#pragma once

#include <cstdint>

namespace platform {

struct FileTimeHalves {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
};

constexpr FileTimeHalves HalvesOfFileTime(std::uint64_t ticks) {
  return {static_cast<std::uint32_t>(ticks & 0xFFFFFFFFu), static_cast<std::uint32_t>(ticks >> 32)};
}

constexpr std::uint64_t FileTimeOfHalves(std::uint32_t low, std::uint32_t high) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

} // namespace platform
