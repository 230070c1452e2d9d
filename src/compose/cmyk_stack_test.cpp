// The ink-space layer stack of CMYK documents against hand-computed ink
// values, its RGB fallback, knockout, artboards, clipping and excluded
// plates, and thread-count independence.

#include "compose/cmyk_stack.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>

#include "cms/lcms_peer.h"
#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "compose/composite.h"
#include "compose/plate_mode.h"
#include "core/parallel.h"

namespace lf::compose {
namespace {

using color::BlendMode;

constexpr color::PixelFormat kCmykF32{color::ColorMode::Cmyk, color::SampleType::F32, true};

// A raster layer of the given inks (C, M, Y, K) and alpha over `r`.
doc::Layer ink_layer(const geom::Rect& r, std::array<float, 4> ink, float alpha = 1.0f,
                     BlendMode mode = BlendMode::Normal, float opacity = 1.0f) {
    raster::Surface s(kCmykF32);
    const float v[5] = {ink[0], ink[1], ink[2], ink[3], alpha};
    s.fill_rect(r, v);
    doc::Layer l = doc::Layer::create("ink", doc::RasterContent{s});
    l.blend = mode;
    l.opacity = opacity;
    return l;
}

doc::Layer adjustment_layer(doc::Adjustment a, float opacity = 1.0f) {
    doc::Layer l = doc::Layer::create("adj", doc::AdjustmentContent{std::move(a)});
    l.opacity = opacity;
    return l;
}

doc::Layer group_of(std::vector<doc::Layer> children, BlendMode mode = BlendMode::PassThrough) {
    doc::Layer g = doc::Layer::create_group("group", doc::LayerList(std::move(children)));
    g.blend = mode;
    return g;
}

struct Doc {
    doc::Document document;
    explicit Doc(std::int32_t w, std::int32_t h, color::SampleType depth = color::SampleType::F32)
        : document(doc::Document::new_empty("cmyk", w, h, color::ColorMode::Cmyk, depth)) {}

