#include "compose/layer_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "compose/adjustment_layer.h"
#include "compose/compose_test_util.h"
#include "compose/composite.h"

namespace lf::compose {

void blend_span_for_test(color::BlendMode mode, Pixel* dst, const Pixel* src, std::size_t n, float opacity, bool wide);

namespace {

using namespace testing;
using color::BlendMode;

const geom::Rect kOne{0, 0, 1, 1};

// An opaque backdrop b and an opaque source s through every mode; the
// expected colours worked out by hand from each mode's formula.
struct ModeCase {
    BlendMode mode;
    Pixel b, s;
    std::array<float, 3> want;
};

constexpr Pixel kB{0.2f, 0.5f, 0.8f, 1}, kS{0.6f, 0.3f, 0.9f, 1};
constexpr Pixel kGrey{0.4f, 0.4f, 0.4f, 1}, kRed{0.8f, 0.2f, 0.2f, 1};

const ModeCase kModes[] = {
    {BlendMode::Normal, kB, kS, {0.6f, 0.3f, 0.9f}},
    {BlendMode::Dissolve, kB, kS, {0.6f, 0.3f, 0.9f}},
    {BlendMode::Darken, kB, kS, {0.2f, 0.3f, 0.8f}},
    {BlendMode::Multiply, kB, kS, {0.12f, 0.15f, 0.72f}},
    {BlendMode::ColorBurn, kB, kS, {0.0f, 0.0f, 1.0f - 0.2f / 0.9f}},
    {BlendMode::LinearBurn, kB, kS, {0.0f, 0.0f, 0.7f}},
    {BlendMode::DarkerColor, kB, kS, {0.2f, 0.5f, 0.8f}},  // luma 0.443 < 0.456
    {BlendMode::Lighten, kB, kS, {0.6f, 0.5f, 0.9f}},
    {BlendMode::Screen, kB, kS, {0.68f, 0.65f, 0.98f}},
    {BlendMode::ColorDodge, kB, kS, {0.5f, 0.5f / 0.7f, 1.0f}},
    {BlendMode::LinearDodge, kB, kS, {0.8f, 0.8f, 1.0f}},
    {BlendMode::LighterColor, kB, kS, {0.6f, 0.3f, 0.9f}},
    {BlendMode::Overlay, kB, kS, {0.24f, 0.3f, 0.96f}},
    {BlendMode::SoftLight, kB, kS, {0.16f + std::sqrt(0.2f) * 0.2f, 0.4f, 0.16f + std::sqrt(0.8f) * 0.8f}},
    {BlendMode::HardLight, kB, kS, {0.36f, 0.3f, 0.96f}},
    {BlendMode::VividLight, kB, kS, {0.25f, 1.0f - 0.5f / 0.6f, 1.0f}},
    {BlendMode::LinearLight, kB, kS, {0.4f, 0.1f, 1.0f}},
    {BlendMode::PinLight, kB, kS, {0.2f, 0.5f, 0.8f}},
    {BlendMode::HardMix, kB, kS, {0.0f, 0.0f, 1.0f}},
    {BlendMode::Difference, kB, kS, {0.4f, 0.2f, 0.1f}},
    {BlendMode::Exclusion, kB, kS, {0.56f, 0.5f, 0.26f}},
    {BlendMode::Subtract, kB, kS, {0.0f, 0.2f, 0.0f}},
    {BlendMode::Divide, kB, kS, {0.2f / 0.6f, 1.0f, 0.8f / 0.9f}},
    // Non-separable modes on a grey backdrop: Lum(red) = 0.38.
    {BlendMode::Hue, kGrey, kRed, {0.4f, 0.4f, 0.4f}},
    {BlendMode::Saturation, kGrey, kRed, {0.4f, 0.4f, 0.4f}},
    {BlendMode::Color, kGrey, kRed, {0.82f, 0.22f, 0.22f}},
    {BlendMode::Luminosity, kGrey, kRed, {0.38f, 0.38f, 0.38f}},
};

TEST(LayerStack, EveryBlendModeThroughTwoLayers) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(std::string(color::display_name(c.mode)));
        doc::Document d = document(1, 1);
        d.layers.push_back(solid_layer(kOne, c.b));
        d.layers.push_back(solid_layer(kOne, c.s, c.mode));
        expect_pixel(composite_all(d).pixels[0], {c.want[0], c.want[1], c.want[2], 1.0f});
        // A half-transparent source mixes the blended colour with the backdrop.
        doc::Document h = document(1, 1);
        h.layers.push_back(solid_layer(kOne, c.b));
        h.layers.push_back(solid_layer(kOne, {c.s[0], c.s[1], c.s[2], 0.5f}, c.mode));
        if (c.mode == BlendMode::Dissolve) continue;
        const Pixel got = composite_all(h).pixels[0];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], 0.5f * c.want[k] + 0.5f * c.b[k], 1e-5f);
    }
}

