#include "paint/tip_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/panic.h"
#include "paint/stamp_generator.h"

namespace lf::paint {
namespace {

struct Mask {
    geom::Rect rect;
    std::vector<float> values;
    float at(std::int32_t x, std::int32_t y) const {
        if (!rect.contains(x, y)) return 0;
        return values[static_cast<std::size_t>((y - rect.y0) * rect.width() + (x - rect.x0))];
    }
    float sum() const {
        double s = 0;
        for (float v : values) s += v;
        return static_cast<float>(s);
    }
};

DabStamp stamp_at(double x, double y, float radius) {
    DabStamp s;
    s.x = x;
    s.y = y;
    s.radius = radius;
    return s;
}

Mask rasterize(const BrushTip& tip, const DabStamp& s, bool dual = false) {
    Mask m{stamp_rect(tip, s, dual), {}};
    tip.rasterize_stamp(s, dual, m.rect, m.values);
    return m;
}

// A tile whose left half is full and right half empty.
GrayTile left_half_tile(std::uint32_t n) {
    GrayTile t{n, n, std::vector<std::uint16_t>(std::size_t{n} * n, 0)};
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n / 2; ++x) t.samples[y * n + x] = 65535;
    return t;
}

TEST(TipPyramid, LevelsHalveRoundingUpAndAverageTheTexelsInside) {
    EXPECT_EQ(build_tip_pyramid(GrayTile{1, 1, {65535}}).size(), 1u);

    GrayTile t{5, 3, std::vector<std::uint16_t>(15, 0)};
    t.samples[4] = 65535;  // column 4, row 0: the odd column out
    const auto p = build_tip_pyramid(t);
    ASSERT_EQ(p.size(), 4u);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{5, 3}, {3, 2}, {2, 1}, {1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p[i].width, sizes[i].first);
        EXPECT_EQ(p[i].height, sizes[i].second);
        EXPECT_EQ(p[i].samples.size(), std::size_t{sizes[i].first} * sizes[i].second);
    }
    // Level 1 texel (2, 0) averages only (4, 0) and (4, 1), the texels inside.
    EXPECT_FLOAT_EQ(p[1].samples[2], 0.5f);
    EXPECT_FLOAT_EQ(p[2].samples[1], 0.25f);
}

TEST(CircularTip, HardTipCoversItsAreaWithAOnePixelEdge) {
    BrushSettings b;
    b.hardness = 1;
    const auto tip = BrushTip::build(b);
    const auto m = rasterize(tip, stamp_at(50.5, 50.5, 10));
    EXPECT_NEAR(m.sum(), std::numbers::pi * 100, std::numbers::pi * 100 * 0.01);
    for (std::int32_t y = m.rect.y0; y < m.rect.y1; ++y) {
        for (std::int32_t x = m.rect.x0; x < m.rect.x1; ++x) {
            const double d = std::hypot(x + 0.5 - 50.5, y + 0.5 - 50.5);
            const float v = m.at(x, y);
            if (d <= 9.5) {
                EXPECT_EQ(v, 1.0f) << x << "," << y;
            } else if (d >= 10.5) {
                EXPECT_EQ(v, 0.0f) << x << "," << y;
            }
        }
    }
}

TEST(CircularTip, SoftTipFallsOffFromTheCentre) {
    BrushSettings b;
    b.hardness = 0;
    const auto tip = BrushTip::build(b);
    const auto m = rasterize(tip, stamp_at(50.5, 50.5, 10));
    float prev = m.at(50, 50);
    EXPECT_NEAR(prev, 1.0f, 1e-6);
    for (std::int32_t x = 51; x <= 60; ++x) {
        EXPECT_LT(m.at(x, 50), prev) << x;
        prev = m.at(x, 50);
    }
    EXPECT_EQ(m.at(60, 50), 0.0f);
    EXPECT_LT(m.sum(), std::numbers::pi * 100 * 0.5);
}

TEST(CircularTip, AliasedTipsAreBinaryAndSnappedToTheGrid) {
    BrushSettings b;
    b.aliased = true;
    const auto tip = BrushTip::build(b);
    // 3 pixels: centred on a pixel centre; 4 pixels: on a pixel corner.
    struct Case {
        float radius;
        std::int32_t cx2, cy2;  // twice the expected centre
    };
    for (const Case c : {Case{1.5f, 21, 41}, Case{2.0f, 20, 40}}) {
        const auto m = rasterize(tip, stamp_at(10.3, 20.2, c.radius));
        for (float v : m.values) EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;
        // Symmetric about the snapped centre.
        for (std::int32_t y = m.rect.y0; y < m.rect.y1; ++y)
            for (std::int32_t x = m.rect.x0; x < m.rect.x1; ++x)
                EXPECT_EQ(m.at(x, y), m.at(c.cx2 - 1 - x, c.cy2 - 1 - y))
                    << c.radius << " " << x << "," << y;
        EXPECT_FLOAT_EQ(m.sum(), c.radius == 1.5f ? 9.0f : 16.0f - 4.0f);
    }
}

