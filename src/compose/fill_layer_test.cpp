#include "compose/fill_layer.h"

#include <gtest/gtest.h>

#include "color/convert.h"
#include "compose/chunks.h"
#include "compose/compose_test_util.h"
#include "compose/context.h"
#include "compose/gradient_fill.h"
#include "compose/gradient_ramp.h"
#include "compose/pattern.h"
#include "compose/plate_mode.h"

namespace lf::compose {
namespace {

using namespace testing;

doc::GradientFill two_stop(doc::GradientStyle style, float angle) {
    doc::GradientFill g;
    g.stops = {{0, color::Color::rgb(0, 0, 0)}, {1, color::Color::rgb(1, 1, 1)}};
    g.style = style;
    g.angle = angle;
    return g;
}

TEST(FillLayers, SolidColoursUnclampedAndLayerComposite) {
    const PatternCache none({});
    const color::Color lab{color::ColorMode::Lab, {1.0f, (120.0f + 128.0f) / 255.0f, 128.0f / 255.0f, 0}, 0.5f};
    const RgbaF32Buffer b = render_fill_content(doc::SolidFill{lab}, {0, 0, 2, 1}, {0, 0, 2, 1}, none);
    const auto want = color::lab_to_srgb(100.0f, 120.0f, 0.0f);
    EXPECT_GT(want[0], 1.0f);
    expect_pixel(b.pixels[1], {want[0], want[1], want[2], 0.5f});
    // A fill layer in a document, with a stale fill cache: the fill itself is drawn.
    doc::Document d = document(1, 1);
    doc::Layer fill = doc::Layer::create("fill", doc::FillContent{doc::SolidFill{color::Color::rgb(0, 1, 0)}});
    fill.fill_cache = doc::FillCache{doc::SolidFill{color::Color::rgb(1, 0, 0)}, solid_surface({0, 0, 1, 1}, {1, 0, 0, 1})};
    d.layers.push_back(fill);
    expect_pixel(composite_all(d).pixels[0], {0, 1, 0, 1});
}

TEST(FillLayers, GradientSamplePoints) {
    const geom::Rect frame{0, 0, 100, 50};
    // Linear, angle 0: t = 0.5 at the pixel whose x is the centre, growing by
    // 1 / chord per pixel to the right.
    EXPECT_NEAR(gradient_t(50, 10, frame, {0, 1, {0, 0}}, doc::GradientStyle::Linear, false), 0.5f, 1e-6f);
    EXPECT_NEAR(gradient_t(60, 10, frame, {0, 1, {0, 0}}, doc::GradientStyle::Linear, false), 0.6f, 1e-6f);
    // Angle: the seam along +x, clockwise on screen: straight below is 0.25.
    const geom::Rect sq{0, 0, 101, 101};
    EXPECT_NEAR(gradient_t(80, 50, sq, {0, 1, {0, 0}}, doc::GradientStyle::Angle, false), 0.0f, 1e-6f);
    EXPECT_NEAR(gradient_t(50, 80, sq, {0, 1, {0, 0}}, doc::GradientStyle::Angle, false), 0.25f, 1e-6f);
    // Radial reaches 1 at len / 2 and stays there; reverse after clamping.
    EXPECT_NEAR(gradient_t(100, 50, sq, {0, 1, {0, 0}}, doc::GradientStyle::Radial, false), 50.0f / 50.5f, 1e-6f);
    EXPECT_FLOAT_EQ(gradient_t(101, 50, sq, {0, 1, {0, 0}}, doc::GradientStyle::Radial, false), 1.0f);
    EXPECT_FLOAT_EQ(gradient_t(120, 50, sq, {0, 1, {0, 0}}, doc::GradientStyle::Radial, true), 0.0f);
    // Scale 0 behaves as 0.001; empty bounds count as one pixel.
    EXPECT_FLOAT_EQ(gradient_t(51, 0, frame, {0, 0, {0, 0}}, doc::GradientStyle::Linear, false), 1.0f);
    EXPECT_FLOAT_EQ(gradient_t(49, 0, frame, {0, 0, {0, 0}}, doc::GradientStyle::Linear, false), 0.0f);
    EXPECT_NEAR(gradient_t(0, 0, {5, 5, 5, 5}, {0, 1, {0, 0}}, doc::GradientStyle::Linear, false), 0.0f, 1.0f);
    // Rendered: a horizontal black-to-white fill over the frame.
    const RgbaF32Buffer b = render_gradient_fill(two_stop(doc::GradientStyle::Linear, 0), {50, 10, 61, 11}, frame);
    expect_pixel(b.pixels[0], {0.5f, 0.5f, 0.5f, 1});
    expect_pixel(b.pixels[10], {0.6f, 0.6f, 0.6f, 1});
}

TEST(FillLayers, GradientRampsAndPlacement) {
    doc::GradientFill g = two_stop(doc::GradientStyle::Linear, 0);
    g.stops = {{1, color::Color::rgb(1, 1, 1)}, {0, color::Color::rgb(0, 0, 0)}};  // stored reversed
    g.midpoints = {0.25f};
    const GradientRamp ramp = GradientRamp::from_gradient(g);
    expect_pixel(ramp.sample(0.25f), {0.5f, 0.5f, 0.5f, 1});
    g.midpoints = {0.0f};  // as 0.05
    expect_pixel(GradientRamp::from_gradient(g).sample(0.05f), {0.5f, 0.5f, 0.5f, 1});
    g.midpoints = {};
    g.opacity_stops = {{0, 1}, {1, 0}};
    EXPECT_NEAR(GradientRamp::from_gradient(g).sample(0.5f)[3], 0.5f, 1e-6f);
    // Two stops at one location: the first below and at it, the second above.
    g.opacity_stops = {};
    g.stops = {{0.5f, color::Color::rgb(1, 0, 0)}, {0.5f, color::Color::rgb(0, 0, 1)}};
    const GradientRamp hard = GradientRamp::from_gradient(g);
    expect_pixel(hard.sample(0.5f), {1, 0, 0, 1});
    expect_pixel(hard.sample(0.51f), {0, 0, 1, 1});
    EXPECT_EQ(GradientRamp{}.sample(0.3f), (Rgba{0, 0, 0, 0}));
    // On the K plate a stop gives its inverted black ink.
    {
        PlateModeScope plate(2);
        const GradientRamp k = GradientRamp::from_gradient(two_stop(doc::GradientStyle::Linear, 0));
        const float k0 = 1.0f - color::srgb_to_cmyk({0, 0, 0})[3];
        EXPECT_NEAR(k.sample(0)[0], k0, 1e-6f);
    }
    // Placement: a linear gradient already on whole pixels stays as it is;
    // radial ones are never moved.
    const GradientPlacement p = normalize_gradient_placement(doc::GradientStyle::Linear, 0, 1, {0, 0}, {0, 0, 100, 50});
    EXPECT_NEAR(p.angle, 0, 1e-6f);
    EXPECT_NEAR(p.scale, 1, 1e-6f);
    EXPECT_EQ(p.offset, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(normalize_gradient_placement(doc::GradientStyle::Radial, 33, 0.7f, {0.1f, 0}, {0, 0, 100, 50}),
              (GradientPlacement{33, 0.7f, {0.1f, 0}}));
    // A drag shorter than 0.0001 keeps the angle and gives scale 0.5 / U.
    const GradientPlacement drag =
        gradient_placement_from_drag(doc::GradientStyle::Linear, {10, 10}, {10, 10}, {0, 0, 100, 50}, 0);
    EXPECT_FLOAT_EQ(drag.angle, 0);
    EXPECT_FLOAT_EQ(drag.scale, 0.5f / 100.0f);
}

doc::DocumentPattern checker() {
    // 2 x 2: red, transparent / green, blue.
    doc::DocumentPattern p;
    p.id = "p1";
    p.name = "checker";
    p.width = p.height = 2;
    p.surface = raster::Surface(color::kRgbaF32);
    const float px[4][4] = {{1, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) p.surface.set_pixel_f32(i % 2, i / 2, px[i]);
    return p;
}

pattern::Tile checker_tile() { return *pattern::pattern_to_rgba_f32(checker()); }

std::string fmt_id(int i) { return "p" + std::to_string(i); }

TEST(FillLayers, PatternPlacementAndSampling) {
    const std::vector<doc::DocumentPattern> patterns{checker()};
    const PatternCache cache(patterns);
    doc::PatternFill f;
    f.id = "p1";
    f.link = false;
    // Unlinked at scale 1: tile pixel (x mod 2, y mod 2); negatives wrap.
    RgbaF32Buffer b = render_fill_content(f, {-1, 0, 2, 2}, {10, 20, 30, 40}, cache);
    expect_pixel(at(b, -1, 0), {0, 0, 0, 0});
    expect_pixel(at(b, 0, 0), {1, 0, 0, 1});
    expect_pixel(at(b, 1, 1), {0, 0, 1, 1});
    // Linked: the frame's corner (10, 20) shows tile pixel (0, 0).
    f.link = true;
    b = render_fill_content(f, {10, 20, 11, 21}, {10, 20, 30, 40}, cache);
    expect_pixel(b.pixels[0], {1, 0, 0, 1});
    // A phase of half a pixel averages neighbours by alpha: red with the
    // transparent pixel gives red at half alpha; green with blue an even mix.
    f.link = false;
    f.phase = {0.5f, 0};
    b = render_fill_content(f, {0, 0, 1, 2}, {}, cache);
    expect_pixel(b.pixels[0], {1, 0, 0, 0.5f});
    expect_pixel(b.pixels[1], {0, 0.5f, 0.5f, 1});
    // Scale 0 renders at full size; a deleted pattern renders transparent.
    f.phase = {0, 0};
    f.scale = 0;
    expect_pixel(render_fill_content(f, {0, 0, 1, 1}, {}, cache).pixels[0], {1, 0, 0, 1});
    f.id = "gone";
    f.name = "gone";
    expect_pixel(render_fill_content(f, {0, 0, 1, 1}, {}, cache).pixels[0], {0, 0, 0, 0});
}

doc::DocumentPattern flat_pattern(std::string id, std::uint32_t w, std::uint32_t h, Pixel colour) {
    doc::DocumentPattern p;
    p.id = std::move(id);
    p.name = p.id;
    p.width = w;
    p.height = h;
    p.surface = solid_surface({0, 0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)}, colour);
    return p;
}

TEST(FillLayers, PatternsBeyondTheBudgetAreSharedWhileUsedAndNeverKept) {
    const std::vector<doc::DocumentPattern> patterns{checker()};
    // A budget smaller than the tile (64 bytes): holders share one conversion,
    // the cache itself keeps nothing, and the tile goes with its last holder.
    const PatternCache small(patterns, 8);
    auto a = small.get("p1", "");
    auto b = small.get("", "checker");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(small.used(), 0u);
    const std::weak_ptr<const pattern::Tile> watch = a;
    a.reset();
    EXPECT_FALSE(watch.expired());
    b.reset();
    EXPECT_TRUE(watch.expired());
    const auto again = small.get("p1", "");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels, checker_tile().pixels);
    EXPECT_EQ(small.used(), 0u);
    EXPECT_FALSE(small.get("nothing", "nothing"));

    // Within the budget a tile is kept for the call; the 65th pattern is not.
    std::vector<doc::DocumentPattern> many;
    for (int i = 0; i < 65; ++i) many.push_back(flat_pattern(fmt_id(i), 1, 1, {0.5f, 0.5f, 0.5f, 1}));
    const PatternCache cache(many);
    for (int i = 0; i < 65; ++i) ASSERT_TRUE(cache.get(fmt_id(i), ""));
    EXPECT_EQ(cache.used(), 64u * 16u);
    EXPECT_EQ(cache.get(fmt_id(3), "").get(), cache.get(fmt_id(3), "").get());
    std::weak_ptr<const pattern::Tile> last = cache.get(fmt_id(64), "");
    EXPECT_TRUE(last.expired());
}

// A composite whose pattern fills need more than the cache's budget renders
// the same pixels as with room to spare, and leaves the cache within budget.
TEST(FillLayers, CompositeWithPatternsLargerThanTheBudget) {
    doc::Document d = document(300, 200);
    d.patterns = {flat_pattern("big", 96, 80, {0.2f, 0.6f, 0.9f, 1}), flat_pattern("wide", 120, 40, {1, 0.3f, 0, 0.5f})};
    for (const char* id : {"big", "wide", "big"}) {
        doc::PatternFill f;
        f.id = id;
        f.angle = 20;
        doc::Layer layer = doc::Layer::create(id, doc::FillContent{f});
        layer.opacity = 0.7f;
        d.layers.push_back(layer);
    }
    const std::uint64_t budget = 120 * 40 * 16 - 1;  // neither tile fits
    const PatternCache tight(d.patterns, budget), roomy(d.patterns);
    const RgbaF32Buffer got = render_chunks_parallel(d, d.canvas_rect(), 64, CompositeCtx::for_document(d, tight));
    const RgbaF32Buffer want = render_chunks_parallel(d, d.canvas_rect(), 64, CompositeCtx::for_document(d, roomy));
    EXPECT_EQ(got.pixels, want.pixels);
    EXPECT_LE(tight.used(), budget);
    EXPECT_EQ(tight.used(), 0u);
    EXPECT_EQ(roomy.used(), (96u * 80u + 120u * 40u) * 16u);
}

}  // namespace
}  // namespace lf::compose
