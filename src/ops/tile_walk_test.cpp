#include "ops/tile_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/panic.h"

namespace lf::ops {
namespace {

using geom::Rect;

std::vector<Rect> walk(const Rect& r) {
    std::vector<Rect> out;
    TileRectIter it(r);
    while (auto c = tile_rect_iter_next(it)) out.push_back(*c);
    return out;
}

TEST(TileRectIter, WalksClippedCells) {
    EXPECT_THAT(walk({-10, 0, 300, 10}),
                testing::ElementsAre(Rect{-10, 0, 0, 10}, Rect{0, 0, 256, 10}, Rect{256, 0, 300, 10}));
    EXPECT_TRUE(walk({5, 5, 5, 50}).empty());
    EXPECT_THAT(walk({250, 250, 260, 260}), testing::ElementsAre(Rect{250, 250, 256, 256}, Rect{256, 250, 260, 256},
                                                                 Rect{250, 256, 256, 260}, Rect{256, 256, 260, 260}));
    // The far end saturates at the i32 range.
    EXPECT_THAT(walk({INT32_MAX - 3, 0, INT32_MAX, 1}), testing::ElementsAre(Rect{INT32_MAX - 3, 0, INT32_MAX, 1}));
    // From both ends: each cell once.
    TileRectIter it({0, 0, 600, 300});
    std::vector<Rect> seen{*it.next_back(), *it.next(), *it.next_back()};
    while (auto c = it.next()) seen.push_back(*c);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], (Rect{512, 256, 600, 300}));
    EXPECT_EQ(seen[1], (Rect{0, 0, 256, 256}));
}

TEST(WarpTileIter, SkipsStillTiles) {
    // A 9 x 2 grid 100 px apart from (0, 0); only the point at column 8 moves.
    std::vector<std::array<float, 2>> offsets(18, {0.0f, 0.0f});
    offsets[8] = {0.0f, 1.5f};
    const DisplacementGrid grid{offsets, 9, 2, 0, 0, 100.0};
    WarpTileIter it{TileRectIter({0, 0, 800, 100}), grid};
    std::vector<Rect> cells;
    while (auto c = it.next()) cells.push_back(*c);
    // Tile 0 reaches grid columns 0..5 (still); tiles 1..3 reach column 8.
    EXPECT_THAT(cells, testing::ElementsAre(Rect{256, 0, 512, 100}, Rect{512, 0, 768, 100}, Rect{768, 0, 800, 100}));
    offsets[8] = {NAN, 0.0f};  // NaN counts as moving
    EXPECT_TRUE(grid_moves_tile(grid, {0, 0, 800, 100}, 3, 0));
    EXPECT_FALSE(grid_moves_tile(grid, {0, 0, 800, 100}, 9, 0));  // outside the rectangle
    EXPECT_THROW(grid_moves_tile(DisplacementGrid{{}, 0, 0, 0, 0, 1.0}, {0, 0, 10, 10}, 0, 0), Panic);
}

TEST(TileWalkPasses, DiscsHashesAndFetches) {
    auto count = [](std::int32_t r) {
        DiscOffsets d(r);
        int n = 0;
        while (d.next()) ++n;
        return n;
    };
    EXPECT_EQ(count(0), 1);
    EXPECT_EQ(count(1), 9);
    EXPECT_EQ(count(2), 21);

    const std::vector<std::uint8_t> bytes{255, 0};
    SelectionCoverageIter cov{{0, 0, 3, 1}, CoverageMaskView{{0, 0, 2, 1}, bytes}};
    EXPECT_EQ(*cov.next(), 1.0f);
    EXPECT_EQ(*cov.next(), 0.0f);
    EXPECT_EQ(*cov.next(), 0.0f);  // outside the mask
    EXPECT_FALSE(cov.next());
    SelectionCoverageIter none{{0, 0, 3, 1}, std::nullopt};
    EXPECT_FALSE(none.next());

    for (std::uint32_t v : {0u, 1u, 0xffffffffu, 123456789u}) {
        const float h = noise_hash(v);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 1.0f);
    }
    // A pixel right at a cell's jittered point keeps that cell; the seed moves points.
    const auto c = nearest_jittered_cell(50, 50, 0, 0, 10, 7);
    EXPECT_EQ(nearest_jittered_cell(50, 50, 0, 0, 10, 7), c);
    EXPECT_LE(std::abs(c.first - 5), 1);

    FloatImage map{{1, 2, 3, 4}, {0, 0, 2, 2}, 1};
    EXPECT_EQ(displace_map_fetch(-5, -5, map, 2, 2, 1, 1, 0), 4.0f);
    EXPECT_EQ(displace_map_fetch(-5, -5, map, 2, 2, 5, 0, 0), 0.0f);

    std::vector<float> plane(4 * 2, 1.0f);
    halftone_modulate_rows(plane, 4, "line", 0.0, 0.0, 0.0, 0.0);  // cos 0 = 1
    EXPECT_THAT(plane, testing::Each(testing::FloatEq(0.7f)));
}

}  // namespace
}  // namespace lf::ops
