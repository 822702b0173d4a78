/*
 * Pins the rebuild schedule from member_format.hpp. RebuildDue holds at every multiple of 256
 * below 2048 and at every multiple of 1024 from 2048 on. NextRebuild is checked against a
 * brute-force search for the next due point, and at the top of the 32-bit range.
 */
#include <gtest/gtest.h>

#include "container/member_format.hpp"

namespace vorrin {
namespace {

TEST(RebuildDue, EveryQuarterThousandFirstThenEveryThousand) {
  for (std::int32_t k : {0, 256, 512, 768, 1024, 1280, 1536, 1792, 2048, 3072, 4096, 5120, 1 << 20})
    EXPECT_TRUE(RebuildDue(k)) << k;
  for (std::int32_t k : {1, 255, 257, 2047, 2304, 2560, 2816, 3328, 3584, 4095, 5376})
    EXPECT_FALSE(RebuildDue(k)) << k;
}

TEST(RebuildDue, CountOfBuildsInTheFirstTenThousandSymbols) {
  int builds = 0;
  for (std::int32_t k = 0; k < 10240; ++k) builds += RebuildDue(k) ? 1 : 0;
  EXPECT_EQ(builds, 8 + 8); // 0..1792 by 256, then 2048..9216 by 1024
}

TEST(NextRebuild, IsTheNextPointWhereARebuildIsDue) {
  std::int64_t expected = 0;
  for (std::int32_t k = 0; k < 12000; ++k) {
    if (k >= expected)
      for (expected = k + 1; !RebuildDue(static_cast<std::int32_t>(expected));) ++expected;
    ASSERT_EQ(NextRebuild(k), expected) << k;
  }
  // 2147483646 is not a multiple of 1024, so the next due point is 2^31, one past the int32 range;
  // that is why NextRebuild returns an int64.
  EXPECT_EQ(NextRebuild(2147483646), std::int64_t{1} << 31);
}

} // namespace
} // namespace vorrin
