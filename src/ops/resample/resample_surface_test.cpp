#include "ops/resample/resample_surface.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parallel.h"
#include "ops/resample/magick_peer.h"

namespace lf::ops {
namespace {

using color::ColorMode;
using color::PixelFormat;
using color::SampleType;
using geom::Rect;

const PixelFormat kRgbF32{ColorMode::Rgb, SampleType::F32, false};
const PixelFormat kGrayF32{ColorMode::Grayscale, SampleType::F32, false};
const PixelFormat kGrayAlphaF32{ColorMode::Grayscale, SampleType::F32, true};

raster::Surface gray_row(std::initializer_list<float> values, std::int32_t x0 = 0) {
    raster::Surface s(kGrayF32);
    std::vector<float> v(values);
    s.write_f32({x0, 0, x0 + std::int32_t(v.size()), 1}, v);
    return s;
}

TEST(ResampleAxisWeights, NearestAndBoxes) {
    // Nearest at scale 2: outputs 0 and 1 take source 0, 2 and 3 take source 1.
    const auto up = resample_axis_weights(0, 4, 2.0, ResampleMethod::Nearest, std::nullopt, 0, 1);
    ASSERT_EQ(up.size(), 4u);
    for (std::size_t d = 0; d < 4; ++d) {
        EXPECT_EQ(up[d].first, std::int32_t(d / 2));
        EXPECT_THAT(up[d].weights, testing::ElementsAre(1.0f));
    }
    // Nearest at scale 0.5 averages two source pixels.
    const auto down = resample_axis_weights(0, 2, 0.5, ResampleMethod::Nearest, std::nullopt, 0, 3);
    EXPECT_EQ(down[1].first, 2);
    EXPECT_THAT(down[1].weights, testing::ElementsAre(0.5f, 0.5f));
    // Bicubic at scale 1 is the identity.
    for (const auto& w : resample_axis_weights(0, 5, 1.0, ResampleMethod::Bicubic, std::nullopt, 0, 4)) {
        float sum = 0;
        for (float x : w.weights) sum += x;
        EXPECT_FLOAT_EQ(sum + w.outside, 1.0f);
    }
    // Weights past the source go outside; with a clamp they fold onto the edge.
    const auto edge = resample_axis_weights(0, 1, 1.0, ResampleMethod::Bilinear, std::nullopt, 0, 9);
    EXPECT_FLOAT_EQ(edge[0].outside, 0.0f);
    const auto half = resample_axis_weights(0, 1, 2.0, ResampleMethod::Bilinear, std::nullopt, 0, 9);
    EXPECT_FLOAT_EQ(half[0].outside, 0.25f);  // centre -0.25: index -1 weighs 0.25
    const auto folded = resample_axis_weights(0, 1, 2.0, ResampleMethod::Bilinear, std::pair{0, 9}, 0, 9);
    EXPECT_FLOAT_EQ(folded[0].outside, 0.0f);
    EXPECT_THAT(folded[0].weights, testing::ElementsAre(1.0f));
}

TEST(ResampleAxisWeights, DegenerateScalesStayBounded) {
    for (double s : {0.0, -1.0, double(NAN), double(INFINITY), -double(INFINITY)}) {
        const auto w = resample_axis_weights(0, 3, s, ResampleMethod::Lanczos, std::nullopt, 0, 99);
        ASSERT_EQ(w.size(), 3u);
        for (const auto& e : w) EXPECT_FLOAT_EQ(e.outside, 1.0f) << s;
    }
    // A tiny scale is raised to 1 / extent: one output covers the whole source
    // with a bounded run.
    const auto tiny = resample_axis_weights(0, 1, 1e-300, ResampleMethod::Lanczos, std::nullopt, 0, 99);
    ASSERT_EQ(tiny.size(), 1u);
    EXPECT_LE(tiny[0].weights.size(), 100u);
}

TEST(ResampleSurface, TableOfFacts) {
    // Scale 1 reproduces the source (Bicubic and Bilinear).
    const auto src = gray_row({0.1f, 0.7f, 0.3f, 0.9f});
    for (auto m : {ResampleMethod::Bicubic, ResampleMethod::Bilinear, ResampleMethod::Lanczos}) {
        EXPECT_EQ(resample_surface(src, 1.0, 1.0, m).read_f32({0, 0, 4, 1}), src.read_f32({0, 0, 4, 1}));
    }
    // Nearest at scale 2.
    const auto near = resample_surface(gray_row({0.2f, 0.8f}), 2.0, 1.0, ResampleMethod::Nearest);
    EXPECT_THAT(near.read_f32({0, 0, 4, 1}), testing::ElementsAre(0.2f, 0.2f, 0.8f, 0.8f));
    // The destination rounds outward: content at x 1..3 scaled by 0.5 covers 0..2.
    const auto out = resample_surface(gray_row({0.5f, 0.5f}, 1), 0.5, 1.0, ResampleMethod::Bilinear);
    EXPECT_EQ(out.content_bounds(), (Rect{0, 0, 2, 1}));
    // No content: an empty surface of the same format and default pixel.
    const auto blank = raster::Surface::filled(kGrayAlphaF32, {0.3f, 0.5f});
    const auto r = resample_surface(blank, 2.0, 2.0, ResampleMethod::Bicubic);
    EXPECT_TRUE(r.tiles.empty());
    EXPECT_EQ(r.format, kGrayAlphaF32);
    EXPECT_EQ(r.default_pixel, blank.default_pixel);
    // Bad scales give an empty surface.
    for (double s : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        EXPECT_TRUE(resample_surface(src, s, 1.0, ResampleMethod::Bicubic).tiles.empty()) << s;
        EXPECT_TRUE(resample_surface(src, 1.0, s, ResampleMethod::Bicubic).tiles.empty()) << s;
    }
    // A scale far below one pixel gives one pixel, the mean-ish of the row.
    const auto one = resample_surface(src, 1e-12, 1.0, ResampleMethod::Bilinear);
    EXPECT_EQ(one.content_bounds(), (Rect{0, 0, 1, 1}));
}

TEST(ResampleSurface, ClipStopsEdgeFadingAndTransparencyClearsColour) {
    raster::Surface s(kGrayAlphaF32);  // transparent default
    s.fill_rect({0, 0, 8, 8}, std::array{0.6f, 1.0f});
    const auto faded = resample_surface(s, 1.5, 1.5, ResampleMethod::Bicubic);
    std::array<float, 2> px{};
    faded.pixel_f32(0, 0, px);
    EXPECT_LT(px[1], 1.0f);  // the transparent outside creeps in
    const auto clipped = resample_surface(s, 1.5, 1.5, ResampleMethod::Bicubic, Rect{0, 0, 8, 8});
    for (std::int32_t i = 0; i < 12; ++i) {
        clipped.pixel_f32(i, 0, px);
        EXPECT_FLOAT_EQ(px[1], 1.0f) << i;
        EXPECT_NEAR(px[0], 0.6f, 1e-6f) << i;
    }
    // Far outside the content alpha is 0 and so is colour.
    faded.pixel_f32(-1, -1, px);
    EXPECT_THAT(px, testing::ElementsAre(0.0f, 0.0f));
}

TEST(ResampleSurface, PreserveDetailsSharpensOnlyEnlargements) {
    raster::Surface s(kRgbF32);
    std::vector<float> v(40 * 30 * 3);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = float((i * 31) % 97) / 96.0f;
    s.write_f32({0, 0, 40, 30}, v);
    EXPECT_TRUE(resample_surface(s, 0.5, 0.7, ResampleMethod::PreserveDetails) ==
                resample_surface(s, 0.5, 0.7, ResampleMethod::Lanczos));
    const auto up = resample_surface(s, 2.0, 2.0, ResampleMethod::PreserveDetails);
    const auto plain = resample_surface(s, 2.0, 2.0, ResampleMethod::Lanczos);
    EXPECT_FALSE(up == plain);
    EXPECT_EQ(up.content_bounds(), plain.content_bounds());
}

// A 256-row strip without tiles stands in for its default pixels without a read.
TEST(ResampleSurface, EmptyStripsEqualReadingDefaults) {
    raster::Surface sparse = raster::Surface::filled(kGrayF32, {0.25f});
    sparse.fill_rect({0, 0, 20, 3}, std::array{0.9f});
    sparse.fill_rect({0, 600, 20, 603}, std::array{0.1f});
    raster::Surface dense = sparse;
    dense.fill_rect({0, 256, 20, 512}, std::array{0.25f});  // the same pixels, stored
    ASSERT_TRUE(sparse.read_f32({0, 0, 20, 603}) == dense.read_f32({0, 0, 20, 603}));
    const Rect clip{0, 0, 20, 603};
    const auto a = resample_surface(sparse, 1.0, 0.01, ResampleMethod::Bicubic, clip);
    const auto b = resample_surface(dense, 1.0, 0.01, ResampleMethod::Bicubic, clip);
    const auto ra = a.read_f32({0, 0, 20, 7});
    const auto rb = b.read_f32({0, 0, 20, 7});
    for (std::size_t i = 0; i < ra.size(); ++i) EXPECT_NEAR(ra[i], rb[i], 1e-6f);
}

TEST(ResampleSurface, SameResultOnOneAndSixteenThreads) {
    raster::Surface s(color::kRgbaF32);
    std::vector<float> v(300 * 200 * 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = float((i * 17) % 89) / 88.0f;
    s.write_f32({-30, 10, 270, 210}, v);
    raster::Surface one;
    raster::Surface many;
    core::with_thread_count(1, [&] { one = resample_surface(s, 0.37, 1.9, ResampleMethod::Lanczos); });
    core::with_thread_count(16, [&] { many = resample_surface(s, 0.37, 1.9, ResampleMethod::Lanczos); });
    EXPECT_TRUE(one == many);
}

// ImageMagick's ResizeImage with Catrom and Lanczos (three lobes) is the same
// filter; compare interior pixels of its own photograph within one 8-bit level.
// Its 16-bit build clamps the pass between rows and columns, so the photo is
// first mapped into 0.2..0.8, where ringing of either pass stays in range.
TEST(ResampleSurface, MatchesImageMagickResize) {
    auto rose = testing_peer::magick_builtin("rose:");
    ASSERT_EQ(rose.width, 70u);
    for (float& v : rose.rgb) v = 0.2f + 0.6f * v;
    raster::Surface s(kRgbF32);
    const Rect r{0, 0, std::int32_t(rose.width), std::int32_t(rose.height)};
    s.write_f32(r, rose.rgb);
    struct Case {
        ResampleMethod method;
        FilterTypes filter;
        double scale;
    };
    const Case cases[] = {{ResampleMethod::Bicubic, CatromFilter, 0.5}, {ResampleMethod::Bicubic, CatromFilter, 1.5},
                          {ResampleMethod::Bicubic, CatromFilter, 2.0}, {ResampleMethod::Lanczos, LanczosFilter, 0.5},
                          {ResampleMethod::Lanczos, LanczosFilter, 2.0}};
    for (const auto& c : cases) {
        const std::size_t w = std::size_t(std::lround(rose.width * c.scale));
        const std::size_t h = std::size_t(std::lround(rose.height * c.scale));
        const auto ref = testing_peer::magick_resize(rose, w, h, c.filter);
        ASSERT_EQ(ref.rgb.size(), w * h * 3);
        const auto ours = resample_surface(s, c.scale, c.scale, c.method).read_f32({0, 0, std::int32_t(w), std::int32_t(h)});
        const std::size_t border = std::size_t(std::ceil(3.0 * std::max(1.0, 1.0 / c.scale) * c.scale)) + 2;
        float worst = 0;
        for (std::size_t y = border; y + border < h; ++y) {
            for (std::size_t x = border; x + border < w; ++x) {
                for (std::size_t q = 0; q < 3; ++q) {
                    const std::size_t i = (y * w + x) * 3 + q;
                    worst = std::max(worst, std::fabs(std::clamp(ours[i], 0.0f, 1.0f) - ref.rgb[i]));
                }
            }
        }
        EXPECT_LE(worst, 1.0f / 255.0f) << int(c.method) << " " << c.scale;
    }
}

}  // namespace
}  // namespace lf::ops
