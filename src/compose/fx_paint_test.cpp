#include "compose/fx_paint.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "compose/context.h"
#include "compose/plate_mode.h"

namespace lf::compose::effects {
namespace {

using color::BlendMode;

std::vector<Pixel> grey(std::size_t n) { return std::vector<Pixel>(n, Pixel{0.5f, 0.5f, 0.5f, 1}); }

bool same_bits(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Pixel)) == 0;
}

// A 4 x 3 pattern whose pixel (x, y) has red x / 10 and green y / 10.
doc::DocumentPattern ramp_pattern() {
    doc::DocumentPattern p;
    p.id = "ramp";
    p.name = "Ramp";
    p.width = 4;
    p.height = 3;
    p.surface = raster::Surface(color::kRgbaF32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const float v[4] = {x / 10.0f, y / 10.0f, 0, 1};
            p.surface.set_pixel_f32(x, y, v);
        }
    return p;
}

TEST(FxPaint, NothingWhereCoverageOrOpacityIsZero) {
    const geom::Rect region{0, 0, 4, 2};
    PaintPlace place{region, region, {0, 0}, region};
    std::vector<Pixel> t = grey(8);
    t[3] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 2, 0.25f};
    const auto before = t;
    std::vector<float> zero(8, 0.0f), half(8, 0.5f);
    doc::Gradient g;
    for (const doc::FxPaint& paint : std::vector<doc::FxPaint>{color::Color::rgb(1, 0, 0), g}) {
        effects::paint(t, zero, paint, place, BlendMode::Multiply, 1, nullptr);
        effects::paint(t, half, paint, place, BlendMode::Multiply, 0, nullptr);
    }
    doc::Glow glow;
    glow.paint = g;
    paint_glow(t, zero, glow, place, nullptr);
    EXPECT_TRUE(same_bits(t, before));
}

TEST(FxPaint, ColourAlphaIsIgnoredAndPlatesGiveInvertedInks) {
    const geom::Rect region{0, 0, 1, 1};
    PaintPlace place{region, region, {0, 0}, region};
    std::vector<Pixel> t{Pixel{0, 0, 0, 0}};
    const std::vector<float> full{1.0f};
    effects::paint(t, full, color::Color::rgb(1, 0, 0, 0.5f), place, BlendMode::Normal, 1, nullptr);
    EXPECT_EQ(t[0], (Pixel{1, 0, 0, 1}));

    const color::Color black_ink{color::ColorMode::Cmyk, {0, 0, 0, 1}, 1};
    {
        PlateModeScope k(2);
        EXPECT_EQ(effect_rgb(black_ink), (Rgb{0, 0, 0}));
    }
    {
        PlateModeScope cmy(1);
        EXPECT_EQ(effect_rgb(black_ink), (Rgb{1, 1, 1}));
    }
    // Lab keeps colours outside sRGB.
    const color::Color lab{color::ColorMode::Lab, {1, 1, 0.5f, 0}, 1};
    const Rgb rgb = effect_rgb(lab);
    EXPECT_GT(rgb[0], 1.0f);
}

TEST(FxPaint, GradientGlowStrengthFollowsRange) {
    doc::Glow glow;
    doc::Gradient g;
    g.stops = {doc::ColorStop{0, color::Color::rgb(1, 0, 0)}, doc::ColorStop{1, color::Color::rgb(0, 0, 1)}};
    glow.paint = g;
    glow.common = {true, BlendMode::Normal, 1};
    const geom::Rect region{0, 0, 3, 1};
    PaintPlace place{region, region, {0, 0}, region};
    const std::vector<float> cov{0.25f, 0.2f, 1.0f};
    for (auto [range, full_at_quarter] : {std::pair{0.5f, true}, {1.0f, false},
                                          {std::numeric_limits<float>::quiet_NaN(), false}}) {
        glow.range = range;
        std::vector<Pixel> t(3, Pixel{0, 0, 0, 0});
        paint_glow(t, cov, glow, place, nullptr);
        EXPECT_EQ(t[0][3] == 1.0f, full_at_quarter) << range;
        EXPECT_LT(t[1][3], 1.0f);
        // Full coverage takes the gradient's start.
        EXPECT_EQ(t[2], (Pixel{1, 0, 0, 1}));
    }
}

TEST(FxPaint, PatternsAndGradientsArePlacedInTheDocument) {
    const std::vector<doc::DocumentPattern> patterns{ramp_pattern()};
    PatternCache cache(patterns);
    const geom::Rect region{2, 4, 6, 7};
    PaintPlace place{region, region, {0, 0}, region};
    std::vector<float> cov(12, 1.0f);
    std::vector<Pixel> t(12, Pixel{0, 0, 0, 0});
    doc::PatternPaint pp{"Ramp", "ramp", 0};  // scale 0 paints at scale 1
    effects::paint(t, cov, pp, place, BlendMode::Normal, 1, &cache);
    // Document pixel (3, 5) shows tile pixel (3, 5 mod 3) = (3, 2).
    const Pixel p = t[1 + 4 * 1];
    EXPECT_NEAR(p[0], 0.3f, 1e-6);
    EXPECT_NEAR(p[1], 0.2f, 1e-6);
    // A pattern the document lacks paints nothing.
    std::vector<Pixel> u(12, Pixel{0.1f, 0.2f, 0.3f, 1});
    const auto before = u;
    effects::paint(u, cov, doc::PatternPaint{"Missing", "nope", 1}, place, BlendMode::Normal, 1, &cache);
    EXPECT_TRUE(same_bits(u, before));

    // A gradient not aligned with the layer is laid out on the canvas: two
    // layers with different frames paint the same pixels.
    doc::Gradient g;
    g.align = false;
    g.angle = 30;
    const geom::Rect canvas{0, 0, 50, 40};
    std::vector<Pixel> a(12, Pixel{0, 0, 0, 0}), b = a;
    effects::paint(a, cov, g, PaintPlace{{2, 2, 10, 10}, canvas, {0, 0}, region}, BlendMode::Normal, 1, nullptr);
    effects::paint(b, cov, g, PaintPlace{{0, 5, 30, 9}, canvas, {0, 0}, region}, BlendMode::Normal, 1, nullptr);
    EXPECT_TRUE(same_bits(a, b));
    g.align = true;
    std::vector<Pixel> c(12, Pixel{0, 0, 0, 0}), d = c;
    effects::paint(c, cov, g, PaintPlace{{2, 2, 10, 10}, canvas, {0, 0}, region}, BlendMode::Normal, 1, nullptr);
    effects::paint(d, cov, g, PaintPlace{{0, 5, 30, 9}, canvas, {0, 0}, region}, BlendMode::Normal, 1, nullptr);
    EXPECT_FALSE(same_bits(c, d));
}

}  // namespace
}  // namespace lf::compose::effects
