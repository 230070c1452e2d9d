#include "ops/trap/trap.h"

#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lf::ops {
namespace {

// A CMYKA image of width w, height h filled with paper white.
std::vector<float> paper(std::size_t w, std::size_t h) {
    std::vector<float> px(w * h * 5, 0.0f);
    for (std::size_t i = 4; i < px.size(); i += 5) px[i] = 1.0f;
    return px;
}

TEST(Trap, SpreadsInksIntoInkedNeighboursOnly) {
    // Cyan in columns 0-2, magenta in columns 3-5, one row; then paper.
    const std::size_t w = 8;
    auto px = paper(w, 1);
    for (std::size_t x = 0; x < 3; ++x) px[x * 5 + 0] = 0.8f;
    for (std::size_t x = 3; x < 6; ++x) px[x * 5 + 1] = 0.6f;
    trap_mask(px, w, 1, 5, 1);
    EXPECT_FLOAT_EQ(px[2 * 5 + 1], 0.6f);  // the cyan edge pixel gets magenta
    EXPECT_FLOAT_EQ(px[3 * 5 + 0], 0.8f);  // the magenta edge pixel gets cyan
    EXPECT_FLOAT_EQ(px[1 * 5 + 1], 0.0f);  // one column only
    EXPECT_FLOAT_EQ(px[6 * 5 + 1], 0.0f);  // paper stays white
    for (std::size_t x = 0; x < w; ++x) EXPECT_EQ(px[x * 5 + 4], 1.0f);  // alpha untouched

    // NaN and negative inks never spread; a radius beyond the image takes the
    // image-wide maximum for every inked pixel.
    auto odd = paper(4, 4);
    odd[0] = NAN;
    odd[5] = -3.0f;
    odd[5 * 5 + 2] = 0.3f;   // yellow at (1, 1)
    odd[15 * 5 + 3] = 0.9f;  // black at (3, 3)
    trap_mask(odd, 4, 4, 5, 1000);
    EXPECT_FLOAT_EQ(odd[5 * 5 + 3], 0.9f);
    EXPECT_FLOAT_EQ(odd[15 * 5 + 2], 0.3f);
    EXPECT_FLOAT_EQ(odd[2 * 5 + 2], 0.0f);  // paper

    auto three = std::vector<float>{0.5f, 0.0f, 0.0f};
    trap_mask(three, 1, 1, 3, 2);
    EXPECT_THAT(three, testing::ElementsAre(0.5f, 0.0f, 0.0f));
}

TEST(Trap, RowKernelsClipAtEdges) {
    const std::vector<float> row{0.1f, 0.9f, 0.2f, 0.0f, 0.7f};  // one channel
    std::vector<float> out(5);
    trap_dilate_horizontal(row, 5, 1, 0, 1, 0, out);
    EXPECT_THAT(out, testing::ElementsAre(0.9f, 0.9f, 0.9f, 0.7f, 0.7f));
    const std::vector<float> plane{0.1f, 0.5f, 0.3f};  // 1 x 3
    std::vector<float> v(1);
    trap_dilate_vertical(plane, 1, 3, 1, 0, v);
    EXPECT_EQ(v[0], 0.5f);
}

}  // namespace
}  // namespace lf::ops
