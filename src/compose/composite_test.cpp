#include "compose/composite.h"

#include <gtest/gtest.h>

#include <cstring>

#include "compose/compose_test_util.h"
#include "compose/downsample.h"
#include "compose/psblend.h"
#include "core/parallel.h"

namespace lf::compose {
namespace {

using namespace testing;
using color::BlendMode;

// Deterministic noise surface: every pixel a different RGBA8 value.
raster::Surface noise(const geom::Rect& r, std::uint32_t seed, bool opaque) {
    raster::Surface s(color::kRgba8);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(r.area()) * 4);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    if (opaque)
        for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    s.write_interleaved(r, bytes);
    return s;
}

doc::Layer noise_layer(const geom::Rect& r, std::uint32_t seed, BlendMode mode, bool opaque = false) {
    doc::Layer l = doc::Layer::create("noise", doc::RasterContent{noise(r, seed, opaque)});
    l.blend = mode;
    return l;
}

doc::VectorMask diamond(double cx, double cy, double r) {
    doc::Subpath sp;
    sp.closed = true;
    for (auto p : {geom::Point{cx, cy - r}, geom::Point{cx + r, cy}, geom::Point{cx, cy + r}, geom::Point{cx - r, cy}})
        sp.knots.push_back(doc::Knot::corner(p));
    doc::VectorMask m;
    m.path.subpaths.push_back(sp);
    return m;
}

// A document that exercises most of the stack: blend modes, masks, groups of
// both kinds, clipping, adjustments, fills, patterns, Dissolve, knockout,
// Blend If and a type layer.
doc::Document rich_document(color::ColorMode mode) {
    doc::Document d = document(300, 200, color::SampleType::U8, mode);
    const geom::Rect all = d.canvas_rect();
    doc::Layer bg = noise_layer(all, 1, BlendMode::Normal, true);
    bg.locks.transparency = bg.locks.position = true;
    d.layers.push_back(bg);

    doc::Layer mul = noise_layer({20, 10, 280, 190}, 2, BlendMode::Multiply);
    mul.mask = doc::LayerMask::reveal_all();
    mul.mask->surface = noise({0, 0, 150, 200}, 3, false).convert(color::kGray8);
    mul.mask->density = 0.7f;
    d.layers.push_back(mul);

    doc::Levels lv;
    lv.master.gamma = 1.6f;
    doc::Layer pt = group({adjustment(lv), noise_layer({0, 50, 300, 120}, 4, BlendMode::Screen)}, BlendMode::PassThrough);
    d.layers.push_back(pt);
    doc::Layer clip = solid_layer(all, {0.1f, 0.7f, 0.3f, 0.6f}, BlendMode::Overlay);
    clip.clipped = true;
    d.layers.push_back(clip);

    doc::DocumentPattern pat;
    pat.id = "pat";
    pat.width = 7;
    pat.height = 5;
    pat.surface = noise({0, 0, 7, 5}, 5, false);
    d.patterns.push_back(pat);
    doc::GradientFill gf;
    gf.style = doc::GradientStyle::Radial;
    gf.dither = true;
    gf.stops = {{0, color::Color::rgb(1, 0.5f, 0)}, {1, color::Color::rgb(0, 0.2f, 1, 0.5f)}};
    doc::PatternFill pf;
    pf.id = "pat";
    pf.scale = 1.7f;
    pf.angle = 30;
    pf.phase = {0.3f, 0.6f};
    doc::Layer pattern = doc::Layer::create("pattern", doc::FillContent{pf});
    pattern.blend = BlendMode::HardLight;
    doc::Layer iso = group({doc::Layer::create("gradient", doc::FillContent{gf}), pattern});
    iso.opacity = 0.8f;
    iso.vector_mask = diamond(150, 100, 90.5);
    d.layers.push_back(iso);

    doc::Layer dissolve = noise_layer({40, 0, 200, 200}, 6, BlendMode::Dissolve);
    dissolve.opacity = 0.4f;
    d.layers.push_back(dissolve);

    doc::Layer ko = noise_layer({100, 60, 180, 140}, 7, BlendMode::Normal);
    ko.knockout = doc::Knockout::Deep;
    ko.fill_opacity = 0.3f;
    d.layers.push_back(group({noise_layer(all, 8, BlendMode::Difference), ko}, BlendMode::PassThrough));

    doc::Layer bif = noise_layer(all, 9, BlendMode::Normal);
    doc::BlendIfEntry e;
    e.this_layer.black = {20, 90};
    e.underlying.white = {150, 230};
    bif.blend_if.set_channel(0, e);
    d.layers.push_back(bif);

    doc::TextContent text;
    text.cache = noise({60, 80, 240, 120}, 10, false);
    doc::Layer type = doc::Layer::create("type", text);
    d.layers.push_back(type);

    doc::HueSaturation hs;
    hs.hue = 40;
    hs.saturation = 30;
    doc::Layer hsl = adjustment(hs);
    hsl.opacity = 0.6f;
    d.layers.push_back(hsl);
    return d;
}

bool same_bytes(const RgbaF32Buffer& a, const RgbaF32Buffer& b) {
    return a.rect == b.rect && a.pixels.size() == b.pixels.size() &&
           std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(Pixel)) == 0;
}