    // The layers over `rect` on the calling thread, with the document's
    // transforms installed as the chunk renderer does.
    CmykBuffer composite(const geom::Rect& rect) const {
        const PatternCache patterns(document.patterns);
        const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
        return color::with_thread_cmyk_transform(cmyk_document_transforms(document),
                                                 [&] { return composite_cmyk(document.layers, rect, ctx); });
    }
    CmykBuffer composite() const { return composite(document.canvas_rect()); }
};

InkPixel at(const CmykBuffer& b, std::int32_t x, std::int32_t y) {
    return b.pixels[static_cast<std::size_t>((y - b.rect.y0) * b.rect.width() + (x - b.rect.x0))];
}

// The pixel's inks (1 - v) and alpha.
std::array<float, 5> inks_of(const InkPixel& p) { return {1 - p[0], 1 - p[1], 1 - p[2], 1 - p[3], p[4]}; }

void expect_inks(const InkPixel& got, const std::array<float, 5>& want, float tol = 1e-5f) {
    const auto g = inks_of(got);
    for (std::size_t p = 0; p < 5; ++p) EXPECT_NEAR(g[p], want[p], tol) << "plane " << p;
}

// Paper; Normal at 50 %; Multiply; Screen. By hand, on v = 1 - ink:
//   paper (1, 1, 1, 1)
//   Normal 0.5 of (0.8, 0.6, 1, 0.5)   -> (0.9, 0.8, 1, 0.75)
//   Multiply by (0.5, 1, 1, 0.8)       -> (0.45, 0.8, 1, 0.6)
//   Screen with (1, 0.5, 1, 0.5)       -> (1, 0.9, 1, 0.8): inks (0, 0.1, 0, 0.2)
void add_three_layers(doc::Document& d) {
    const geom::Rect r = d.canvas_rect();
    d.layers.push_back(ink_layer(r, {0, 0, 0, 0}));
    d.layers.push_back(ink_layer(r, {0.2f, 0.4f, 0, 0.5f}, 1, BlendMode::Normal, 0.5f));
    d.layers.push_back(ink_layer(r, {0.5f, 0, 0, 0.2f}, 1, BlendMode::Multiply));
    d.layers.push_back(ink_layer(r, {0, 0.5f, 0, 0.5f}, 1, BlendMode::Screen));
}

TEST(CmykStack, LayersAndAdjustmentLayersAgainstHandComputedInks) {
    doc::Levels levels;  // K input white 0.5 on 1 - ink: vK 0.8 -> 1
    levels.switch_space(doc::ChannelSpace::Cmyk);
    levels.black.in_white = 0.5f;
    doc::Curves curves;  // magenta curve to half height: vM 0.9 -> 0.45
    curves.switch_space(doc::ChannelSpace::Cmyk);
    curves.per_channel[1] = {{0, 0}, {1, 0.5f}};
    doc::GradientMap map;  // level (0.3 + 0.59 * 0.9 + 0.11) * 0.8 = 0.7528 -> K ink 1 - level
    map.ink_stops = {{0, {0, 0, 0, 1}}, {1, {0, 0, 0, 0}}};
    struct Case {
        const char* name;
        std::optional<doc::Layer> adjustment;
        std::array<float, 5> inks;
    } cases[] = {
        {"none", std::nullopt, {0, 0.1f, 0, 0.2f, 1}},
        // v + 0.25 (1 - 2 v).
        {"invert 25 %", adjustment_layer(doc::Invert{}, 0.25f), {0.25f, 0.3f, 0.25f, 0.35f, 1}},
        {"levels", adjustment_layer(levels), {0, 0.1f, 0, 0, 1}},
        {"curves", adjustment_layer(curves), {0, 0.55f, 0, 0.2f, 1}},
        {"gradient map", adjustment_layer(map), {0, 0, 0, 1 - 0.7528f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d(3, 2);
        add_three_layers(d.document);
        if (c.adjustment) d.document.layers.push_back(*c.adjustment);
        const CmykBuffer b = d.composite();
        for (const InkPixel& p : b.pixels) expect_inks(p, c.inks);
    }
}

TEST(CmykStack, AdjustmentLayerMaskAndDocumentGrid) {
    // Invert at 30 % turns paper into 0.7, off the 8- and 16-bit grids; the
    // mask hides the right half, which keeps its exact values.
    for (const auto depth : {color::SampleType::U8, color::SampleType::U16, color::SampleType::F32}) {
        Doc d(4, 1, depth);
        d.document.layers.push_back(ink_layer(d.document.canvas_rect(), {0, 0, 0, 0}));
        doc::Layer inv = adjustment_layer(doc::Invert{}, 0.3f);
        inv.mask = doc::LayerMask::reveal_all();
        const float hide = 0.0f;
        inv.mask->surface.fill_rect({2, 0, 4, 1}, {&hide, 1});
        d.document.layers.push_back(inv);
        const CmykBuffer b = d.composite();
        const float s = depth == color::SampleType::U8 ? 255.0f : 32768.0f;
        const float want = depth == color::SampleType::F32 ? 0.7f : std::floor(0.7f * s + 0.5f) / s;
        EXPECT_FLOAT_EQ(b.pixels[0][0], want);
        EXPECT_FLOAT_EQ(b.pixels[1][3], want);
        EXPECT_EQ(b.pixels[3], (InkPixel{1, 1, 1, 1, 1}));
    }
}

TEST(CmykStack, RgbFillColourConvertsThroughTheDocumentProfile) {
    const auto icc = cms::peer::synthetic_cmyk();
    Doc d(2, 2);
    d.document.icc_profile = doc::SharedBytes(icc);
    const auto transforms = cmyk_document_transforms(d.document);
    ASSERT_TRUE(transforms);
    EXPECT_EQ(cmyk_document_transforms(d.document), transforms);  // one per profile block

    const std::array<float, 3> rgb{0.3f, 0.55f, 0.8f};
    d.document.layers.push_back(ink_layer(d.document.canvas_rect(), {0, 0, 0, 0}));
    d.document.layers.push_back(
        doc::Layer::create("fill", doc::FillContent{doc::SolidFill{color::Color::rgb(rgb[0], rgb[1], rgb[2])}}));
    const CmykBuffer b = d.composite();

    cmsHPROFILE s = cms::peer::open(cms::peer::srgb());
    cmsHPROFILE c = cms::peer::open(icc);
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_FLT, c, TYPE_CMYK_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
    float want[4];
    cmsDoTransform(t, rgb.data(), want, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(c);
    for (const InkPixel& p : b.pixels) expect_inks(p, {want[0] / 100, want[1] / 100, want[2] / 100, want[3] / 100, 1}, 0.03f);
}

TEST(CmykStack, ExcludedBlackPlateKeepsItsValues) {
    Doc d(2, 1);
    d.document.layers.push_back(ink_layer(d.document.canvas_rect(), {0.1f, 0.2f, 0.3f, 0.4f}));
    doc::Layer top = ink_layer(d.document.canvas_rect(), {0.5f, 0.5f, 0.5f, 0.9f});
    top.excluded_channels = 1u << 3;
    d.document.layers.push_back(top);
    for (const InkPixel& p : d.composite().pixels) expect_inks(p, {0.5f, 0.5f, 0.5f, 0.4f, 1});
}

TEST(CmykStack, RgbFallbackKeepsUntouchedPixelsExact) {
    // Exposure has no ink form and goes through the RGB compositor; the half
    // its mask hides keeps the exact inks, the other half changes.
    Doc d(4, 1);
    d.document.layers.push_back(ink_layer(d.document.canvas_rect(), {0.137f, 0.512f, 0.081f, 0.263f}));
    doc::Exposure e;
    e.exposure = 0.8f;
    doc::Layer exp = adjustment_layer(e);
    exp.mask = doc::LayerMask::reveal_all();
    const float hide = 0.0f;
    exp.mask->surface.fill_rect({2, 0, 4, 1}, {&hide, 1});
    d.document.layers.push_back(exp);
    // So does a layer with a Color-mode effect.
    doc::Layer fx = ink_layer({0, 0, 1, 1}, {0.2f, 0.2f, 0.2f, 0.2f});
    doc::ColorOverlay overlay;
    overlay.common.blend = BlendMode::Color;
    fx.effects.items.push_back(overlay);
    d.document.layers.push_back(fx);

    const CmykBuffer b = d.composite();
    for (std::int32_t x = 2; x < 4; ++x)
        EXPECT_EQ(at(b, x, 0), (InkPixel{1 - 0.137f, 1 - 0.512f, 1 - 0.081f, 1 - 0.263f, 1}));
    EXPECT_LT(inks_of(at(b, 1, 0))[3], 0.2f);  // lighter after exposure
    EXPECT_NE(at(b, 0, 0), at(b, 1, 0));       // the overlay changed its pixel
}

TEST(CmykStack, ColorOverlayPaintsThePlatesOfItsColour) {
    Doc d(2, 1);
    doc::Layer l = ink_layer(d.document.canvas_rect(), {0.9f, 0.9f, 0.9f, 0.9f});
    doc::ColorOverlay overlay;
    overlay.color = {color::ColorMode::Cmyk, {0.1f, 0.7f, 0.3f, 0.2f}, 1};
    overlay.common.opacity = 0.5f;
    l.effects.items.push_back(overlay);
    d.document.layers.push_back(l);
    // Whatever plate and Lab flag the thread had are put back; inside, the
    // overlay mixes plate values linearly (not in Lab).
    const PlateModeScope outer(1);
    const psblend::LabFlagScope lab(true);
    const CmykBuffer b = d.composite();
    EXPECT_EQ(plate_mode(), 1);
    EXPECT_TRUE(psblend::lab_flag());
    for (const InkPixel& p : b.pixels) expect_inks(p, {0.5f, 0.8f, 0.6f, 0.55f, 1}, 1e-4f);
}

TEST(CmykStack, DeepKnockoutReachesTheLockedBackground) {
    // Background; a layer over it; two pass-through groups around a Multiply
    // layer with knockout. Deep knocks through both groups to the background.
    const geom::Rect r{0, 0, 2, 1};
    for (const auto kind : {doc::Knockout::None, doc::Knockout::Shallow, doc::Knockout::Deep}) {
        Doc d(2, 1);
        doc::Layer bg = ink_layer(r, {0, 0, 0, 0.1f});
        bg.locks.transparency = bg.locks.position = true;
        d.document.layers.push_back(bg);
        d.document.layers.push_back(ink_layer(r, {0, 0.6f, 0, 0}));
        doc::Layer k = ink_layer({0, 0, 1, 1}, {0.5f, 0, 0, 0}, 1, BlendMode::Multiply);
        k.knockout = kind;
        d.document.layers.push_back(group_of({group_of({k})}));
        const CmykBuffer b = d.composite();
        if (kind == doc::Knockout::Deep)
            expect_inks(b.pixels[0], {0.5f, 0, 0, 0.1f, 1});
        else
            expect_inks(b.pixels[0], {0.5f, 0.6f, 0, 0, 1});
        expect_inks(b.pixels[1], {0, 0.6f, 0, 0, 1});
        EXPECT_EQ(cmyk_knockout::depth(), 0u);
    }
}

TEST(CmykStack, PassThroughGroupsBlendTheirChildrenIntoTheStackUnlessFillOpacityIsolatesThem) {
    // A child with C ink 0.5 over paper. Straight into the stack, Multiply
    // adds its ink and Screen adds none, and the group's opacity mixes the
    // result with what lay below; at fill opacity 0.5 the group is isolated,
    // so a Screen child lands as itself and the group is laid on at half.
    struct Case {
        BlendMode child;
        float opacity, fill, cyan;
    } cases[] = {{BlendMode::Multiply, 1.0f, 1.0f, 0.5f},
                 {BlendMode::Multiply, 0.5f, 1.0f, 0.25f},
                 {BlendMode::Screen, 1.0f, 1.0f, 0.0f},
                 {BlendMode::Screen, 1.0f, 0.5f, 0.25f}};
    for (const Case& c : cases) {
        Doc d(1, 1);
        d.document.layers.push_back(ink_layer(d.document.canvas_rect(), {0, 0, 0, 0}));
        doc::Layer g = group_of({ink_layer(d.document.canvas_rect(), {0.5f, 0, 0, 0}, 1, c.child)});
        g.opacity = c.opacity;
        g.fill_opacity = c.fill;
        d.document.layers.push_back(g);
        expect_inks(d.composite().pixels[0], {c.cyan, 0, 0, 0, 1});
    }
}

TEST(CmykStack, WhiteArtboardOverTransparencyInsideItsRectOnly) {
    Doc d(4, 1);
    doc::Layer board = group_of({ink_layer({0, 0, 4, 1}, {0, 0, 0, 0.5f}, 0.5f)}, BlendMode::Normal);
    board.content_as<doc::GroupContent>()->artboard = doc::Artboard{{1, 0, 3, 1}, doc::BackgroundWhite{}, ""};
    d.document.layers.push_back(board);
    const CmykBuffer b = d.composite();
    EXPECT_EQ(b.pixels[0][4], 0.0f);
    EXPECT_EQ(b.pixels[3][4], 0.0f);
    // White paper (no ink) with half a K of 0.5 over it.
    for (std::size_t i = 1; i < 3; ++i) expect_inks(b.pixels[i], {0, 0, 0, 0.25f, 1});
}

TEST(CmykStack, ClippedLayersKeepTheBaseAlphaAndFollowTheirBase) {
    Doc d(2, 1);
    d.document.layers.push_back(ink_layer({0, 0, 1, 1}, {0.2f, 0, 0, 0}, 0.5f));  // base over pixel 0 only
    doc::Layer clipped = ink_layer(d.document.canvas_rect(), {0, 0.8f, 0, 0});
    clipped.clipped = true;
    d.document.layers.push_back(clipped);
    doc::Layer hidden = ink_layer(d.document.canvas_rect(), {0, 0, 0, 1}, 1);
    hidden.visible = false;
    d.document.layers.push_back(hidden);
    doc::Layer on_hidden = ink_layer(d.document.canvas_rect(), {0, 0, 1, 0});
    on_hidden.clipped = true;
    d.document.layers.push_back(on_hidden);
    const CmykBuffer b = d.composite();
    expect_inks(b.pixels[0], {0, 0.8f, 0, 0, 0.5f});
    EXPECT_EQ(b.pixels[1], (InkPixel{0, 0, 0, 0, 0}));
}

// A document that uses every per-thread piece: plates (a gradient fill),
// dissolve grain, a clipping run, knockout inside a group, an adjustment and
// an RGB fallback.
doc::Document busy_document() {
    doc::Document d = doc::Document::new_empty("busy", 300, 200, color::ColorMode::Cmyk, color::SampleType::U8);
    d.icc_profile = doc::SharedBytes(cms::peer::synthetic_cmyk());
    const geom::Rect all = d.canvas_rect();
    doc::Layer bg = ink_layer(all, {0, 0, 0, 0});
    bg.locks.transparency = bg.locks.position = true;
    d.layers.push_back(bg);
    doc::GradientFill g;
    g.stops = {{0, color::Color::rgb(0.9f, 0.2f, 0.1f)}, {1, {color::ColorMode::Cmyk, {0.1f, 0.3f, 0.9f, 0.2f}, 1}}};
    g.angle = 30;
    doc::Layer fill = doc::Layer::create("gradient", doc::FillContent{g});
    fill.blend = BlendMode::Multiply;
    fill.opacity = 0.8f;
    d.layers.push_back(fill);
    d.layers.push_back(ink_layer({40, 30, 260, 170}, {0.1f, 0.7f, 0.2f, 0.1f}, 0.7f, BlendMode::Dissolve, 0.6f));
    doc::Layer clipped = ink_layer(all, {0.6f, 0, 0, 0.3f}, 1, BlendMode::Screen);
    clipped.clipped = true;
    d.layers.push_back(clipped);
    doc::Layer knock = ink_layer({100, 50, 200, 150}, {0.3f, 0.3f, 0, 0}, 0.8f, BlendMode::Multiply);
    knock.knockout = doc::Knockout::Deep;
    d.layers.push_back(group_of({knock}));
    doc::Curves curves;
    curves.switch_space(doc::ChannelSpace::Cmyk);
    curves.master = {{0, 0.1f}, {0.5f, 0.6f}, {1, 0.95f}};
    d.layers.push_back(adjustment_layer(curves, 0.7f));
    d.layers.push_back(adjustment_layer(doc::Vibrance{40, 10}, 0.5f));
    return d;
}

TEST(CmykStack, SameBytesOnOneAndSixteenThreads) {
    const doc::Document d = busy_document();
    const auto transforms = cmyk_document_transforms(d);
    ASSERT_TRUE(transforms);
    const PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    const geom::Rect all = d.canvas_rect();
    constexpr std::int32_t kTile = 64;
    const std::int32_t cols = (all.x1 + kTile - 1) / kTile, rows = (all.y1 + kTile - 1) / kTile;

    const auto run = [&](int threads) {
        std::vector<float> out(static_cast<std::size_t>(all.area()) * 5);
        core::with_thread_count(threads, [&] {
            core::parallel_for(static_cast<std::size_t>(cols * rows), [&](std::size_t t) {
                const auto tx = static_cast<std::int32_t>(t) % cols, ty = static_cast<std::int32_t>(t) / cols;
                const geom::Rect tile = geom::Rect{tx * kTile, ty * kTile, (tx + 1) * kTile, (ty + 1) * kTile}.intersect(all);
                const CmykBuffer b =
                    color::with_thread_cmyk_transform(transforms, [&] { return composite_cmyk(d.layers, tile, ctx); });
                // The worker's plate and knockout stack are as they were.
                EXPECT_EQ(plate_mode(), 0);
                EXPECT_EQ(cmyk_knockout::depth(), 0u);
                for (std::int32_t y = tile.y0; y < tile.y1; ++y)
                    for (std::int32_t x = tile.x0; x < tile.x1; ++x)
                        std::memcpy(&out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(all.x1) + static_cast<std::size_t>(x)) * 5],
                                    at(b, x, y).data(), 5 * sizeof(float));
            });
        });
        return out;
    };
    const auto one = run(1);
    const auto sixteen = run(16);
    ASSERT_EQ(one.size(), sixteen.size());
    EXPECT_EQ(std::memcmp(one.data(), sixteen.data(), one.size() * sizeof(float)), 0);
    // The document is not trivially flat.
    EXPECT_NE(std::memcmp(&one[0], &one[(150 * 300 + 150) * 5], 5 * sizeof(float)), 0);
}

TEST(CmykStack, DocumentCompositeThroughTheChunkRenderer) {
    // The compositor's entry point: ink-space chunks with the document's
    // profile on every worker, converted to RGBA; the same bytes on one and
    // sixteen threads, and the same pixels as one chunk done by hand.
    doc::Document d = busy_document();
    doc::Layer styled = ink_layer({20, 120, 120, 190}, {0.1f, 0.1f, 0.6f, 0});
    doc::ColorOverlay overlay;
    overlay.color = color::Color::rgb(0.2f, 0.5f, 0.9f);
    overlay.common.opacity = 0.6f;
    styled.effects.items.push_back(overlay);
    d.layers.push_back(styled);

    RgbaF32Buffer one, sixteen;
    core::with_thread_count(1, [&] { one = composite_document(d, d.canvas_rect(), 64); });
    core::with_thread_count(16, [&] { sixteen = composite_document(d, d.canvas_rect(), 64); });
    ASSERT_EQ(one.pixels.size(), sixteen.pixels.size());
    EXPECT_EQ(std::memcmp(one.pixels.data(), sixteen.pixels.data(), one.pixels.size() * sizeof(Pixel)), 0);

    const geom::Rect chunk{64, 128, 128, 192};
    const PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    const RgbaF32Buffer by_hand = color::with_thread_cmyk_transform(
        cmyk_document_transforms(d), [&] { return cmyk_buffer_to_rgba(composite_cmyk(d.layers, chunk, ctx)); });
    for (std::int32_t y = chunk.y0; y < chunk.y1; ++y)
        for (std::int32_t x = chunk.x0; x < chunk.x1; ++x)
            ASSERT_EQ(one.pixels[static_cast<std::size_t>(y * 300 + x)],
                      by_hand.pixels[static_cast<std::size_t>((y - chunk.y0) * 64 + (x - chunk.x0))])
                << x << "," << y;
}

}  // namespace
}  // namespace lf::compose
