// Adjustment layers on ink working values (1 - ink per plate).

#include "compose/cmyk_adjust.h"

#include <gtest/gtest.h>

#include "color/convert.h"

namespace lf::compose {
namespace {

using color::SampleType;

CmykBuffer row(std::vector<InkPixel> px) {
    CmykBuffer b;
    b.rect = {0, 0, static_cast<std::int32_t>(px.size()), 1};
    b.pixels = std::move(px);
    return b;
}

CmykBuffer adjusted(const doc::Adjustment& a, std::vector<InkPixel> px, SampleType depth = SampleType::F32) {
    CmykBuffer b = row(std::move(px));
    apply_adjustment_cmyk(a, b, std::nullopt, depth);
    return b;
}

void expect_pixel(const InkPixel& got, const InkPixel& want, float tol = 1e-5f) {
    for (std::size_t p = 0; p < 5; ++p) EXPECT_NEAR(got[p], want[p], tol) << "plane " << p;
}

TEST(CmykAdjust, InvertFlipsEveryPlateAndLeavesAlphaAndTransparentPixels) {
    const auto b = adjusted(doc::Invert{}, {{0.2f, 0.5f, 1.0f, 0.0f, 0.6f}, {0.3f, 0.3f, 0.3f, 0.3f, 0.0f}});
    expect_pixel(b.pixels[0], {0.8f, 0.5f, 0.0f, 1.0f, 0.6f});
    EXPECT_EQ(b.pixels[1], (InkPixel{0.3f, 0.3f, 0.3f, 0.3f, 0.0f}));
}

TEST(CmykAdjust, LevelsAndCurvesInCmykChannelsActPerPlate) {
    // Cyan output black 0.5 (on 1 - ink): v -> 0.5 + 0.5 v; black input
    // white 0.5: v -> 2 v capped at 1. Magenta and yellow stay.
    doc::Levels levels;
    levels.switch_space(doc::ChannelSpace::Cmyk);
    levels.per_channel[0].out_black = 0.5f;
    levels.black.in_white = 0.5f;
    const auto l = adjusted(levels, {{0.2f, 0.4f, 0.6f, 0.3f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}});
    expect_pixel(l.pixels[0], {0.6f, 0.4f, 0.6f, 0.6f, 1.0f});
    expect_pixel(l.pixels[1], {0.6f, 0.4f, 0.6f, 1.0f, 1.0f});

    // A straight black curve to half height halves vK only.
    doc::Curves curves;
    curves.switch_space(doc::ChannelSpace::Cmyk);
    curves.black = {{0, 0}, {1, 0.5f}};
    const auto c = adjusted(curves, {{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}});
    expect_pixel(c.pixels[0], {0.2f, 0.4f, 0.6f, 0.4f, 1.0f});
}

TEST(CmykAdjust, ColourKindsWorkOnTheCmyPlatesAndNeverTouchBlack) {
    doc::HueSaturation hs;
    hs.hue = 120;
    doc::ColorBalance cb;
    cb.midtones = {60, -40, 20};
    doc::PhotoFilter pf;
    doc::SelectiveColor sc;
    sc.adjustments[0] = {-50, 30, 20, 40};
    sc.adjustments[7] = {20, -20, 10, 60};
    const std::vector<doc::Adjustment> kinds{hs, cb, pf, sc};
    for (const auto& a : kinds) {
        SCOPED_TRACE(doc::adjustment_kind_name(a));
        const auto b = adjusted(a, {{0.9f, 0.3f, 0.5f, 0.7f, 1.0f}});
        EXPECT_EQ(b.pixels[0][3], 0.7f);
        EXPECT_EQ(b.pixels[0][4], 1.0f);
        EXPECT_FALSE(b.pixels[0][0] == 0.9f && b.pixels[0][1] == 0.3f && b.pixels[0][2] == 0.5f);
    }
}

TEST(CmykAdjust, ChannelMixerRows) {
    const std::vector<InkPixel> px{{0.6f, 0.7f, 0.2f, 0.9f, 1.0f}};  // inks 0.4, 0.3, 0.8, 0.1
    // Identity RGB matrix: unchanged.
    expect_pixel(adjusted(doc::ChannelMixer{}, px).pixels[0], px[0]);
    // RGB rows act on the CMY inks with their constants; K stays.
    doc::ChannelMixer rgb;
    rgb.matrix = {{{0.5f, 0, 0, 0.1f}, {0, 0, 1, 0}, {1, 1, 0, 0}}};
    // C = 0.5 * 0.4 + 0.1 = 0.3; M = 0.8; Y = min(0.4 + 0.3, 1) = 0.7.
    expect_pixel(adjusted(rgb, px).pixels[0], {0.7f, 0.2f, 0.3f, 0.9f, 1.0f});
    // CMYK rows use all four inks from before the step, clamped to 0..1.
    doc::ChannelMixer cmyk;
    cmyk.cmyk = doc::CmykMixerMatrix{{{0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 2, 0.5f}, {0, 0, 0, 1, -0.2f}}};
    // C = 0.3, M = 0.4, Y = 2 * 0.1 + 0.5 = 0.7, K = 0.1 - 0.2 -> 0.
    expect_pixel(adjusted(cmyk, px).pixels[0], {0.7f, 0.6f, 0.3f, 1.0f, 1.0f});
}

TEST(CmykAdjust, ThresholdGivesFullBlackOrPaper) {
    const InkPixel black_ink{0.8f, 0.8f, 0.8f, 0.0f, 1.0f};
    const InkPixel paper{1, 1, 1, 1, 1};
    const InkPixel mid{0.5f, 0.5f, 0.5f, 1.0f, 1.0f};  // level about 0.5
    struct Case {
        float level;
        InkPixel in;
        float k;
    } cases[] = {{0.1f, black_ink, 0.0f}, {0.5f, paper, 1.0f},  {0.0f, black_ink, 1.0f},
                 {0.0f, mid, 1.0f},       {0.4f, mid, 1.0f},    {0.6f, mid, 0.0f}};
    for (const Case& c : cases) {
        doc::Threshold t;
        t.level = c.level;
        const auto b = adjusted(t, {c.in});
        expect_pixel(b.pixels[0], {1, 1, 1, c.k, 1}, 0);
    }
}

TEST(CmykAdjust, GradientMapThroughInkStops) {
    doc::GradientMap g;
    g.ink_stops = {{0.5f, {0, 0, 0, 0}}, {1.0f, {1, 1, 1, 1}}};
    // Levels: 1 (paper), 0.75 (half-way between the stops), 0 (full black ink,
    // below the first stop).
    const auto b = adjusted(g, {{1, 1, 1, 1, 1}, {1, 1, 1, 0.75f, 1}, {1, 1, 1, 0, 1}, {1, 1, 1, 0.25f, 1}});
    expect_pixel(b.pixels[0], {0, 0, 0, 0, 1});
    expect_pixel(b.pixels[1], {0.5f, 0.5f, 0.5f, 0.5f, 1});
    // Below the first stop its inks are held: extending the first segment
    // would give working values of 2 and 1.5 (inks -1 and -0.5).
    expect_pixel(b.pixels[2], {1, 1, 1, 1, 1});
    expect_pixel(b.pixels[3], {1, 1, 1, 1, 1});

    // Reversed: level 1 - L; above the last stop its inks are held.
    g.reverse = true;
    g.ink_stops = {{0.0f, {0.1f, 0.2f, 0.3f, 0.4f}}, {0.4f, {0.5f, 0.6f, 0.7f, 0.8f}}};
    const auto r = adjusted(g, {{1, 1, 1, 0.8f, 1}, {1, 1, 1, 0.0f, 1}});
    expect_pixel(r.pixels[0], {0.7f, 0.6f, 0.5f, 0.4f, 1});  // level 0.2: half-way
    expect_pixel(r.pixels[1], {0.5f, 0.4f, 0.3f, 0.2f, 1});  // level 1: the last stop
}

TEST(CmykAdjust, GradientMapWithoutInkStopsConvertsTheColourStops) {
    // One ink stop is not enough: the colour stops (black to white) serve.
    doc::GradientMap g;
    g.ink_stops = {{0.0f, {1, 1, 1, 1}}};
    const auto b = adjusted(g, {{1, 1, 1, 1, 1}, {1, 1, 1, 0.5f, 1}});
    expect_pixel(b.pixels[0], {1, 1, 1, 1, 1}, 0);  // white takes no ink
    const auto half = color::srgb_to_cmyk({0.5f, 0.5f, 0.5f});
    expect_pixel(b.pixels[1], {1 - half[0], 1 - half[1], 1 - half[2], 1 - half[3], 1});

    // No colour stops: the grey (L, L, L).
    g.stops.clear();
    const auto grey = adjusted(g, {{1, 1, 1, 0.5f, 1}});
    expect_pixel(grey.pixels[0], {1 - half[0], 1 - half[1], 1 - half[2], 1 - half[3], 1});
}

}  // namespace
}  // namespace lf::compose
