#include "ops/distort/distortions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parallel.h"
#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using geom::Rect;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;

TEST(Distortions, NeutralSettingsAreIdentities) {
    const auto img = photo_like_image({0, 0, 40, 30}, 3, false);
    const FilterEnv env{img.rect, color::ColorMode::Rgb, false};
    const auto crop = crop_float_image(img, img.rect);
    EXPECT_LT(max_abs_diff(spherize_kernel(img, img.rect, env, 0.0f, 0), crop), 1e-6f);
    EXPECT_LT(max_abs_diff(ripple_kernel(img, img.rect, env, 0.0f, 1), crop), 1e-6f);
    EXPECT_LT(max_abs_diff(twirl_kernel(img, img.rect, env, 0.0f), crop), 1e-6f);
    // An empty area leaves the image unchanged.
    const FilterEnv none{{}, color::ColorMode::Rgb, false};
    EXPECT_EQ(pinch_kernel(img, {0, 0, 2, 2}, none, 50.0f), crop_float_image(img, {0, 0, 2, 2}));
    EXPECT_EQ(twirl_kernel(img, {0, 0, 2, 2}, none, 50.0f), crop_float_image(img, {0, 0, 2, 2}));
    // Pinch and Spherize at the exact centre sample the centre itself.
    FloatImage odd = photo_like_image({0, 0, 3, 3}, 1, false);
    const FilterEnv e3{odd.rect, color::ColorMode::Grayscale, false};
    EXPECT_FLOAT_EQ(pinch_kernel(odd, {1, 1, 2, 2}, e3, 100.0f)[0], odd.data[4]);
    EXPECT_FLOAT_EQ(spherize_kernel(odd, {1, 1, 2, 2}, e3, 100.0f, 0)[0], odd.data[4]);
}

TEST(Distortions, WaveAndPolar) {
    const auto img = photo_like_image({0, 0, 64, 48}, 4, true);
    const FilterEnv env{img.rect, color::ColorMode::Rgb, true};
    WaveParams p;
    p.generators = 0;
    WaveParams one = p;
    one.generators = 1;
    EXPECT_EQ(wave_kernel(img, img.rect, env, p), wave_kernel(img, img.rect, env, one));
    p.generators = 999;
    WaveParams sixty_four = p;
    sixty_four.generators = 64;
    EXPECT_EQ(wave_kernel(img, img.rect, env, p), wave_kernel(img, img.rect, env, sixty_four));
    std::vector<float> a;
    std::vector<float> b;
    core::with_thread_count(1, [&] { a = wave_kernel(img, img.rect, env, p); });
    core::with_thread_count(16, [&] { b = wave_kernel(img, img.rect, env, p); });
    EXPECT_EQ(a, b);
    // Rectangular to polar: the corners lie beyond the largest radius and read zero.
    const auto polar = polar_coordinates_kernel(img, img.rect, env, 0);
    EXPECT_THAT(std::vector<float>(polar.begin(), polar.begin() + 4), testing::Each(0.0f));
}

}  // namespace
}  // namespace lf::ops