TEST(CircularTip, TinyRoundnessAndSizeStillCoverAboutAPixel) {
    BrushSettings b;
    b.size = 0;
    const auto tip = BrushTip::build(b);
    EXPECT_EQ(tip.settings().size, 0.5f);
    const auto dot = rasterize(tip, stamp_at(5.5, 5.5, 0.5f));
    EXPECT_GT(dot.sum(), 0.5f);
    EXPECT_LT(dot.sum(), 1.5f);

    // Roundness below 0.5 / radius is raised so the minor axis keeps half a pixel.
    auto thin = stamp_at(20.5, 20.5, 10);
    thin.roundness = 0.001f;
    const auto line = rasterize(tip, thin);
    EXPECT_GT(line.sum(), 10.0f);
    EXPECT_EQ(line.at(20, 20), 1.0f);
}

TEST(CircularTip, WetEdgesHalveTheCentreAndKeepTheRim) {
    BrushSettings b;
    b.wet_edges = true;
    const auto tip = BrushTip::build(b);
    const auto m = rasterize(tip, stamp_at(30.5, 30.5, 10));
    EXPECT_FLOAT_EQ(m.at(30, 30), 0.5f);
    EXPECT_GT(m.at(39, 30), 0.9f);
    // The dual brush ignores the main brush's wet edges.
    EXPECT_FLOAT_EQ(rasterize(tip, stamp_at(30.5, 30.5, 10), true).at(30, 30), 1.0f);
}

TEST(CircularTip, NoiseDithersOnlyTheSoftEdge) {
    BrushSettings b;
    b.hardness = 0.2f;
    b.noise = true;
    const auto tip = BrushTip::build(b);
    const auto m = rasterize(tip, stamp_at(30.5, 30.5, 12));
    int high = 0, low = 0;
    for (float v : m.values) {
        if (v == 0.0f || v == 1.0f) continue;
        EXPECT_TRUE(v >= 0.7f || v <= 0.3f) << v;
        (v >= 0.7f ? high : low)++;
    }
    EXPECT_GT(high, 10);
    EXPECT_GT(low, 10);
    EXPECT_EQ(m.values, rasterize(tip, stamp_at(30.5, 30.5, 12)).values);
}

TEST(CircularTip, RoundnessAngleAndProjectionShapeTheFootprint) {
    const auto tip = BrushTip::build(BrushSettings{});
    auto s = stamp_at(50.5, 50.5, 10);
    s.roundness = 0.3f;  // wide and flat at angle 0
    EXPECT_EQ(rasterize(tip, s).at(58, 50), 1.0f);
    EXPECT_EQ(rasterize(tip, s).at(50, 58), 0.0f);
    s.angle = std::numbers::pi_v<float> / 2;  // turned upright
    EXPECT_EQ(rasterize(tip, s).at(58, 50), 0.0f);
    EXPECT_EQ(rasterize(tip, s).at(50, 42), 1.0f);

    auto p = stamp_at(50.5, 50.5, 10);
    p.projection_squash = 0.5f;  // squashed along the tilt direction (right)
    const auto m = rasterize(tip, p);
    EXPECT_EQ(m.at(57, 50), 0.0f);
    EXPECT_EQ(m.at(50, 57), 1.0f);
    EXPECT_EQ(rasterize(tip, p, true).at(57, 50), 1.0f);  // the dual brush has no projection
}

TEST(SampledTip, OrientationFlipsAndFallback) {
    BrushSettings b;
    b.tip = SampledTip{left_half_tile(16)};
    const auto tip = BrushTip::build(b);
    ASSERT_NE(tip.main_pyramid(), nullptr);
    auto s = stamp_at(50, 50, 8);
    auto m = rasterize(tip, s);
    EXPECT_GT(m.at(45, 50), 0.9f);
    EXPECT_LT(m.at(54, 50), 0.1f);

    s.flip_x = true;
    m = rasterize(tip, s);
    EXPECT_LT(m.at(45, 50), 0.1f);
    EXPECT_GT(m.at(54, 50), 0.9f);

    // Angles turn counter-clockwise on screen: a quarter turn puts the tile's
    // left half at the bottom.
    s.flip_x = false;
    s.angle = std::numbers::pi_v<float> / 2;
    m = rasterize(tip, s);
    EXPECT_GT(m.at(50, 54), 0.9f);
    EXPECT_LT(m.at(50, 45), 0.1f);

    // A sampled stamp reaches into the corners: its rectangle allows for sqrt 2.
    EXPECT_EQ(stamp_rect(tip, stamp_at(10.5, 20.2, 5), false), (geom::Rect{10 - 8 - 1, 20 - 8 - 1, 10 + 8 + 2, 20 + 8 + 2}));
    EXPECT_EQ(stamp_rect(tip, stamp_at(10.5, 20.2, 5), true), (geom::Rect{10 - 5 - 1, 20 - 5 - 1, 10 + 5 + 2, 20 + 5 + 2}));

    b.tip = SampledTip{GrayTile{4, 4, {1, 2, 3}}};
    EXPECT_EQ(BrushTip::build(b).main_pyramid(), nullptr);
}

