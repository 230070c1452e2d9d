#include "doc/blend_if.h"

#include <gtest/gtest.h>

#include <limits>

namespace lf::doc {
namespace {

TEST(BlendIf, SetChannelPadsAndTrims) {
    BlendIf b;
    EXPECT_TRUE(b.is_default());
    const std::array<std::uint8_t, 8> split{10, 40, 200, 255, 0, 0, 255, 255};
    b.set_channel(3, split);
    ASSERT_EQ(b.ranges.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(b.ranges[i].is_full());
    EXPECT_EQ(b.ranges[3].to_bytes(), split);
    EXPECT_EQ(b.ranges[3].this_layer.black, (std::array<std::uint8_t, 2>{10, 40}));
    EXPECT_FALSE(b.is_default());
    EXPECT_EQ(b.channel(3).to_bytes(), split);
    EXPECT_TRUE(b.channel(9).is_full());

    b.set_channel(1, split);
    b.set_channel(3, BlendIfEntry{});
    EXPECT_EQ(b.ranges.size(), 2u);  // trailing full entries trimmed back to the last set one
    b.set_channel(1, BlendIfEntry{});
    EXPECT_TRUE(b.ranges.empty());

    // A full entry far past the end changes nothing.
    b.set_channel(std::numeric_limits<std::size_t>::max(), BlendIfEntry{});
    EXPECT_TRUE(b.ranges.empty());
}

TEST(BlendIf, DefaultMeansEveryEntryFull) {
    BlendIf b{{BlendIfEntry{}, BlendIfEntry{}}};
    EXPECT_TRUE(b.is_default());
    b.ranges[1].underlying.white[0] = 254;
    EXPECT_FALSE(b.is_default());
    EXPECT_EQ(BlendIfEntry{}.to_bytes(), (std::array<std::uint8_t, 8>{0, 0, 255, 255, 0, 0, 255, 255}));
}

}  // namespace
}  // namespace lf::doc