TEST(Composite, SameBytesForEveryChunkSizeAndThreadCount) {
    for (auto mode : {color::ColorMode::Rgb, color::ColorMode::Lab}) {
        SCOPED_TRACE(mode == color::ColorMode::Lab ? "Lab" : "RGB");
        const doc::Document d = rich_document(mode);
        const RgbaF32Buffer ref = composite_document(d, d.canvas_rect(), 256);
        EXPECT_TRUE(same_bytes(ref, composite_document(d, d.canvas_rect(), 64)));
        // Chunk 1 over a region crossing the masks, the knockout and the type.
        const geom::Rect region{90, 50, 150, 110};
        const RgbaF32Buffer single = composite_document(d, region, 1);
        RgbaF32Buffer crop = RgbaF32Buffer::transparent(region);
        for (std::int32_t y = region.y0; y < region.y1; ++y)
            for (std::int32_t x = region.x0; x < region.x1; ++x)
                crop.pixels[static_cast<std::size_t>((y - region.y0) * region.width() + (x - region.x0))] = at(ref, x, y);
        EXPECT_TRUE(same_bytes(crop, single));
        for (int threads : {1, 16}) {
            RgbaF32Buffer got;
            core::with_thread_count(threads, [&] { got = composite_document(d, d.canvas_rect(), 64); });
            EXPECT_TRUE(same_bytes(ref, got)) << threads << " threads";
        }
        // Few bands (tiles in parallel) and many bands (bands in parallel) agree.
        RgbaF32Buffer many;
        core::with_thread_count(2, [&] { many = composite_document(d, d.canvas_rect(), 16); });
        EXPECT_TRUE(same_bytes(ref, many));
    }
}

// Compositing straight to 8 bits gives the bytes of the float composite
// converted, for any band split, chunk size, region and thread count.
TEST(Composite, StraightToEightBitsMatchesTheConvertedFloatComposite) {
    for (auto mode : {color::ColorMode::Rgb, color::ColorMode::Lab, color::ColorMode::Cmyk}) {
        const doc::Document d = rich_document(mode);
        const Rgba8Image ref = rgba_f32_to_rgba8(composite_document(d, d.canvas_rect(), 256));
        EXPECT_EQ(ref.width, 300u);
        for (std::int32_t chunk : {256, 16}) {
            for (int threads : {1, 16}) {
                Rgba8Image got;
                core::with_thread_count(threads, [&] { got = composite_document_rgba8(d, d.canvas_rect(), chunk); });
                EXPECT_EQ(got, ref) << "chunk " << chunk << ", " << threads << " threads";
            }
        }
        const geom::Rect region{-20, 33, 141, 190};
        EXPECT_EQ(composite_document_rgba8(d, region, 32), rgba_f32_to_rgba8(composite_document(d, region, 32)));
        EXPECT_TRUE(composite_document_rgba8(d, {5, 5, 5, 9}, 16).bytes.empty());
    }
}

