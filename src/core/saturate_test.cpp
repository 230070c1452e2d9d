#include "core/saturate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lf {
namespace {

TEST(SaturatingCast, NanZeroAndLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ((saturating_cast<std::uint8_t>(nan)), 0);
    EXPECT_EQ((saturating_cast<std::uint8_t>(-3.0f)), 0);
    EXPECT_EQ((saturating_cast<std::uint8_t>(255.9f)), 255);
    EXPECT_EQ((saturating_cast<std::uint8_t>(1e9f)), 255);
    EXPECT_EQ((saturating_cast<std::uint16_t>(65535.5f)), 65535);
    EXPECT_EQ((saturating_cast<std::int32_t>(inf)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ((saturating_cast<std::int32_t>(-inf)), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ((saturating_cast<std::int32_t>(2147483648.0f)), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ((saturating_cast<std::int64_t>(9.3e18)), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ((saturating_cast<std::int32_t>(-7.9)), -7);
    EXPECT_EQ((saturating_cast<std::int32_t>(7.9)), 7);
    EXPECT_EQ((saturating_round<std::int32_t>(-2.5)), -3);
    EXPECT_EQ((saturating_round<std::int32_t>(2.5f)), 3);
}

}  // namespace
}  // namespace lf