TEST(SampledTip, SmallStampsReadACoarseLevel) {
    // A fine checkerboard averages to grey on a small stamp instead of aliasing.
    GrayTile t{64, 64, std::vector<std::uint16_t>(64 * 64)};
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) t.samples[y * 64 + x] = ((x + y) % 2) ? 65535 : 0;
    BrushSettings b;
    b.tip = SampledTip{t};
    const auto m = rasterize(BrushTip::build(b), stamp_at(10, 10, 2));
    EXPECT_NEAR(m.at(9, 9), 0.5f, 0.05f);
    EXPECT_NEAR(m.at(10, 10), 0.5f, 0.05f);
}

TEST(RasterizeStamp, ClearsTheOutputAndChecksItsLength) {
    const auto tip = BrushTip::build(BrushSettings{});
    std::vector<float> out(1000, 7.0f);
    const geom::Rect far{100, 100, 110, 105};
    tip.rasterize_stamp(stamp_at(0, 0, 3), false, far, out);
    EXPECT_EQ(out, std::vector<float>(50, 0.0f));
    std::vector<float> wrong(10);
    EXPECT_THROW(tip.rasterize_stamp(stamp_at(0, 0, 3), false, far, std::span<float>(wrong)), lf::Panic);

    auto s = stamp_at(-3.5, 4.5, 4);
    s.flow = 0.25f;
    const auto d = render_dab_mask(tip, s, 7);
    EXPECT_EQ(d.rect, (geom::Rect{-4 - 4 - 1, 4 - 4 - 1, -4 + 4 + 2, 4 + 4 + 2}));
    EXPECT_EQ(d.position, 7u);
    EXPECT_FLOAT_EQ(d.mask[static_cast<std::size_t>((4 - d.rect.y0) * d.rect.width() + (-4 - d.rect.x0))], 0.25f);
}

TEST(Texture, SamplingWrapsAndMagnifies) {
    const TextureImage t{2, 2, {0.0f, 1.0f, 0.5f, 0.25f}};
    EXPECT_EQ(sample_texture(1, t, -1, 0), 1.0f);
    EXPECT_EQ(sample_texture(1, t, 4, -3), 0.5f);
    EXPECT_EQ(sample_texture(std::nanf(""), t, 1, 1), 0.25f);
    // At scale 2 each texel spans two pixels, and every pixel lies a quarter
    // of a texel from the nearest texel centre.
    const TextureImage stripes{2, 1, {0.0f, 1.0f}};
    const float expected[] = {0.25f, 0.25f, 0.75f, 0.75f, 0.25f};
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_FLOAT_EQ(sample_texture(2, stripes, x, 3), expected[x]) << x;
    EXPECT_FLOAT_EQ(sample_texture(2, stripes, -1, 0), 0.75f);
}