// The same bits, except that any NaN matches any NaN: which of two NaN
// operands an instruction passes on depends on the order the compiler gives
// the operands, in the blend arithmetic itself as much as in the loops.
bool same_pixel(const Pixel& a, const Pixel& b) {
    for (int c = 0; c < 4; ++c) {
        if (std::isnan(a[c]) && std::isnan(b[c])) continue;
        if (std::memcmp(&a[c], &b[c], sizeof(float)) != 0) return false;
    }
    return true;
}

// The layer stack's pixel loops (the widest the processor runs and the 4-lane
// ones) give exactly the blend arithmetic's pixels, for every mode, over random
// colours (some outside 0..1) and alphas, with the values where the formulas
// branch or IEEE arithmetic is special (NaNs, infinities, signed zeros,
// subnormals, the modes' edges) strewn among them; an odd length runs the
// wide loops' tails too.
TEST(LayerStack, SpanKernelsMatchTheBlendArithmeticBitForBit) {
    std::uint32_t x = 12345;
    const auto bits = [&] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    const auto next = [&] { return static_cast<float>(bits()) / 16777216.0f * 1.4f - 0.2f; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float special[] = {nan,  -nan,   inf,     -inf,     0.0f,      -0.0f, 1.0f,  0.5f,  0.9999f,
                             0.0001f, 1e-40f, -1e-40f, -1.0f, 0.499999f, 2.0f,  0.25f, 0.75f, 1.0001f};
    const auto value = [&] { return bits() % 8 == 0 ? special[bits() % std::size(special)] : next(); };
    std::vector<Pixel> dst(4099), src(4099);
    for (std::size_t i = 0; i < dst.size(); ++i) {
        // Every fourth pair plain, as most pixels are.
        const bool plain = i % 4 == 0;
        const auto v = [&] { return plain ? next() : value(); };
        dst[i] = {v(), v(), v(), plain ? std::clamp(next(), 0.0f, 1.0f) : v()};
        src[i] = {v(), v(), v(), plain ? std::clamp(next(), 0.0f, 1.0f) : v()};
    }
    for (int m = 1; m < 28; ++m) {
        const auto mode = static_cast<BlendMode>(m);
        if (mode == BlendMode::Dissolve) continue;
        for (const float opacity : {0.7f, 1.0f, 0.0f}) {
            for (const bool wide : {true, false}) {
                std::vector<Pixel> got = dst;
                blend_span_for_test(mode, got.data(), src.data(), got.size(), opacity, wide);
                for (std::size_t i = 0; i < dst.size(); ++i) {
                    const Pixel want =
                        src[i][3] <= 0.0f ? dst[i] : psblend::composite(mode, dst[i], src[i], opacity);
                    ASSERT_TRUE(same_pixel(got[i], want))
                        << color::display_name(mode) << " opacity " << opacity << (wide ? " wide" : " 4-lane")
                        << " pixel " << i;
                }
            }
        }
    }
}

// An 8-bit RGBA layer over `r` whose bytes run through every value in every
// channel (offset per channel and seed), alpha included.
doc::Layer bytes_layer(const geom::Rect& r, std::uint32_t seed, BlendMode mode) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(r.area()) * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i / 4) * (7 + 2 * seed) + (i % 4) * 61 + seed * 37);
    doc::Layer l = doc::Layer::create("bytes", doc::RasterContent{raster::Surface::from_interleaved(color::kRgba8, r, bytes)});
    l.blend = mode;
    return l;
}

