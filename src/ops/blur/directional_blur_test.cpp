#include "ops/blur/directional_blur.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parallel.h"
#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using geom::Rect;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;

TEST(MotionBlur, DistanceRules) {
    const auto img = photo_like_image({0, 0, 40, 30}, 4, true);
    const Rect t{5, 5, 35, 25};
    EXPECT_EQ(motion_blur(img, t, true, 30.0f, 0.4f), crop_float_image(img, t));
    EXPECT_EQ(motion_blur(img, t, true, 30.0f, NAN), crop_float_image(img, t));
    EXPECT_EQ(motion_blur(img, t, true, 30.0f, -10.0f), motion_blur(img, t, true, 30.0f, 10.0f));
    // Horizontal motion of a vertical edge: the mean of 3 samples 1 pixel apart.
    FloatImage edge{{0, 0, 1, 1}, {0, 0, 4, 1}, 1};
    EXPECT_THAT(motion_blur(edge, {1, 0, 3, 1}, false, 0.0f, 2.0f), testing::ElementsAre(1.0f / 3, 2.0f / 3));
}

TEST(RadialBlur, AmountRules) {
    const auto img = photo_like_image({0, 0, 40, 30}, 4, true);
    const FilterEnv env{img.rect, color::ColorMode::Rgb, true};
    const Rect t{0, 0, 40, 30};
    auto crop = crop_float_image(img, t);
    for (std::size_t i = 0; i < crop.size(); i += 4) {
        if (crop[i + 3] == 0.0f) crop[i] = crop[i + 1] = crop[i + 2] = 0.0f;  // transparent results carry colour 0
    }
    for (std::uint8_t m : {0, 1}) {
        EXPECT_LT(max_abs_diff(radial_blur(img, t, env, 0.0f, m, 0.5f, 0.5f), crop), 1e-6f);
        EXPECT_EQ(radial_blur(img, t, env, 250.0f, m, 0.3f, 0.6f), radial_blur(img, t, env, 100.0f, m, 0.3f, 0.6f));
    }
    std::vector<float> one;
    std::vector<float> many;
    core::with_thread_count(1, [&] { one = radial_blur(img, t, env, 40.0f, 0, 0.2f, 0.7f); });
    core::with_thread_count(16, [&] { many = radial_blur(img, t, env, 40.0f, 0, 0.2f, 0.7f); });
    EXPECT_EQ(one, many);
}

TEST(SurfaceBlur, PathsAndEdges) {
    // 8-bit content: the histogram path; one off-grid value forces the direct path.
    FloatImage img = photo_like_image({0, 0, 48, 40}, 3, false);
    for (float& v : img.data) v = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
    const Rect t{6, 6, 42, 34};
    const auto hist = surface_blur(img, t, false, 5.0f, 30.0f);
    FloatImage off = img;
    off.data[0] += 1e-4f;  // outside the target, inside the grid
    const auto direct = surface_blur(off, t, false, 5.0f, 30.0f);
    EXPECT_LT(max_abs_diff(hist, direct), 1e-5f);
    EXPECT_NE(hist, crop_float_image(img, t));
    // Radius 0 keeps every value; a threshold below 1 acts as 1.
    EXPECT_EQ(surface_blur(img, t, false, 0.0f, 30.0f), crop_float_image(img, t));
    EXPECT_EQ(surface_blur(img, t, false, 3.0f, 0.2f), surface_blur(img, t, false, 3.0f, 1.0f));
    // At the edge without alpha the outside counts as black; with alpha it is left out.
    FloatImage grey{std::vector<float>(10 * 10, 0.02f), {0, 0, 10, 10}, 1};
    EXPECT_LT(surface_blur(grey, {0, 0, 1, 1}, false, 3.0f, 10.0f)[0], 0.02f);
    FloatImage ga{std::vector<float>(10 * 10 * 2, 0.02f), {0, 0, 10, 10}, 2};
    for (std::size_t i = 1; i < ga.data.size(); i += 2) ga.data[i] = 1.0f;
    EXPECT_FLOAT_EQ(surface_blur(ga, {0, 0, 1, 1}, true, 3.0f, 10.0f)[0], 0.02f);
}

}  // namespace
}  // namespace lf::ops