TEST(Texture, BlendModes) {
    using M = BrushTextureMode;
    // Depth 0 leaves coverage alone in every mode but the two height modes.
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(texture_blend(static_cast<M>(i), 0.6f, 0.3f, 0.0f), 0.6f) << i;
    struct Case {
        M mode;
        float a, t, c, expected;
    };
    const Case cases[] = {
        {M::Multiply, 0.8f, 0.5f, 1, 0.4f},       {M::Multiply, 0.8f, 0.5f, 0.5f, 0.6f},
        {M::Subtract, 0.3f, 0.5f, 1, 0.0f},       {M::Darken, 0.8f, 0.5f, 1, 0.5f},
        {M::Overlay, 0.25f, 1.0f, 1, 0.5f},       {M::ColorDodge, 0.4f, 0.5f, 1, 0.8f},
        {M::ColorBurn, 0.8f, 0.5f, 1, 0.6f},      {M::LinearBurn, 0.8f, 0.5f, 1, 0.3f},
        {M::HardMix, 0.6f, 0.5f, 1, 1.0f},        {M::HardMix, 0.4f, 0.5f, 1, 0.0f},
        {M::Height, 0.5f, 0.6f, 1, 0.5f},         {M::Height, 0.5f, 0.4f, 1, 0.0f},
        {M::LinearHeight, 0.5f, 0.5f, 1, 0.25f},  {M::Multiply, 0.0f, 1.0f, 1, 0.0f},
        {M::ColorDodge, 0.9f, 1.0f, 1, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(texture_blend(c.mode, c.a, c.t, c.c), c.expected, 1e-6) << texture_mode_name(c.mode) << " a=" << c.a;
}

TEST(Texture, BuiltOncePerTipWithBrightnessContrastAndInvert) {
    BrushSettings b;
    b.texture.enabled = true;
    b.texture.pattern = TilePattern{GrayTile{2, 1, {0, 65535}}};
    EXPECT_EQ(BrushTip::build(b).texture()->samples, (std::vector<float>{0.0f, 1.0f}));
    b.texture.contrast = -1;  // flattens to mid grey
    b.texture.brightness = 0.25f;
    EXPECT_EQ(BrushTip::build(b).texture()->samples, (std::vector<float>{0.75f, 0.75f}));
    b.texture.invert = true;
    EXPECT_EQ(BrushTip::build(b).texture()->samples, (std::vector<float>{0.25f, 0.25f}));

    b.texture.pattern = TilePattern{GrayTile{2, 2, {0}}};
    EXPECT_EQ(BrushTip::build(b).texture(), nullptr);
    b.texture.pattern = ProceduralPattern{PaperTexture::Dots, 16, 1};
    EXPECT_EQ(BrushTip::build(b).texture()->width, 16u);
    b.texture.enabled = false;
    EXPECT_EQ(BrushTip::build(b).texture(), nullptr);
}

TEST(Texture, PerStampTextureUsesTheStampDepth) {
    BrushSettings b;
    b.texture.enabled = true;
    b.texture.each_tip = true;
    b.texture.pattern = TilePattern{GrayTile{2, 1, {0, 65535}}};  // alternate columns black and white
    const auto tip = BrushTip::build(b);
    auto s = stamp_at(20.5, 20.5, 8);
    s.depth = 1;
    auto m = rasterize(tip, s);
    EXPECT_EQ(m.at(20, 20), 0.0f);
    EXPECT_EQ(m.at(21, 20), 1.0f);
    s.depth = 0.5f;
    m = rasterize(tip, s);
    EXPECT_FLOAT_EQ(m.at(20, 20), 0.5f);
    // Per stroke (eachTip off) the stamp is left untextured here.
    b.texture.each_tip = false;
    EXPECT_EQ(rasterize(BrushTip::build(b), s).at(20, 20), 1.0f);
}

}  // namespace
}  // namespace lf::paint

namespace lf::paint {
namespace {

TEST(HostileSettings, StampsAndMasksStayFiniteAndInRange) {
    const float nan = std::nanf("");
    for (float bad : {nan, 1e30f, -1e30f}) {
        BrushSettings b;
        b.size = bad;
        b.hardness = bad;
        b.roundness = bad;
        b.angle = bad;
        b.flow = bad;
        b.noise = true;
        b.wet_edges = true;
        b.shape_dynamics.enabled = true;
        b.shape_dynamics.size.jitter = bad;
        b.shape_dynamics.size.minimum = bad;
        b.shape_dynamics.angle.jitter = bad;
        b.shape_dynamics.brush_projection = true;
        b.shape_dynamics.tilt_scale = bad;
        b.scattering.enabled = true;
        b.scattering.count = 0xFFFFFFFFu;
        b.scattering.scatter.jitter = std::isnan(bad) ? nan : 3.0f;
        b.texture.enabled = true;
        b.texture.each_tip = true;
        b.texture.scale = bad;
        b.texture.depth = bad;
        b.texture.brightness = bad;
        b.texture.contrast = bad;
        b.color_dynamics.enabled = true;
        b.color_dynamics.hue_jitter = bad;
        b.color_dynamics.purity = bad;
        b.transfer.enabled = true;
        b.transfer.opacity.jitter = bad;
        StampGenerator g(b);
        const auto tip = BrushTip::build(b);
        std::vector<DabStamp> out;
        Dab d;
        d.x = 10;
        d.y = 10;
        d.tilt_x = bad;
        d.rotation = bad;
        g.stamps_for_dab(d, out);
        ASSERT_FALSE(out.empty());
        std::vector<float> mask;
        for (const auto& s : out) {
            EXPECT_GE(s.radius, 0.5f);
            EXPECT_LE(s.radius, 2500.0f);
            EXPECT_TRUE(s.flow >= 0 && s.flow <= 1);
            EXPECT_TRUE(s.opacity >= 0 && s.opacity <= 1);
            const auto rect = stamp_rect(tip, s, false);
            if (rect.area() > 4'000'000) continue;
            tip.rasterize_stamp(s, false, rect, mask);
            for (float v : mask) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
        }
    }
}

}  // namespace
}  // namespace lf::paint
