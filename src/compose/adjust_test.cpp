#include "compose/adjust.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "color/blend.h"
#include "cms/lutfile.h"
#include "color/convert.h"

namespace lf::compose {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

RgbaF32Buffer one_row(std::vector<Pixel> px, std::int32_t x0 = 0, std::int32_t y0 = 0) {
    RgbaF32Buffer b;
    b.rect = {x0, y0, x0 + static_cast<std::int32_t>(px.size()), y0 + 1};
    b.pixels = std::move(px);
    return b;
}

Pixel adjust1(const doc::Adjustment& a, Pixel p, std::optional<float> gamma = std::nullopt,
              std::optional<color::SampleType> depth = std::nullopt) {
    RgbaF32Buffer b = one_row({p});
    apply_adjustment(a, b, gamma, depth);
    return b.pixels[0];
}

void expect_rgb(const Pixel& p, float r, float g, float b, float tol = 1e-5f) {
    EXPECT_NEAR(p[0], r, tol);
    EXPECT_NEAR(p[1], g, tol);
    EXPECT_NEAR(p[2], b, tol);
}

// Every kind with parameters far from neutral.
std::vector<doc::Adjustment> busy_adjustments() {
    std::vector<doc::Adjustment> out;
    for (std::size_t k = 0; k < doc::kAdjustmentKindCount; ++k) out.push_back(*doc::new_adjustment(k));
    std::get<doc::BrightnessContrast>(out[0]).brightness = 60;
    std::get<doc::Levels>(out[1]).master.gamma = 2;
    std::get<doc::Curves>(out[2]).master = {{0, 1}, {1, 0}};
    std::get<doc::Exposure>(out[3]).exposure = 1.5f;
    std::get<doc::Vibrance>(out[4]).vibrance = -80;
    std::get<doc::HueSaturation>(out[5]).hue = 90;
    std::get<doc::ColorBalance>(out[6]).midtones = {40, -20, 10};
    std::get<doc::ChannelMixer>(out[9]).matrix[0] = {0, 1, 0, 0.1f};
    doc::ColorLookup& cl = std::get<doc::ColorLookup>(out[10]);
    cl.size = 2;
    cl.lut = doc::SharedFloats({1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0});
    cl.dither = true;
    std::get<doc::GradientMap>(out[14]).dither = true;
    std::get<doc::SelectiveColor>(out[15]).adjustments[7] = {30, -20, 10, 5};
    return out;
}

TEST(ApplyAdjustment, TransparentPixelsUntouchedAndAlphaKept) {
    const Pixel hidden[] = {{0.3f, kNan, 2.0f, 0.0f}, {0.7f, 0.2f, 0.1f, -1.0f}, {0.5f, 0.5f, 0.5f, kNan}};
    for (const doc::Adjustment& a : busy_adjustments()) {
        RgbaF32Buffer b = one_row({hidden[0], {0.8f, 0.3f, 0.1f, 0.4f}, hidden[1], hidden[2], {0.1f, 0.6f, 0.9f, 1}});
        apply_adjustment(a, b, std::nullopt, color::SampleType::U8);
        const auto name = doc::adjustment_kind_name(a);
        EXPECT_EQ(std::memcmp(&b.pixels[0], &hidden[0], sizeof(Pixel)), 0) << name;
        EXPECT_EQ(std::memcmp(&b.pixels[2], &hidden[1], sizeof(Pixel)), 0) << name;
        EXPECT_EQ(std::memcmp(&b.pixels[3], &hidden[2], sizeof(Pixel)), 0) << name;
        EXPECT_EQ(b.pixels[1][3], 0.4f) << name;
        EXPECT_EQ(b.pixels[4][3], 1.0f) << name;
        if (!std::holds_alternative<doc::Unsupported>(a)) {
            EXPECT_NE(b.pixels[1], (Pixel{0.8f, 0.3f, 0.1f, 0.4f})) << name;
        }
    }
    RgbaF32Buffer empty;
    apply_adjustment(busy_adjustments()[1], empty, std::nullopt, std::nullopt);
    EXPECT_TRUE(empty.pixels.empty());
}

TEST(ApplyAdjustment, InvertPosterizeThreshold) {
    expect_rgb(adjust1(doc::Invert{}, {1.25f, -0.5f, 0.25f, 1}), -0.25f, 1.5f, 0.75f, 0);

    // 4 levels: 0.5 -> 128 -> bin 2 -> 170.
    expect_rgb(adjust1(doc::Posterize{4}, {0.5f, 0.0f, 1.0f, 1}), 170.0f / 255, 0, 1, 0);
    for (std::uint32_t levels : {0u, 1u}) {
        const Pixel p = adjust1(doc::Posterize{levels}, {0.3f, 0.6f, 0.5f, 1});
        expect_rgb(p, 0, 1, 1, 0);  // as 2 levels: 0.5 -> 128 -> bin 1
    }
    // 255 levels: bins of 256/255, so 0.5 (128) lands in bin 127.
    expect_rgb(adjust1(doc::Posterize{255}, {0.5f, 0.2f, 1.7f, 1}), 127.0f / 255, 50.0f / 255, 1, 0);
    EXPECT_EQ(adjust1(doc::Posterize{300}, {0.5f, 0.2f, 0.7f, 1}), adjust1(doc::Posterize{255}, {0.5f, 0.2f, 0.7f, 1}));

    const float l128 = 128.0f / 255.0f, l127 = 127.0f / 255.0f;
    expect_rgb(adjust1(doc::Threshold{0.5f}, {l128, l128, l128, 1}), 1, 1, 1, 0);
    expect_rgb(adjust1(doc::Threshold{0.5f}, {l127, l127, l127, 1}), 0, 0, 0, 0);
}

TEST(ApplyAdjustment, ExposureNeutralClampsAndStopsDouble) {
    expect_rgb(adjust1(doc::Exposure{0, 0, 1}, {1.3f, -0.2f, 0.5f, 1}), 1, 0, 0.5f, 1e-6f);
    // One stop doubles linear light (power law 2.2 without a gamma).
    expect_rgb(adjust1(doc::Exposure{1, 0, 1}, {0.25f, 0.25f, 0.25f, 1}), std::pow(2.0f, 1 / 2.2f) * 0.25f,
               std::pow(2.0f, 1 / 2.2f) * 0.25f, std::pow(2.0f, 1 / 2.2f) * 0.25f, 1e-5f);
    // With a transfer gamma of 1 the offset adds directly.
    expect_rgb(adjust1(doc::Exposure{0, 0.1f, 1}, {0.25f, 0.5f, 0.95f, 1}, 1.0f), 0.35f, 0.6f, 1, 1e-6f);
}

TEST(ApplyAdjustment, LevelsInCmykAndLabMoveOnlyByTheTableChange) {
    // Saturated colours the CMYK round trip would change: with identity
    // tables they come back as they went in, not as their round trip.
    for (auto space : {doc::ChannelSpace::Cmyk, doc::ChannelSpace::Lab}) {
        doc::Levels l;
        l.space = space;
        for (const Pixel& p : {Pixel{0, 0, 1, 1}, Pixel{1, 0.1f, 0, 1}, Pixel{0.2f, 0.9f, 0.3f, 1}})
            expect_rgb(adjust1(l, p), p[0], p[1], p[2], 2e-4f);
        l.per_channel[0].out_white = 0.5f;  // red, or L
        const Pixel dark = adjust1(l, {0.9f, 0.9f, 0.9f, 1});
        EXPECT_LT(dark[0], 0.8f);
    }
}

TEST(ApplyAdjustment, BrightnessContrastLegacyWorksOnUnclampedInput) {
    doc::BrightnessContrast bc{25.5f, 0, true};
    expect_rgb(adjust1(bc, {-0.05f, 0.5f, 0.95f, 1}), 0.05f, 0.6f, 1, 1e-6f);
}

TEST(HueSaturation, GreyColouriseAndHueShift) {
    doc::HueSaturation h;
    h.hue = 120;
    h.saturation = 50;
    expect_rgb(adjust1(h, {0.4f, 0.4f, 0.4f, 1}), 0.4f, 0.4f, 0.4f, 1e-6f);
    h.saturation = 0;
    expect_rgb(adjust1(h, {1, 0, 0, 1}), 0, 1, 0, 1e-6f);

    doc::HueSaturation cz;
    cz.colorize = true;
    cz.hue = 240;
    cz.saturation = 100;
    expect_rgb(adjust1(cz, {0.5f, 0.5f, 0.5f, 1}), 0, 0, 1, 1e-6f);
    cz.lightness = -100;  // colourise moves the HSL lightness
    expect_rgb(adjust1(cz, {0.5f, 0.5f, 0.5f, 1}), 0, 0, 0, 1e-6f);

    doc::HueSaturation ml;
    ml.lightness = -100;
    expect_rgb(adjust1(ml, {0.3f, 0.8f, 0.1f, 1}), 0, 0, 0, 0);
    ml.lightness = 100;
    expect_rgb(adjust1(ml, {0.3f, 0.8f, 0.1f, 1}), 1, 1, 1, 0);
}

TEST(HueSaturation, SaturationLimitDependsOnDepth) {
    doc::HueSaturation h;
    h.saturation = 100;
    // mid 0.25, darkest 0.2: 8 and 16 bits stop at k = 5, 32 bits scale by 1000.
    for (auto depth : {color::SampleType::U8, color::SampleType::U16})
        expect_rgb(adjust1(h, {0.3f, 0.2f, 0.25f, 1}, std::nullopt, depth), 0.5f, 0, 0.25f, 1e-5f);
    expect_rgb(adjust1(h, {0.3f, 0.2f, 0.25f, 1}, std::nullopt, color::SampleType::F32), 1, 0, 0.25f, 1e-4f);
}

TEST(HueSaturation, RangeTablesWrapThroughZero) {
    std::array<doc::HueRange, 6> ranges{};
    ranges[0].bounds = {345, 15, 45, 75};
    ranges[0].hue = 30;
    ranges[0].lightness = 50;
    const auto rows = hue_saturation_range_tables(ranges);
    EXPECT_NEAR(rows[0][0], 15.0f, 1e-4f);  // theta 0: d = 15 of 30
    EXPECT_NEAR(lut_lookup(rows[0], 30.0f / 360.0f), 30.0f, 1e-3f);
    EXPECT_NEAR(lut_lookup(rows[0], 60.0f / 360.0f), 15.0f, 1e-2f);
    EXPECT_NEAR(lut_lookup(rows[0], 75.0f / 360.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(lut_lookup(rows[0], 200.0f / 360.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(lut_lookup(rows[2], 30.0f / 360.0f), 0.5f, 1e-4f);
    for (float v : rows[1]) ASSERT_EQ(v, 0.0f);
    // Inactive ranges build nothing.
    std::array<doc::HueRange, 6> idle{};
    for (const Lut& row : hue_saturation_range_tables(idle))
        for (float v : row) ASSERT_EQ(v, 0.0f);
    // The range hue scale lags the HSL hue by up to 4 * 60 / 255 degrees.
    EXPECT_NEAR(range_hue(0.0f), 0.0f, 1e-7f);
    EXPECT_NEAR(range_hue(0.5f), (180.0f - 2.0f * 60.0f / 255.0f) / 360.0f, 1e-6f);
}

TEST(Vibrance, NeutralSaturatedAndBlack) {
    expect_rgb(adjust1(doc::Vibrance{0, 0}, {0.2f, 0.5f, 0.9f, 1}), 0.2f, 0.5f, 0.9f, 1e-5f);
    // Fully saturated red at -100: the factor 0.7504 of the -100 curve at 1.
    expect_rgb(adjust1(doc::Vibrance{-100, 0}, {1, 0, 0, 1}), 1, 0.53668f, 0.53668f, 2e-4f);
    expect_rgb(adjust1(doc::Vibrance{100, 50}, {0, 0, 0, 1}), 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(vibrance_lut(-100).back(), 0.7504f);
    EXPECT_FLOAT_EQ(vibrance_lut(25)[2000], (1.0f + vibrance_lut(50)[2000]) / 2.0f);
}

TEST(ColourMixing, BlackWhiteDefaultsAndTint) {
    const doc::BlackWhite bw;
    expect_rgb(adjust1(bw, {1, 0, 0, 1}), 0.4f, 0.4f, 0.4f, 1e-6f);
    expect_rgb(adjust1(bw, {1, 1, 0, 1}), 0.6f, 0.6f, 0.6f, 1e-6f);
    // r = g > b: reds primary, yellows secondary.
    EXPECT_NEAR(black_white_gray(bw.weights, 0.8f, 0.8f, 0.2f), 0.2f + 0.6f * 0.6f, 1e-6f);
    doc::BlackWhite tinted;
    tinted.tint = doc::kDefaultBlackWhiteTint;
    const Pixel t = adjust1(tinted, {1, 0, 0, 1});
    EXPECT_NEAR(color::lum({t[0], t[1], t[2]}), 0.4f, 1e-5f);
    EXPECT_GT(t[0], t[2]);
}

TEST(ColourMixing, PhotoFilter) {
    doc::PhotoFilter none;
    none.density = 0;
    expect_rgb(adjust1(none, {0.2f, 0.5f, 0.9f, 1}), 0.2f, 0.5f, 0.9f, 2e-4f);
    const auto m = photo_filter_matrix({0.9f, 0.5f, 0.1f}, 0, false);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[static_cast<std::size_t>(i)], i % 4 == 0 ? 1.0f : 0.0f, 1e-4f);

    doc::PhotoFilter warm;
    warm.density = 0.8f;
    const Pixel in{0.3f, 0.5f, 0.6f, 1};
    const Pixel kept = adjust1(warm, in, std::nullopt, color::SampleType::U8);
    EXPECT_NEAR(color::lum({kept[0], kept[1], kept[2]}), color::lum({in[0], in[1], in[2]}), 1e-5f);
    EXPECT_GT(kept[0] - kept[2], in[0] - in[2]);
    // 32 bits: gains normalised, so the linear luminance Y stays.
    const Pixel f = adjust1(warm, in, 1.0f, color::SampleType::F32);
    const auto y = [](const Pixel& p) { return 0.222504f * p[0] + 0.716878f * p[1] + 0.060618f * p[2]; };
    EXPECT_NEAR(y(f), y(in), 2e-3f);
}

TEST(ColourMixing, ChannelMixer) {
    doc::ChannelMixer id;
    expect_rgb(adjust1(id, {1.4f, -0.3f, 0.6f, 1}), 1, 0, 0.6f, 0);
    doc::ChannelMixer mono;
    mono.monochrome = true;
    mono.matrix[0] = {0.5f, 0.25f, 0.25f, 0.1f};
    expect_rgb(adjust1(mono, {0.4f, 0.8f, 0.0f, 1}), 0.5f, 0.5f, 0.5f, 1e-6f);
}

TEST(ColourMixing, SelectiveColorPicksEntriesByColour) {
    // Ink is added to light greys and taken from dark ones, so each change shows.
    const auto only = [](std::size_t entry, float grey) {
        doc::SelectiveColorRows rows{};
        const float a = grey < 0.25f ? -20.0f : 20.0f;
        rows[entry] = {a, a, a, 0};
        return rows;
    };
    const struct {
        float v;
        std::size_t entry;
    } greys[] = {{0.5f, 7}, {1.0f, 6}, {0.0f, 8}};
    for (const auto& g : greys)
        for (std::size_t e = 0; e < 9; ++e) {
            const Rgb out = selective_color(g.v, g.v, g.v, false, only(e, g.v));
            if (e == g.entry) {
                EXPECT_NE(out[0], g.v) << g.v << " " << e;
            } else {
                EXPECT_EQ(out[0], g.v) << g.v << " " << e;
            }
        }
    // Absolute: 0.5 grey, neutrals +20 % cyan: red ink 0.5 -> 0.7.
    EXPECT_NEAR(selective_color(0.5f, 0.5f, 0.5f, false, only(7, 0.5f))[0], 0.3f, 1e-6f);
    // Relative scales ink: no red ink, nothing to scale.
    doc::SelectiveColorRows reds{};
    reds[0] = {100, 0, 0, 0};
    EXPECT_EQ(selective_color(1.0f, 0.2f, 0.1f, true, reds)[0], 1.0f);
    EXPECT_LT(selective_color(1.0f, 0.2f, 0.1f, false, reds)[0], 1.0f);
}

TEST(GradientMap, StopsLevelsReverseAndDither) {
    doc::GradientMap one;
    one.stops = {{0.3f, {0.1f, 0.2f, 0.3f}}};
    expect_rgb(adjust1(one, {0.9f, 0.1f, 0.4f, 1}), 0.1f, 0.2f, 0.3f, 0);
    doc::GradientMap none;
    none.stops.clear();
    const float lvl = gradient_map_level(0.9f, 0.1f, 0.4f, false);
    expect_rgb(adjust1(none, {0.9f, 0.1f, 0.4f, 1}), lvl, lvl, lvl, 0);

    // Reversed input order equals sorted order.
    doc::GradientMap fwd;
    fwd.stops = {{0, {1, 0, 0}}, {0.6f, {0, 1, 0}}, {1, {0, 0, 1}}};
    doc::GradientMap rev = fwd;
    std::reverse(rev.stops.begin(), rev.stops.end());
    for (float v : {0.1f, 0.45f, 0.8f}) EXPECT_EQ(adjust1(fwd, {v, v, v, 1}), adjust1(rev, {v, v, v, 1}));

    // Two stops at one position make a hard edge; a level on it takes the first.
    const float edge = gradient_map_level(0.5f, 0.5f, 0.5f, false);
    doc::GradientMap hard;
    hard.stops = {{0, {0, 0, 0}}, {edge, {1, 0, 0}}, {edge, {0, 0, 1}}, {1, {1, 1, 1}}};
    expect_rgb(adjust1(hard, {0.5f, 0.5f, 0.5f, 1}), 1, 0, 0, 1e-6f);
    expect_rgb(adjust1(hard, {0.502f, 0.502f, 0.502f, 1}), 0.0f, 0.0f, 1.0f, 0.02f);

    doc::GradientMap r = fwd;
    r.reverse = true;
    expect_rgb(adjust1(r, {0, 0, 0, 1}), 0, 0, 1, 1e-6f);
    expect_rgb(adjust1(r, {1, 1, 1, 1}), 1, 0, 0, 1e-6f);

    // Dither: by document position, period 4, negative columns wrap.
    EXPECT_EQ(dither_offset(-1, 0), dither_offset(3, 0));
    EXPECT_EQ(dither_offset(5, -3), dither_offset(1, 1));
    EXPECT_NEAR(dither_offset(0, 0), (0.5f / 16.0f - 0.5f) / 255.0f, 1e-9f);
    doc::GradientMap d = fwd;
    d.dither = true;
    RgbaF32Buffer b = one_row(std::vector<Pixel>(9, Pixel{0.45f, 0.45f, 0.45f, 1}), -1, 2);
    apply_adjustment(d, b, std::nullopt, std::nullopt);
    EXPECT_EQ(b.pixels[0], b.pixels[4]);
    EXPECT_EQ(b.pixels[1], b.pixels[5]);
    EXPECT_NE(b.pixels[0], b.pixels[1]);
    EXPECT_NEAR(b.pixels[0][1], adjust1(fwd, {0.45f, 0.45f, 0.45f, 1})[1] + dither_offset(3, 2), 1e-6f);
}

doc::ColorLookup cube(std::uint32_t n, std::vector<float> values, bool tetrahedral) {
    doc::ColorLookup c;
    c.size = n;
    c.lut = doc::SharedFloats(std::move(values));
    c.tetrahedral = tetrahedral;
    return c;
}

std::vector<float> identity_cube(std::uint32_t n) {
    std::vector<float> v;
    for (std::uint32_t b = 0; b < n; ++b)
        for (std::uint32_t g = 0; g < n; ++g)
            for (std::uint32_t r = 0; r < n; ++r)
                for (std::uint32_t c : {r, g, b}) v.push_back(static_cast<float>(c) / static_cast<float>(n - 1));
    return v;
}

TEST(ColorLookup, IdentityClampsAndMalformedTablesChangeNothing) {
    for (bool tet : {false, true}) {
        const auto id = cube(2, identity_cube(2), tet);
        expect_rgb(adjust1(id, {0.3f, 1.4f, -0.2f, 1}), 0.3f, 1, 0, 1e-6f);
        expect_rgb(adjust1(id, {0.7f, 0.2f, 0.55f, 1}), 0.7f, 0.2f, 0.55f, 1e-6f);
        std::vector<float> short_table = identity_cube(3);
        short_table.pop_back();
        const Pixel p{0.9f, 0.1f, 0.4f, 1};
        EXPECT_EQ(adjust1(cube(3, short_table, tet), p), p);
        EXPECT_EQ(adjust1(cube(1, {0.5f, 0.5f, 0.5f}, tet), p), p);
        EXPECT_EQ(adjust1(cube(4000000, identity_cube(2), tet), p), p);  // 3 n^3 overflows
        doc::ColorLookup absent;
        absent.size = 2;
        EXPECT_EQ(adjust1(absent, p), p);
    }
}

// The built-in warm look is affine (R' = 0.92 R + 0.08, G' = 0.97 G + 0.02,
// B' = 0.85 B), so either interpolation reproduces it between grid points.
TEST(ColorLookup, BuiltinWarmLook) {
    const auto look = cms::builtin_look("warm");
    ASSERT_TRUE(look);
    for (bool tet : {false, true}) {
        doc::ColorLookup a = cube(static_cast<std::uint32_t>(look->size), look->data, tet);
        expect_rgb(adjust1(a, {0.3f, 0.6f, 0.9f, 1}), 0.356f, 0.602f, 0.765f, 1e-5f);
        expect_rgb(adjust1(a, {1.2f, -0.1f, 0.0f, 1}), 1.0f, 0.02f, 0.0f, 1e-5f);
        a.dither = true;
        const Pixel d = adjust1(a, {0.3f, 0.6f, 0.9f, 1});
        EXPECT_NEAR(d[0], 0.356f + dither_offset(0, 0), 1e-5f);
    }
}

// LittleCMS interpolates a float CLUT stage of three inputs tetrahedrally; its
// first input varies slowest, ours (red) fastest, so feed it blue, green, red.
TEST(ColorLookup, TetrahedralAgreesWithLittleCms) {
    const std::uint32_t n = 5;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> table(3 * n * n * n);
    for (float& v : table) v = u(rng);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
    cmsStage* stage = cmsStageAllocCLutFloat(nullptr, n, 3, 3, table.data());
    ASSERT_NE(stage, nullptr);
    cmsPipelineInsertStage(pipe, cmsAT_END, stage);
    float worst = 0;
    for (int i = 0; i < 500; ++i) {
        const Rgb c{u(rng), u(rng), u(rng)};
        const Rgb got = lut3d_sample(c, table, n, true);
        const float in[3] = {c[2], c[1], c[0]};
        float want[3];
        cmsPipelineEvalFloat(in, want, pipe);
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(got[static_cast<std::size_t>(k)] - want[k]));
    }
    cmsPipelineFree(pipe);
    EXPECT_LT(worst, 1e-5f);
}

TEST(ColorLookup, TrilinearIsExactOnAnAffineTable) {
    // A table sampled from an affine map is reproduced exactly by trilinear
    // interpolation anywhere inside the cube.
    const std::uint32_t n = 4;
    std::vector<float> table;
    const auto f = [](float r, float g, float b) { return Rgb{0.2f * r + 0.5f * g, 0.3f * b + 0.1f, r - g * 0.25f}; };
    for (std::uint32_t b = 0; b < n; ++b)
        for (std::uint32_t g = 0; g < n; ++g)
            for (std::uint32_t r = 0; r < n; ++r) {
                const Rgb v = f(r / 3.0f, g / 3.0f, b / 3.0f);
                table.insert(table.end(), v.begin(), v.end());
            }
    for (const Rgb& c : {Rgb{0.1f, 0.7f, 0.35f}, Rgb{0.9f, 0.05f, 0.6f}}) {
        const Rgb want = f(c[0], c[1], c[2]);
        for (bool tet : {false, true}) {
            const Rgb got = lut3d_sample(c, table, n, tet);
            for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f);
        }
    }
}

}  // namespace
}  // namespace lf::compose