TEST(Composite, TheCallersLabFlagSurvivesAComposite) {
    doc::Document d = document(1, 1);
    d.layers.push_back(solid_layer({0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 1}));
    {
        psblend::LabFlagScope outer(true);
        (void)composite_document(d, d.canvas_rect(), 256);  // one tile, on this thread
        EXPECT_TRUE(psblend::lab_flag());
    }
    EXPECT_FALSE(psblend::lab_flag());
}

TEST(Composite, MultichannelInksOverWhite) {
    doc::Document d = document(2, 1, color::SampleType::U8, color::ColorMode::Multichannel);
    doc::Channel red;
    red.color = color::Color::rgb(1, 0, 0);
    red.opacity = 0;
    red.surface.set_pixel_f32(0, 0, std::array<float, 1>{1.0f});
    d.channels.push_back(red);
    // Solidity 0 multiplies: the white base turns red where the ink covers.
    RgbaF32Buffer out = composite_all(d);
    expect_pixel(at(out, 0, 0), {1, 0, 0, 1});
    expect_pixel(at(out, 1, 0), {1, 1, 1, 1});
    // A channel without colour tiles whose every sample is full ink still
    // lays its ink everywhere; solidity 1 gives the ink itself.
    d.channels[0].surface = raster::Surface::filled(color::kGray8, {1.0f});
    d.channels[0].color = color::Color::rgb(0, 0, 1);
    d.channels[0].opacity = 1;
    out = composite_all(d);
    expect_pixel(at(out, 1, 0), {0, 0, 1, 1});
}

TEST(Composite, EmptyAndTransparentResults) {
    doc::Document d = document(3, 2);
    const RgbaF32Buffer e = composite_document(d, {1, 1, 1, 5}, 256);
    EXPECT_EQ(e.rect, (geom::Rect{1, 1, 1, 5}));
    EXPECT_TRUE(e.pixels.empty());
    EXPECT_TRUE(composite_document(d, {4, 0, 2, 1}, 0).pixels.empty());
    d.layers.push_back(solid_layer(d.canvas_rect(), {1, 0, 0, 1}));
    d.layers.edit(0, [](doc::Layer& l) { l.visible = false; });
    EXPECT_EQ(composite_document_full(d), RgbaF32Buffer::transparent(d.canvas_rect()));
}

TEST(Composite, LayerAlone) {
    doc::Layer l = solid_layer({0, 0, 2, 2}, {0.2f, 0.4f, 0.6f, 0.5f}, BlendMode::Multiply);
    l.opacity = 0.5f;
    const RgbaF32Buffer b = composite_layer_alone(l, {1, 1, 3, 3});
    expect_pixel(at(b, 1, 1), {0.2f, 0.4f, 0.6f, 0.25f});
    expect_pixel(at(b, 2, 2), {0, 0, 0, 0});
    l.visible = false;
    EXPECT_EQ(composite_layer_alone(l, {0, 0, 1, 1}), RgbaF32Buffer::transparent({0, 0, 1, 1}));
}

TEST(Composite, ThumbnailSizes) {
    const auto size_of = [](const RgbaF32Buffer& b) { return std::pair{b.rect.width(), b.rect.height()}; };
    EXPECT_EQ(size_of(render_thumbnail(document(100, 50), 256)), (std::pair<std::int64_t, std::int64_t>{100, 50}));
    doc::Document big = document(5000, 4000, color::SampleType::U8);
    big.layers.push_back(solid_layer({0, 0, 5000, 4000}, {1, 0, 0, 1}));
    const RgbaF32Buffer t = render_thumbnail(big, 256);
    EXPECT_EQ(size_of(t), (std::pair<std::int64_t, std::int64_t>{256, 205}));
    expect_pixel(t.pixels[0], {1, 0, 0, 1});
    EXPECT_EQ(size_of(render_thumbnail(document(30, 20), 0)), (std::pair<std::int64_t, std::int64_t>{1, 1}));
}