// Layers that only blend their pixels are blended a row of every layer at a
// time, 8-bit RGBA ones straight from their tiles' bytes. Over layers that
// start mid-tile, lack tiles (one reading a visible default pixel there) and
// hold every byte value, in separable, non-separable and Dissolve modes, every
// pixel is psblend::composite of the layers' pixels as the surface reads them,
// one layer after the other; whatever the tiles of the composite.
TEST(LayerStack, RowsOfPlainLayersBlendLikeOneLayerAfterAnother) {
    const geom::Rect canvas{0, 0, 300, 280};
    doc::Document d = document(300, 280, color::SampleType::U8);
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Color,
                               BlendMode::HardMix, BlendMode::Dissolve, BlendMode::Overlay};
    for (std::uint32_t k = 0; k < std::size(modes); ++k) {
        const geom::Rect r{-7 + 41 * static_cast<std::int32_t>(k), 5 + 19 * static_cast<std::int32_t>(k), 290, 275};
        doc::Layer l = bytes_layer(r, k, modes[k]);
        l.opacity = 1.0f - 0.1f * static_cast<float>(k);
        if (k == 2) {  // no tile at (1, 0): there it reads its default pixel
            doc::RasterContent& c = *l.content_as<doc::RasterContent>();
            c.surface.tiles.erase(raster::TileKey{1, 0});
            c.surface.default_pixel = {200, 90, 30, 140};
        }
        d.layers.push_back(l);
    }
    doc::Layer hidden = bytes_layer(canvas, 9, BlendMode::Difference);
    hidden.visible = false;
    d.layers.insert(3, hidden);

    // The reference: the layers' pixels read through the surface, composited
    // pixel by pixel.
    const auto n = static_cast<std::size_t>(canvas.area());
    std::vector<Pixel> want(n, Pixel{0, 0, 0, 0}), src(n);
    for (const doc::Layer& l : d.layers) {
        if (!l.visible) continue;
        l.content_as<doc::RasterContent>()->surface.read_rgba_f32(canvas, src, raster::pixel_to_srgb_unclamped);
        for (std::size_t i = 0; i < n; ++i) {
            Pixel s = src[i];
            if (s[3] <= 0.0f) continue;
            if (l.blend == BlendMode::Dissolve) {
                const auto x = static_cast<std::int32_t>(i % 300), y = static_cast<std::int32_t>(i / 300);
                s[3] = psblend::dissolve_unit(x, y) < s[3] * l.opacity ? 1.0f : 0.0f;
                want[i] = psblend::composite(BlendMode::Normal, want[i], s, 1.0f);
            } else {
                want[i] = psblend::composite(l.blend, want[i], s, l.opacity);
            }
        }
    }
    for (const std::int32_t chunk : {64, 100, 256, 4096}) {
        const RgbaF32Buffer got = composite_document(d, canvas, chunk);
        ASSERT_EQ(got.pixels.size(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(std::memcmp(&got.pixels[i], &want[i], sizeof(Pixel)), 0) << "chunk " << chunk << " pixel " << i;
    }
}

// Layers that need more than their pixels (a mask, a clipping run, an
// adjustment) end a run of row-blended layers and keep their place in the
// stack: the same bytes as compositing the stack one layer (or clipping run)
// at a time.
TEST(LayerStack, LayersThatNeedMoreKeepTheirPlaceAmongRowBlendedOnes) {
    const geom::Rect canvas{0, 0, 200, 150};
    doc::Document d = document(200, 150, color::SampleType::U8);
    d.layers.push_back(bytes_layer(canvas, 1, BlendMode::Normal));
    d.layers.push_back(bytes_layer({10, 10, 190, 140}, 2, BlendMode::Screen));
    doc::Layer masked = bytes_layer(canvas, 3, BlendMode::Multiply);
    masked.mask = doc::LayerMask::reveal_all();
    masked.mask->surface.fill_rect({0, 0, 120, 150}, std::array<float, 1>{0.25f});
    d.layers.push_back(masked);
    d.layers.push_back(bytes_layer({30, 0, 200, 100}, 4, BlendMode::Overlay));
    doc::Layer clipped = bytes_layer(canvas, 5, BlendMode::Difference);
    clipped.clipped = true;
    d.layers.push_back(clipped);
    d.layers.push_back(bytes_layer(canvas, 6, BlendMode::Lighten));
    doc::Levels lv;
    lv.master.gamma = 1.3f;
    d.layers.push_back(adjustment(lv));
    d.layers.push_back(bytes_layer({0, 40, 200, 150}, 7, BlendMode::LinearBurn));
    d.layers.push_back(bytes_layer(canvas, 8, BlendMode::Normal));

    const PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    RgbaF32Buffer want = RgbaF32Buffer::transparent(canvas);
    for (std::size_t i = 0; i < d.layers.size(); ++i) {
        doc::LayerList one{d.layers[i]};
        if (i == 3) one.push_back(d.layers[++i]);  // the base and its clipped layer
        composite_layers(one, want, ctx);
    }
    EXPECT_TRUE(std::memcmp(composite_all(d).pixels.data(), want.pixels.data(), want.pixels.size() * sizeof(Pixel)) == 0);
}

TEST(LayerStack, OpacityTimesFillAndSourceOverTransparency) {
    doc::Document d = document(1, 1);
    d.layers.push_back(solid_layer(kOne, {0, 0, 1, 1}));
    doc::Layer top = solid_layer(kOne, {1, 0, 0, 0.8f});
    top.opacity = 0.5f;
    top.fill_opacity = 0.5f;
    d.layers.push_back(top);
    // alpha_s = 0.25 x 0.8 = 0.2 over an opaque backdrop.
    expect_pixel(composite_all(d).pixels[0], {0.2f, 0.0f, 0.8f, 1.0f});
    // Over nothing: colour of the source, alpha 0.2.
    d.layers.erase(0);
    expect_pixel(composite_all(d).pixels[0], {1.0f, 0.0f, 0.0f, 0.2f});
}

TEST(LayerStack, ClippingRunsAndHiddenBases) {
    const geom::Rect two{0, 0, 2, 1};
    // Base covers only pixel 0; a clipped Multiply layer covers both.
    doc::Document d = document(2, 1);
    d.layers.push_back(solid_layer(two, {0.5f, 0.5f, 0.5f, 1}));
    d.layers.push_back(solid_layer({0, 0, 1, 1}, {0.8f, 0.6f, 0.4f, 1}));
    doc::Layer clip = solid_layer(two, {0.5f, 1, 0.5f, 1}, BlendMode::Multiply);
    clip.clipped = true;
    d.layers.push_back(clip);
    // Blended into the base's colours, then the base (Normal) over grey.
    RgbaF32Buffer out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0.4f, 0.6f, 0.2f, 1});
    expect_pixel(at(out, 1, 0), {0.5f, 0.5f, 0.5f, 1});
    // Not blended as a group: it multiplies everything below, inside the base.
    d.layers.edit(1, [](doc::Layer& l) { l.blend_clipped = false; });
    out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0.4f, 0.6f, 0.2f, 1});
    expect_pixel(at(out, 1, 0), {0.5f, 0.5f, 0.5f, 1});
    // With blend_clipped and fill 0.5: the base at 50 % on transparency
    // (alpha 0.5), the Multiply layer over that through the base's full alpha
    // (0.5 x multiplied + 0.5 x its own colour, alpha 1), then the base's mode.
    d.layers.edit(1, [](doc::Layer& l) {
        l.blend_clipped = true;
        l.fill_opacity = 0.5f;
    });
    out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0.45f, 0.8f, 0.35f, 1});
    // A hidden base hides its run.
    d.layers.edit(1, [](doc::Layer& l) { l.visible = false; });
    expect_pixel(at(composite_all(d), 0, 0), {0.5f, 0.5f, 0.5f, 1});
    // A clipped layer at the bottom of a list composites as an ordinary layer.
    doc::Document b = document(1, 1);
    doc::Layer lone = solid_layer(kOne, {0, 1, 0, 1});
    lone.clipped = true;
    b.layers.push_back(lone);
    expect_pixel(composite_all(b).pixels[0], {0, 1, 0, 1});
}

