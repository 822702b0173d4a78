// The conversion the Win32 side of the tool makes between the archive's file times and the
// system's FILETIME: a creation time (or any other) comes back to the tick, across the
// 32-bit halves.
#include <gtest/gtest.h>

#include "platform/file_time_halves.hpp"

namespace platform {
namespace {

TEST(FileTimeHalves, EveryTimeComesBackToTheTick) {
  for (const std::uint64_t ticks : {0ull, 1ull, 0xFFFFFFFFull, 0x100000000ull, 133000000000000001ull,
                                    116444736000000000ull + 1234567, 0xFFFFFFFFFFFFFFFFull}) {
    const FileTimeHalves halves = HalvesOfFileTime(ticks);
    EXPECT_EQ(FileTimeOfHalves(halves.low, halves.high), ticks) << ticks;
  }
  // A creation time of 2022: the high half carries its upper bits, the low half the rest.
  const FileTimeHalves created = HalvesOfFileTime(133000000000000001ull);
  EXPECT_EQ(created.high, 30966475u);
  EXPECT_EQ(created.low, static_cast<std::uint32_t>(133000000000000001ull - (30966475ull << 32)));
}

} // namespace
} // namespace platform
