#include "compose/adjustment_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cms/lutfile.h"
#include "color/convert.h"
#include "compose/compose_test_util.h"

namespace lf::compose {
namespace {

using namespace testing;

const geom::Rect kOne{0, 0, 1, 1};

// One pixel layer under one adjustment layer in a 32-bit RGB document.
Pixel adjusted(Pixel p, doc::Adjustment a, color::SampleType depth = color::SampleType::F32) {
    doc::Document d = document(1, 1, depth);
    d.layers.push_back(solid_layer(kOne, p));
    d.layers.push_back(adjustment(std::move(a)));
    return composite_all(d).pixels[0];
}

doc::Levels levels_gamma(float g) {
    doc::Levels l;
    l.master.gamma = g;
    return l;
}

doc::HueSaturation lightness(float v) {
    doc::HueSaturation h;
    h.lightness = v;
    return h;
}

doc::HueSaturation hue(float v) {
    doc::HueSaturation h;
    h.hue = v;
    return h;
}

doc::GradientMap map_of(std::vector<doc::GradientMapStop> stops, bool reverse) {
    doc::GradientMap m;
    m.stops = std::move(stops);
    m.reverse = reverse;
    return m;
}

doc::ColorLookup warm_look() {
    const auto look = cms::builtin_look("warm");
    doc::ColorLookup c;
    c.size = static_cast<std::uint32_t>(look->size);
    c.lut = doc::SharedFloats(look->data);
    c.name = "warm";
    return c;
}

doc::Curves line_curve() {
    doc::Curves c;
    c.master = {{0, 0.2f}, {1, 0.8f}};
    return c;
}

doc::Posterize posterize(std::uint32_t n) { return doc::Posterize{n}; }

struct Case {
    const char* what;
    Pixel in;
    doc::Adjustment adjustment;
    Pixel want;
    float tol;
};

TEST(AdjustmentLayers, EveryKindOverAPixelLayer) {
    const Case cases[] = {
        // Levels gamma 2 in a 32-bit document: the plain power law.
        {"levels gamma", {0.05f, 0.05f, 0.05f, 1}, levels_gamma(2), {0.2236f, 0.2236f, 0.2236f, 1}, 1e-4f},
        {"curves line", {0, 0.5f, 1, 1}, line_curve(), {0.2f, 0.5f, 0.8f, 1}, 1e-5f},
        {"posterize 0 as 2", {0.3f, 0.7f, 0.2f, 1}, posterize(0), {0, 1, 0, 1}, 1e-6f},
        {"posterize 2", {0.3f, 0.7f, 0.2f, 1}, posterize(2), {0, 1, 0, 1}, 1e-6f},
        {"invert out of range", {1.25f, -0.5f, 0.25f, 0.6f}, doc::Invert{}, {-0.25f, 1.5f, 0.75f, 0.6f}, 1e-6f},
        {"black & white red", {1, 0, 0, 1}, doc::BlackWhite{}, {0.4f, 0.4f, 0.4f, 1}, 1e-5f},
        {"black & white yellow", {1, 1, 0, 1}, doc::BlackWhite{}, {0.6f, 0.6f, 0.6f, 1}, 1e-5f},
        {"hue/sat lightness -100", {0.3f, 0.6f, 0.9f, 1}, lightness(-100), {0, 0, 0, 1}, 1e-6f},
        {"hue/sat lightness +100", {0.3f, 0.6f, 0.9f, 1}, lightness(100), {1, 1, 1, 1}, 1e-6f},
        {"hue shift keeps grey", {0.4f, 0.4f, 0.4f, 1}, hue(90), {0.4f, 0.4f, 0.4f, 1}, 1e-5f},
        {"gradient map one stop", {0.9f, 0.1f, 0.5f, 1}, map_of({{0.3f, {0.2f, 0.4f, 0.6f}}}, false), {0.2f, 0.4f, 0.6f, 1}, 1e-6f},
        {"gradient map reversed", {0, 0, 0, 1}, map_of({{0, {1, 0, 0}}, {1, {0, 0, 1}}}, true), {0, 0, 1, 1}, 1e-6f},
        {"color lookup warm", {0.3f, 0.6f, 0.9f, 1}, warm_look(), {0.356f, 0.602f, 0.765f, 1}, 1e-5f},
        {"threshold 128", {128.0f / 255, 128.0f / 255, 128.0f / 255, 1}, doc::Threshold{0.5f}, {1, 1, 1, 1}, 1e-6f},
        {"threshold 127", {127.0f / 255, 127.0f / 255, 127.0f / 255, 1}, doc::Threshold{0.5f}, {0, 0, 0, 1}, 1e-6f},
        {"channel mixer identity clamps", {1.3f, 0.5f, -0.2f, 1}, doc::ChannelMixer{}, {1, 0.5f, 0, 1}, 1e-6f},
        {"colour balance neutral", {0.3f, 0.5f, 0.7f, 1}, doc::ColorBalance{}, {0.3f, 0.5f, 0.7f, 1}, 1e-3f},
        {"brightness 0", {0.3f, 0.5f, 0.7f, 1}, doc::BrightnessContrast{}, {0.3f, 0.5f, 0.7f, 1}, 1e-3f},
        {"exposure neutral clamps", {1.4f, 0.5f, 0.25f, 1}, doc::Exposure{}, {1, 0.5f, 0.25f, 1}, 1e-4f},
        {"vibrance neutral", {0.3f, 0.5f, 0.7f, 1}, doc::Vibrance{}, {0.3f, 0.5f, 0.7f, 1}, 1e-4f},
        {"selective colour neutral", {0.3f, 0.5f, 0.7f, 1}, doc::SelectiveColor{}, {0.3f, 0.5f, 0.7f, 1}, 1e-5f},
        {"unsupported", {0.3f, 0.5f, 0.7f, 1}, doc::Unsupported{}, {0.3f, 0.5f, 0.7f, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_pixel(adjusted(c.in, c.adjustment), c.want, c.tol);
    }
    // In a 16-bit document Levels gamma 2 uses the toe below K = 0.125: about
    // 0.1795 at 0.05 instead of 0.2236.
    expect_pixel(adjusted({0.05f, 0.05f, 0.05f, 1}, levels_gamma(2), color::SampleType::U16),
                 {0.1795f, 0.1795f, 0.1795f, 1}, 1e-3f);
    // Photo Filter at density 0 changes nothing beyond the transfer round trip.
    doc::PhotoFilter pf;
    pf.density = 0;
    expect_pixel(adjusted({0.3f, 0.5f, 0.7f, 1}, pf), {0.3f, 0.5f, 0.7f, 1}, 1e-4f);
}

TEST(AdjustmentLayers, OpacityMaskAndAlphaOfAnInvertLayer) {
    // Half-strength Invert in an 8-bit document: every component 0.5, rounded
    // to 128/255; alpha untouched.
    doc::Document d = document(2, 1, color::SampleType::U8);
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {0.0f, 1.0f, 0.25f, 0.4f}));
    doc::Layer inv = adjustment(doc::Invert{});
    inv.opacity = 0.5f;
    d.layers.push_back(inv);
    const RgbaF32Buffer out = composite_all(d);
    const float a = std::floor(0.4f * 255.0f + 0.5f) / 255.0f;
    expect_pixel(out.pixels[0], {128.0f / 255, 128.0f / 255, 128.0f / 255, a}, 1e-6f);
    // A mask hiding pixel 1 keeps it as it was (up to the depth rounding).
    d.layers.edit(1, [](doc::Layer& l) {
        l.opacity = 1.0f;
        l.mask = doc::LayerMask::reveal_all();
        const float black[] = {0.0f};
        l.mask->surface.set_pixel_f32(1, 0, black);
    });
    const RgbaF32Buffer masked = composite_all(d);
    expect_pixel(at(masked, 0, 0), {1.0f, 0.0f, 0.75f, a}, 1.0f / 255);
    expect_pixel(at(masked, 1, 0), {0.0f, 1.0f, 0.25f, a}, 1.0f / 255);
}

TEST(AdjustmentLayers, ClippedAdjustmentChangesOnlyItsBase) {
    doc::Document d = document(2, 1);
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {0.2f, 0.2f, 0.2f, 1}));
    d.layers.push_back(solid_layer({0, 0, 1, 1}, {0.3f, 0.6f, 0.9f, 1}));
    doc::Layer inv = adjustment(doc::Invert{});
    inv.clipped = true;
    d.layers.push_back(inv);
    const RgbaF32Buffer out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0.7f, 0.4f, 0.1f, 1});
    expect_pixel(at(out, 1, 0), {0.2f, 0.2f, 0.2f, 1});
}