TEST(LayerStack, DissolveIsAllOrNothingAndTileIndependent) {
    doc::Document d = document(64, 64);
    doc::Layer l = solid_layer(d.canvas_rect(), {1, 0, 0, 1}, BlendMode::Dissolve);
    l.opacity = 0.3f;
    d.layers.push_back(l);
    const RgbaF32Buffer a = composite_document(d, d.canvas_rect(), 7);
    const RgbaF32Buffer b = composite_document(d, d.canvas_rect(), 64);
    EXPECT_EQ(a, b);
    std::size_t drawn = 0;
    for (const Pixel& p : a.pixels) {
        EXPECT_TRUE(p[3] == 0.0f || p[3] == 1.0f);
        drawn += p[3] == 1.0f;
    }
    EXPECT_NEAR(static_cast<double>(drawn) / a.pixels.size(), 0.3, 0.03);
}

TEST(LayerStack, MaskDensityAndVectorMask) {
    doc::Document d = document(2, 1);
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {0, 0, 0, 1}));
    doc::Layer top = solid_layer({0, 0, 2, 1}, {1, 1, 1, 1});
    top.mask = doc::LayerMask::hide_all();
    top.mask->density = 0.5f;
    const float white[] = {1.0f};
    top.mask->surface.set_pixel_f32(1, 0, white);
    d.layers.push_back(top);
    RgbaF32Buffer out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0.5f, 0.5f, 0.5f, 1});  // black mask at density 0.5
    expect_pixel(at(out, 1, 0), {1, 1, 1, 1});           // white stays white
    // A disabled mask shows the whole layer.
    d.layers.edit(1, [](doc::Layer& l) { l.mask->enabled = false; });
    expect_pixel(at(composite_all(d), 0, 0), {1, 1, 1, 1});
    // A vector mask covering the left 0.25 of pixel 0.
    d.layers.edit(1, [](doc::Layer& l) {
        l.mask.reset();
        doc::Subpath sp;
        sp.closed = true;
        for (auto p : {geom::Point{0, 0}, geom::Point{0.25, 0}, geom::Point{0.25, 1}, geom::Point{0, 1}})
            sp.knots.push_back(doc::Knot::corner(p));
        l.vector_mask = doc::VectorMask{};
        l.vector_mask->path.subpaths.push_back(sp);
    });
    out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0.25f, 0.25f, 0.25f, 1});
    expect_pixel(at(out, 1, 0), {0, 0, 0, 1});
}

