#include "ops/blur/shaped_blur.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parallel.h"
#include "ops/blur/separable_convolve.h"
#include "ops/filter/float_image_peer.h"

namespace lf::ops {
namespace {

using color::ColorMode;
using geom::Rect;
using testing_peer::max_abs_diff;
using testing_peer::photo_like_image;

TEST(Apertures, ShapesCoverTheExpectedPixels) {
    struct Case {
        float radius;
        std::uint8_t shape;
        double weight;
    };
    const Case cases[] = {
        {1.0f, 0, 5},     // circle: the plus sign
        {2.0f, 2, 25},    // square
        {2.0f, 3, 13},    // diamond
        {0.4f, 0, 1},     // below half a pixel
        {NAN, 5, 1},
        {3.0f, 8, 13},    // cross: only row 0 and column 0 lie within 0.3 r
    };
    for (const auto& c : cases) EXPECT_EQ(shape_aperture(c.radius, c.shape).weight, c.weight) << int(c.shape);
    // The ring leaves its centre out; the star, heart, hexagon and triangle lie inside the square.
    const auto ring = shape_aperture(10.0f, 1);
    for (const auto& s : ring.spans) EXPECT_FALSE(s.dy == 0 && s.a <= 0 && s.b >= 0);
    for (std::uint8_t shape : {4, 5, 6, 7}) {
        const auto a = shape_aperture(10.0f, shape);
        EXPECT_GT(a.weight, 50.0);
        EXPECT_LT(a.weight, 441.0);
    }
    // Lens apertures: a circle at full curvature, a smaller n-gon without it.
    EXPECT_EQ(lens_aperture(6.0f, 6, 1.0f, 0.0f).weight, shape_aperture(6.0f, 0).weight);
    EXPECT_LT(lens_aperture(6.0f, 3, 0.0f, 0.0f).weight, lens_aperture(6.0f, 8, 0.0f, 0.0f).weight);
}

TEST(ShapeBlur, SquareIsABoxWithTransparentOutside) {
    const Rect r{0, 0, 60, 40};
    const auto img = photo_like_image(r, 3, false);
    const std::vector<float> five(5, 0.2f);
    EXPECT_LT(max_abs_diff(shape_blur(img, r, false, 2.0f, 2), separable_convolve(img, r, five, five, false)), 2e-6f);
    // Below half a pixel: unchanged, except transparent colour becomes 0.
    EXPECT_EQ(shape_blur(img, r, false, 0.3f, 0), crop_float_image(img, r));
    FloatImage clear{{0.5f, 0.0f}, {0, 0, 1, 1}, 2};
    EXPECT_THAT(shape_blur(clear, clear.rect, true, 0.0f, 0), testing::ElementsAre(0.0f, 0.0f));
}

// Bands of rows build their own tables; the pixels equal those of one table
// over the whole image.
TEST(ShapeBlur, BandTablesGiveTheWholeTablesPixels) {
    const Rect r{-5, 7, 90, 200};
    const auto img = photo_like_image(r, 4, true);
    const Aperture a = shape_aperture(9.0f, 6);
    auto pre = img.data;
    for (std::size_t i = 0; i < pre.size(); i += 4)
        for (int j = 0; j < 3; ++j) pre[i + j] *= pre[i + 3];
    const auto table = row_prefix_sums(pre, std::size_t(r.width()), std::size_t(r.height()), 4);
    const Rect target{0, 20, 80, 190};
    std::vector<float> whole;
    for (std::int32_t y = target.y0; y < target.y1; ++y) {
        for (std::int32_t x = target.x0; x < target.x1; ++x) {
            double m[4];
            table.span_mean(a, x - r.x0, y - r.y0, m);
            float px[4] = {float(m[0]), float(m[1]), float(m[2]), float(m[3])};
            for (int j = 0; j < 3; ++j) px[j] = px[3] > 1e-7f ? px[j] / px[3] : 0.0f;
            whole.insert(whole.end(), px, px + 4);
        }
    }
    std::vector<float> one;
    std::vector<float> many;
    core::with_thread_count(1, [&] { one = aperture_blur(img, target, true, a); });
    core::with_thread_count(16, [&] { many = aperture_blur(img, target, true, a); });
    EXPECT_EQ(one, whole);
    EXPECT_EQ(many, whole);
}

TEST(LensBlur, LevelsBoostAndNoise) {
    const Rect r{0, 0, 50, 50};
    const auto img = photo_like_image(r, 4, true);
    LensBlurParams p;
    p.radius = 8.0f;
    // Without a depth source every pixel takes the full-radius aperture.
    EXPECT_EQ(lens_blur(img, r, ColorMode::Rgb, true, p), aperture_blur(img, r, true, lens_aperture(8.0f, 6, 0.0f, 0.0f)));
    // Monochromatic noise adds one value to every colour channel; the seed repeats.
    p.noise = 100.0f;
    p.monochromatic = true;
    p.seed = 3;
    const auto noisy = lens_blur(img, r, ColorMode::Rgb, true, p);
    const auto plain = aperture_blur(img, r, true, lens_aperture(8.0f, 6, 0.0f, 0.0f));
    for (std::size_t i = 0; i < noisy.size(); i += 4) {
        if (!(plain[i + 3] > 0.0f)) continue;
        EXPECT_NEAR(noisy[i] - plain[i], noisy[i + 1] - plain[i + 1], 1e-5f);
    }
    EXPECT_EQ(lens_blur(img, r, ColorMode::Rgb, true, p), noisy);
    // A boost brightens bright pixels only.
    LensBlurParams b;
    b.radius = 0.0f;
    b.brightness = 100.0f;
    b.threshold = 128.0f;
    FloatImage two{{0.9f, 0.9f, 0.9f, 1.0f, 0.2f, 0.2f, 0.2f, 1.0f}, {0, 0, 2, 1}, 4};
    const auto boosted = lens_blur(two, two.rect, ColorMode::Rgb, true, b);
    EXPECT_FLOAT_EQ(boosted[0], 0.9f * 5.0f);
    EXPECT_FLOAT_EQ(boosted[4], 0.2f);
}

TEST(SmartBlur, EdgesAndRejection) {
    FloatImage flat{std::vector<float>(10 * 10 * 2, 0.5f), {0, 0, 10, 10}, 2};
    for (std::size_t i = 1; i < flat.data.size(); i += 2) flat.data[i] = 1.0f;
    const Rect inner{1, 1, 9, 9};
    const auto edges = smart_blur(flat, inner, ColorMode::Grayscale, true, 3.0f, 25.0f, 2, 1);
    for (std::size_t i = 0; i < edges.size(); i += 2) {
        EXPECT_EQ(edges[i], 0.0f);      // black away from the border
        EXPECT_EQ(edges[i + 1], 1.0f);  // alpha kept
    }
    EXPECT_EQ(smart_blur(flat, inner, ColorMode::Grayscale, true, 3.0f, 25.0f, 2, 2), crop_float_image(flat, inner));
    // The border pixel sees the black outside: white.
    EXPECT_EQ(smart_blur(flat, {0, 0, 1, 1}, ColorMode::Grayscale, true, 3.0f, 25.0f, 2, 1)[0], 1.0f);
    // Normal mode averages similar samples and leaves a lone outlier alone.
    FloatImage spot = flat;
    spot.data[spot.index(5, 5)] = 0.9f;
    const auto out = smart_blur(spot, spot.rect, ColorMode::Grayscale, true, 2.0f, 5.0f, 2, 0);
    EXPECT_FLOAT_EQ(out[spot.index(5, 5)], 0.9f);
    EXPECT_FLOAT_EQ(out[spot.index(2, 2)], 0.5f);
}

}  // namespace
}  // namespace lf::ops
