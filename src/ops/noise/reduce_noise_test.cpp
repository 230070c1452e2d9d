#include "ops/noise/reduce_noise.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using color::ColorMode;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;

TEST(ReduceNoise, NeutralAndRoundTrip) {
    const auto img = photo_like_image({0, 0, 48, 40}, 4, true);
    const geom::Rect t{5, 5, 43, 35};
    ReduceNoiseParams off{0, 60, 0, 0, false};
    EXPECT_EQ(reduce_noise(img, t, ColorMode::Rgb, true, off), crop_float_image(img, t));
    // Only colour smoothing at a tiny amount: the split and rebuild give back RGB closely.
    ReduceNoiseParams tiny{0, 60, 1e-6f, 0, false};
    EXPECT_LT(max_abs_diff(reduce_noise(img, t, ColorMode::Rgb, true, tiny), crop_float_image(img, t)), 1e-4f);
    // Smoothing lowers the variation; alpha stays.
    ReduceNoiseParams strong{10, 0, 100, 0, false};
    const auto smooth = reduce_noise(img, t, ColorMode::Rgb, true, strong);
    const auto crop = crop_float_image(img, t);
    double var_in = 0, var_out = 0;
    for (std::size_t i = 4; i < crop.size(); i += 4) {
        var_in += std::pow(crop[i] - crop[i - 4], 2);
        var_out += std::pow(smooth[i] - smooth[i - 4], 2);
        EXPECT_EQ(smooth[i + 3], crop[i + 3]);
    }
    EXPECT_LT(var_out, var_in);
}

TEST(ReduceNoise, GreyLayoutsAndDeblocking) {
    const auto grey = photo_like_image({0, 0, 32, 32}, 1, false);
    ReduceNoiseParams colour_only{0, 60, 100, 0, false};
    EXPECT_EQ(reduce_noise(grey, grey.rect, ColorMode::Grayscale, false, colour_only), grey.data);
    // Deblocking never touches the outermost rows and columns.
    ReduceNoiseParams jpeg{0, 60, 0, 0, true};
    const auto out = reduce_noise(grey, grey.rect, ColorMode::Grayscale, false, jpeg);
    for (std::size_t x = 0; x < 32; ++x) {
        EXPECT_EQ(out[x], grey.data[x]);
        EXPECT_EQ(out[31 * 32 + x], grey.data[31 * 32 + x]);
    }
    EXPECT_NE(out, grey.data);
    // A constant plane is a fixed point of the guided filter.
    std::vector<float> flat(100, 0.3f);
    for (float v : guided_filter(flat, flat, 10, 10, 3, 0.01f)) EXPECT_NEAR(v, 0.3f, 1e-6f);
}

}  // namespace
}  // namespace lf::ops