TEST(AdjustmentLayers, LabDocuments) {
    const Pixel in{0.7f, 0.3f, 0.2f, 1};
    const auto lab_of = [](const Pixel& p) { return color::srgb_to_lab(p[0], p[1], p[2]); };
    // Threshold: black or white with a = b = 0.
    doc::Document d = document(1, 1, color::SampleType::F32, color::ColorMode::Lab);
    d.layers.push_back(solid_layer(kOne, in));
    d.layers.push_back(adjustment(doc::Threshold{0.5f}));
    const Pixel t = composite_all(d).pixels[0];
    const auto want = color::lab_to_srgb(lab_of(in)[0] / 100 * 255 >= 128 ? 100.0f : 0.0f, 0, 0);
    expect_pixel(t, {want[0], want[1], want[2], 1}, 1e-5f);
    // A Curves layer of space Rgb works on colours clamped to 0..1.
    doc::Document c = document(1, 1, color::SampleType::F32, color::ColorMode::Lab);
    c.layers.push_back(solid_layer(kOne, {1.5f, 0.5f, -0.5f, 1}));
    c.layers.push_back(adjustment(line_curve()));
    expect_pixel(composite_all(c).pixels[0], {0.8f, 0.5f, 0.2f, 1}, 1e-5f);
    // With space Lab the curves run on L, a and b: an identity Lab curve
    // returns the colour through the Lab round trip.
    doc::Curves lab_identity;
    lab_identity.space = doc::ChannelSpace::Lab;
    c.layers.edit(1, [&](doc::Layer& l) { l.content = doc::AdjustmentContent{lab_identity}; });
    c.layers.edit(0, [&](doc::Layer& l) { l.content = doc::RasterContent{solid_surface(kOne, in)}; });
    expect_pixel(composite_all(c).pixels[0], in, 2e-3f);
}

}  // namespace
}  // namespace lf::compose
