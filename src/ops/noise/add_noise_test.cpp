#include "ops/noise/add_noise.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using geom::Rect;

TEST(AddNoise, SeamlessBoundedAndMonochromatic) {
    const auto img = testing_peer::photo_like_image({0, 0, 40, 30}, 4, true);
    const auto whole = add_noise(img, img.rect, true, 50.0f, false, false, 9);
    const Rect part{13, 7, 29, 22};
    const auto tile = add_noise(img, part, true, 50.0f, false, false, 9);
    for (std::int32_t y = part.y0; y < part.y1; ++y) {
        for (std::int32_t x = part.x0; x < part.x1; ++x) {
            for (std::size_t c = 0; c < 4; ++c) {
                EXPECT_EQ(tile[((y - part.y0) * part.width() + (x - part.x0)) * 4 + c], whole[img.index(x, y) + c]);
            }
        }
    }
    const auto crop = crop_float_image(img, img.rect);
    const auto small = add_noise(img, img.rect, true, 0.1f, false, false, 0);
    const auto mono = add_noise(img, img.rect, true, 100.0f, true, true, 5);
    for (std::size_t i = 0; i < crop.size(); i += 4) {
        EXPECT_EQ(small[i + 3], crop[i + 3]);  // alpha never changes
        if (crop[i + 3] <= 0.0f) {
            EXPECT_EQ(small[i], crop[i]);  // transparent pixels keep their colour
            continue;
        }
        for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(std::fabs(small[i + k] - crop[i + k]), 0.0005f + 1e-7f);
        EXPECT_NEAR(mono[i] - crop[i], mono[i + 1] - crop[i + 1], 1e-6f);
        EXPECT_NEAR(mono[i] - crop[i], mono[i + 2] - crop[i + 2], 1e-6f);
    }
    EXPECT_TRUE(add_noise(img, {3, 3, 3, 9}, true, 10.0f, false, false, 1).empty());
}

}  // namespace
}  // namespace lf::ops