TEST(LayerStack, BlendIfOfThisLayerAndUnderlying) {
    doc::Document d = document(2, 1);
    const float g50 = 50.0f / 255.0f;
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {g50, g50, g50, 1}));
    doc::Layer top = solid_layer({0, 0, 1, 1}, {1, 1, 1, 1});
    top.content_as<doc::RasterContent>()->surface.fill_rect({1, 0, 2, 1}, std::array<float, 4>{0.5f, 0.5f, 0.5f, 1});
    doc::BlendIfEntry gray;
    gray.this_layer.white = {128, 255};
    top.blend_if.set_channel(0, gray);
    d.layers.push_back(top);
    RgbaF32Buffer out = composite_all(d);
    // White (v = 255): weight (255 - 255) / (255 - 128) = 0, the layer vanishes.
    expect_pixel(at(out, 0, 0), {g50, g50, g50, 1});
    // v = 127.5: full weight.
    expect_pixel(at(out, 1, 0), {0.5f, 0.5f, 0.5f, 1});
    // Underlying black range (0, 100) on a backdrop of 50: weight 0.5.
    d.layers.edit(1, [](doc::Layer& l) {
        doc::BlendIfEntry e;
        e.underlying.black = {0, 100};
        l.blend_if = {};
        l.blend_if.set_channel(0, e);
    });
    out = composite_all(d);
    expect_pixel(at(out, 0, 0), {g50 + (1 - g50) * 0.5f, g50 + (1 - g50) * 0.5f, g50 + (1 - g50) * 0.5f, 1}, 1e-4f);
    // A CMYK-free non-RGB mode (Lab) ignores Blend If.
    EXPECT_FALSE(blend_if_active(d.layers[1], color::ColorMode::Lab));
}

