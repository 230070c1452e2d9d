#include "ops/filter/float_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ops/filter/filter_margin.h"

namespace lf::ops {
namespace {

using geom::Rect;

// A 3 x 2 image at (10, 20), two channels (value, alpha): value = x - 10 + 10 (y - 20).
FloatImage small() {
    return {{0, 1, 1, 1, 2, 0.5f, 10, 1, 11, 0, 12, 1}, {10, 20, 13, 22}, 2};
}

TEST(FloatImage, CropsWithZeroOutside) {
    const auto img = small();
    EXPECT_THAT(crop_float_image(img, {12, 21, 14, 22}), testing::ElementsAre(12, 1, 0, 0));
    EXPECT_THAT(crop_float_image(img, {0, 0, 1, 1}), testing::ElementsAre(0, 0));
    EXPECT_TRUE(crop_float_image(img, {5, 5, 5, 9}).empty());
    EXPECT_THAT(crop_float_image_premultiplied(img, {11, 20, 13, 21}, true), testing::ElementsAre(1, 1, 1, 0.5f));
    EXPECT_THROW(make_float_image({1.0f}, {0, 0, 2, 1}, 1), Panic);
}

TEST(FloatImage, EdgeModes) {
    const auto img = small();
    const Rect frame = img.rect;
    struct Case {
        std::int32_t x, y;
        EdgeMode mode;
        float value;
    };
    const Case cases[] = {
        {9, 20, EdgeMode::Wrap, 2},  {9, 20, EdgeMode::Clamp, 0}, {9, 20, EdgeMode::Zero, 0},
        {15, 25, EdgeMode::Clamp, 12}, {13, 21, EdgeMode::Wrap, 10}, {11, 21, EdgeMode::Zero, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(img.sample_edge_mode(c.x, c.y, 0, c.mode, frame), c.value) << c.x;
    // Inside a frame larger than the image, positions past the image read 0.
    EXPECT_EQ(img.sample_edge_mode(20, 20, 0, EdgeMode::Clamp, {0, 0, 100, 100}), 0.0f);
}

TEST(FloatImage, BilinearSamples) {
    const auto img = small();
    std::array<float, 2> out{};
    img.sample_bilinear(11.5f, 20.5f, EdgeMode::Zero, img.rect, false, out);  // a pixel centre
    EXPECT_THAT(out, testing::ElementsAre(1, 1));
    img.sample_bilinear(11.0f, 20.5f, EdgeMode::Zero, img.rect, false, out);  // halfway between two
    EXPECT_THAT(out, testing::ElementsAre(0.5f, 1));
    img.sample_bilinear(12.0f, 21.5f, EdgeMode::Zero, img.rect, true, out);  // (11, 21) alpha 0 drops out
    EXPECT_THAT(out, testing::ElementsAre(12, 0.5f));
    FloatImage clear{{0.3f, 0.0f}, {0, 0, 1, 1}, 2};
    clear.sample_bilinear(0.5f, 0.5f, EdgeMode::Zero, clear.rect, true, out);
    EXPECT_THAT(out, testing::ElementsAre(0, 0));

    std::array<float, 2> acc{};
    img.accumulate_bilinear(-50.0f, 20.5f, img.rect, false, acc);  // clamped to the first pixel
    EXPECT_THAT(acc, testing::ElementsAre(0, 1));
    EXPECT_THROW(img.accumulate_bilinear(0, 0, Rect{}, false, acc), Panic);
}

TEST(FilterMargin, Reaches) {
    EXPECT_EQ(filter_margin(0, 2.0f).pixels, 7);
    EXPECT_EQ(filter_margin(5, 1000.0f).pixels, 3001);
    EXPECT_EQ(filter_margin(7, NAN).pixels, 1);
    EXPECT_EQ(filter_margin(1, 2.2f).pixels, 4);
    EXPECT_EQ(filter_margin(2, -10.0f).pixels, 7);
    EXPECT_EQ(filter_margin(0, INFINITY).pixels, INT32_MAX);
    EXPECT_TRUE(filter_margin(22, 0.0f).whole_area);
}

}  // namespace
}  // namespace lf::ops