TEST(Composite, DownsampledAveragesByAlpha) {
    doc::Document d = document(4, 2);
    d.layers.push_back(solid_layer({0, 0, 2, 2}, {1, 0, 0, 1}));
    // 0 x 0 behaves as 1 x 1: red over half the canvas.
    RgbaF32Buffer one = composite_downsampled(d, 0, 0, std::nullopt);
    EXPECT_EQ(one.rect, (geom::Rect{0, 0, 1, 1}));
    expect_pixel(one.pixels[0], {1, 0, 0, 0.5f});
    // 2 x 1: a red block and a transparent block.
    const RgbaF32Buffer two = composite_downsampled(d, 2, 1, std::nullopt);
    expect_pixel(two.pixels[0], {1, 0, 0, 1});
    expect_pixel(two.pixels[1], {0, 0, 0, 0});
    // Larger than the canvas: clamped, and the plain composite.
    EXPECT_EQ(composite_downsampled(d, 10, 10, std::nullopt), composite_document_full(d));
    // Regions: outside gives nothing; one canvas pixel the output pixel over it.
    EXPECT_EQ(composite_downsampled(d, 2, 1, geom::Rect{9, 9, 12, 12}).rect, geom::Rect{});
    const RgbaF32Buffer r = composite_downsampled(d, 2, 1, geom::Rect{3, 1, 4, 2});
    EXPECT_EQ(r.rect, (geom::Rect{1, 0, 2, 1}));
}

TEST(Composite, SurfacesBandsAndEightBitOutput) {
    EXPECT_EQ(band_rows(40000), 256);
    EXPECT_EQ(band_rows(4000), 2304);
    doc::Document d = document(10, 10, color::SampleType::U8);
    d.layers.push_back(solid_layer({0, 0, 5, 5}, {1, 0, 0, 0.5f}));
    const raster::Surface white = composite_to_surface(d, color::kRgba8, std::array<float, 3>{1, 1, 1});
    std::array<float, 4> px{};
    white.pixel_f32(9, 9, px);
    EXPECT_EQ(px, (std::array<float, 4>{1, 1, 1, 1}));
    white.pixel_f32(0, 0, px);
    EXPECT_NEAR(px[1], 128.0f / 255, 1e-6f);
    const raster::Surface clear = composite_to_surface(d, color::kRgba8, std::nullopt);
    clear.pixel_f32(9, 9, px);
    EXPECT_EQ(px[3], 0.0f);
    // Grey target: one value from the weights.
    const raster::Surface grey = composite_to_surface(d, {color::ColorMode::Grayscale, color::SampleType::F32, false},
                                                      std::array<float, 3>{0, 0, 0});
    std::array<float, 1> g{};
    grey.pixel_f32(0, 0, g);
    EXPECT_NEAR(g[0], 0.299f * 0.5f, 1e-6f);
    // Tiles left transparent are pruned.
    doc::Document empty = document(600, 10);
    EXPECT_TRUE(composite_to_surface(empty, color::kRgba8, std::nullopt).tiles.empty());

    RgbaF32Buffer b = RgbaF32Buffer::transparent({0, 0, 3, 1});
    b.pixels = {{0.5f, 1.2f, -0.1f, 1}, {1, 0, 0, 0.25f}, {std::nanf(""), 0, 0, 1}};
    const Rgba8Image img = rgba_f32_to_rgba8(b);
    EXPECT_EQ(std::vector<std::uint8_t>(img.bytes.begin(), img.bytes.begin() + 4),
              (std::vector<std::uint8_t>{128, 255, 0, 255}));
    EXPECT_EQ(img.bytes[8], 0);
    expect_pixel(flatten_onto_color(b, {0, 0, 0}).pixels[1], {0.25f, 0, 0, 1});
}

}  // namespace
}  // namespace lf::compose