TEST(LayerStack, ExcludedChannelsKeepTheBackdropButNotItsAlpha) {
    doc::Document d = document(1, 1);
    d.layers.push_back(solid_layer(kOne, {0.2f, 0.2f, 0.2f, 0.5f}));
    doc::Layer top = solid_layer(kOne, {1, 1, 1, 1});
    top.excluded_channels = 0b101;  // red and blue keep the backdrop
    d.layers.push_back(top);
    expect_pixel(composite_all(d).pixels[0], {0.2f, 1.0f, 0.2f, 1.0f});
    // Grayscale documents: bit 0 keeps the grey, alpha still changes.
    doc::Document g = document(1, 1, color::SampleType::F32, color::ColorMode::Grayscale);
    g.layers.push_back(solid_layer(kOne, {0.2f, 0.2f, 0.2f, 0.5f}));
    g.layers.push_back(top);
    g.layers.edit(1, [](doc::Layer& l) { l.excluded_channels = 1; });
    expect_pixel(composite_all(g).pixels[0], {0.2f, 0.2f, 0.2f, 1.0f});
}

// Knockout: background white, red everywhere, then a pass-through group
// holding blue and a fill-0 knockout layer over pixel 0.
doc::Document knockout_document(doc::Knockout kind) {
    doc::Document d = document(2, 1);
    doc::Layer bg = solid_layer({0, 0, 2, 1}, {1, 1, 1, 1});
    bg.locks.transparency = bg.locks.position = true;
    d.layers.push_back(bg);
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {1, 0, 0, 1}));
    doc::Layer k = solid_layer({0, 0, 1, 1}, {0, 1, 0, 1});
    k.fill_opacity = 0;
    k.knockout = kind;
    d.layers.push_back(group({solid_layer({0, 0, 2, 1}, {0, 0, 1, 1}), k}, BlendMode::PassThrough));
    return d;
}

TEST(LayerStack, KnockoutShallowAndDeep) {
    const RgbaF32Buffer none = composite_all(knockout_document(doc::Knockout::None));
    expect_pixel(at(none, 0, 0), {0, 0, 1, 1});
    // Shallow reaches the pass-through group's start: red.
    const RgbaF32Buffer shallow = composite_all(knockout_document(doc::Knockout::Shallow));
    expect_pixel(at(shallow, 0, 0), {1, 0, 0, 1});
    expect_pixel(at(shallow, 1, 0), {0, 0, 1, 1});
    // Deep reaches through the pass-through group to the document's background.
    const RgbaF32Buffer deep = composite_all(knockout_document(doc::Knockout::Deep));
    expect_pixel(at(deep, 0, 0), {1, 1, 1, 1});
    // Inside an isolated group both reach the group's transparent start, so
    // the group shows nothing there and red remains.
    doc::Document iso = knockout_document(doc::Knockout::Deep);
    iso.layers.edit(2, [](doc::Layer& g) { g.blend = BlendMode::Normal; });
    expect_pixel(at(composite_all(iso), 0, 0), {1, 0, 0, 1});
}

TEST(LayerStack, AdjustmentRoundsTheAccumulatorToTheDocumentGrid) {
    for (auto [depth, scale] : {std::pair{color::SampleType::U8, 255.0f}, std::pair{color::SampleType::U16, 32768.0f}}) {
        doc::Document d = document(1, 1, depth);
        d.layers.push_back(solid_layer(kOne, {0.3337f, 0.61f, 0.123f, 0.77f}));
        doc::Curves c;
        c.master = {{0, 0}, {1, 0.9f}};
        d.layers.push_back(adjustment(c));
        const Pixel p = composite_all(d).pixels[0];
        for (float v : p) EXPECT_FLOAT_EQ(v, std::floor(v * scale + 0.5f) / scale);
    }
    doc::Document f = document(1, 1);
    f.layers.push_back(solid_layer(kOne, {0.3337f, 0.61f, 0.123f, 0.77f}));
    f.layers.push_back(adjustment(doc::Invert{}));
    expect_pixel(composite_all(f).pixels[0], {1 - 0.3337f, 1 - 0.61f, 1 - 0.123f, 0.77f}, 1e-6f);
}

}  // namespace
}  // namespace lf::compose
