#include "plugins/band_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lf::plugins {
namespace {

using geom::Rect;

TEST(BandPlan, WidthInTilesByChannelCount) {
    struct Case {
        std::uint32_t channels;
        std::uint32_t tiles;
    } cases[] = {{1, 16}, {2, 8}, {3, 5}, {4, 4}, {5, 3}};
    for (const auto& c : cases) EXPECT_EQ(band_width_tiles({}, c.channels, 0).value(), c.tiles) << c.channels;
    PluginLimits tiny;
    tiny.band_bytes = 1000;  // smaller than one tile: still one tile wide
    EXPECT_EQ(band_width_tiles(tiny, 4, 0).value(), 1u);
    tiny.max_memory_bytes = 1 << 20;
    auto refused = band_width_tiles(tiny, 4, 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "plug-in exceeded its memory budget (a band does not fit in the plug-in's memory)");
}

TEST(BandPlan, BandsFollowTheTileGridIncludingNegativeCoordinates) {
    // Grey (16 tiles), RGB (5) and RGBA (4) plans of one work rectangle.
    const Rect work{-300, 10, 1500, 600};
    struct Case {
        std::uint32_t tiles;
        std::vector<std::int32_t> x_edges;  // band edges along one tile row
    } cases[] = {
        {16, {-300, 1500}},
        {5, {-300, 768, 1500}},
        {4, {-300, 512, 1500}},
    };
    for (const auto& c : cases) {
        auto bands = plan_bands(work, c.tiles);
        const std::size_t per_row = c.x_edges.size() - 1;
        ASSERT_EQ(bands.size(), per_row * 3) << c.tiles;  // rows 0, 1 and 2 of the grid
        for (std::size_t i = 0; i < per_row; ++i) {
            EXPECT_EQ(bands[i].x0, c.x_edges[i]);
            EXPECT_EQ(bands[i].x1, c.x_edges[i + 1]);
        }
        EXPECT_EQ(bands.front().y0, 10);
        EXPECT_EQ(bands.front().y1, 256);
        EXPECT_EQ(bands.back().y0, 512);
        EXPECT_EQ(bands.back().y1, 600);
        std::int64_t area = 0;
        for (const auto& b : bands) area += b.width() * b.height();
        EXPECT_EQ(area, work.width() * work.height());
    }
    EXPECT_TRUE(plan_bands(Rect{}, 4).empty());
}

TEST(BandPlan, BlockGrowsByTheOverlapAndSaturates) {
    EXPECT_EQ(block_of(Rect{0, 0, 256, 256}, 8), (Rect{-8, -8, 264, 264}));
    const auto max = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(block_of(Rect{max - 4, 0, max, 1}, 8).x1, max);
}

TEST(BandPlan, BlendRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float o, n, w;
        BlendKind kind;
        float want;
    } cases[] = {
        {0.25f, nan, 1.0f, BlendKind::Integer, 0.25f},
        {0.25f, INFINITY, 1.0f, BlendKind::FloatColour, 0.25f},
        {0.25f, 1.7f, 1.0f, BlendKind::Integer, 1.0f},
        {0.25f, 1.7f, 1.0f, BlendKind::FloatColour, 1.7f},
        {0.25f, 1.7f, 1.0f, BlendKind::FloatAlpha, 1.0f},
        {0.2f, 0.6f, 0.5f, BlendKind::Integer, 0.4f},
        {0.2f, 1.7f, 0.5f, BlendKind::FloatColour, 0.95f},
        {0.2f, 0.6f, 0.0f, BlendKind::FloatColour, 0.2f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(blend_sample(c.o, c.n, c.w, c.kind), c.want);
}

}  // namespace
}  // namespace lf::plugins
