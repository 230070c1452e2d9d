#include "paint/brush_stroke.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "color/blend.h"
#include "color/cmyk_transforms.h"
#include "core/parallel.h"

namespace lf::paint {
namespace {

using color::PixelFormat;
using geom::Rect;
using raster::Surface;

constexpr PixelFormat kRgb8{color::ColorMode::Rgb, color::SampleType::U8, false};
constexpr PixelFormat kGray8 = color::kGray8;
constexpr PixelFormat kRgba8 = color::kRgba8;

BrushSettings hard(float size = 6) {
    BrushSettings s;
    s.size = size;
    s.hardness = 1;
    s.spacing = 0.25f;
    s.smoothing.amount = 0;
    s.pressure_size = false;
    s.seed = 11;
    return s;
}

StrokePoint pt(double x, double y, float pressure = 1, double time = 0) {
    StrokePoint p;
    p.x = x;
    p.y = y;
    p.pressure = pressure;
    p.time = time;
    return p;
}

std::vector<float> px(const Surface& s, int x, int y) {
    std::vector<float> v(s.channel_count());
    s.pixel_f32(x, y, v);
    return v;
}

// Paints a click at the centre of pixel (10, 10), fully covered by the tip.
Rect click(Surface& target, const BrushSettings& s, const Surface* mask = nullptr, bool lock = false, float pressure = 1) {
    const std::vector<StrokePoint> p{pt(10.5, 10.5, pressure)};
    return render_brush_stroke(target, s, p, mask, lock, 1);
}

TEST(BrushStrokeComposite, StrengthOpacityAndModes) {
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<float> base;
        std::array<float, 4> paint;
        float opacity;
        bool pressure_opacity;
        color::BlendMode mode;
        std::vector<float> expected;
    };
    using color::BlendMode;
    const color::Rgb multiplied = color::blend_rgb(BlendMode::Multiply, {0.6f, 0.6f, 0.6f}, {1.0f, 0.2f, 0.0f});
    const Case cases[] = {
        {"full", kRgba8, {1, 1, 1, 1}, {0, 0, 0, 1}, 1, false, BlendMode::Normal, {0, 0, 0, 1}},
        {"opacity halves", kRgba8, {1, 1, 1, 1}, {0, 0, 0, 1}, 0.5f, false, BlendMode::Normal, {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
        {"stamp and stroke opacity multiply", kRgba8, {1, 1, 1, 1}, {0, 0, 0, 1}, 0.5f, true, BlendMode::Normal,
         {191 / 255.f, 191 / 255.f, 191 / 255.f, 1}},
        {"over transparent", kRgba8, {0, 0, 0, 0}, {1, 0, 0, 1}, 0.5f, false, BlendMode::Normal, {1, 0, 0, 128 / 255.f}},
        {"paint alpha", kRgba8, {0, 0, 0, 0}, {1, 0, 0, 0.5f}, 1, false, BlendMode::Normal, {1, 0, 0, 128 / 255.f}},
        {"no alpha channel", kGray8, {1}, {0, 0, 0, 0.2f}, 0.25f, false, BlendMode::Normal, {191 / 255.f}},
        {"multiply", kRgb8, {0.6f, 0.6f, 0.6f}, {1, 0.2f, 0}, 1, false, BlendMode::Multiply,
         {multiplied[0], multiplied[1], multiplied[2]}},
    };
    for (const Case& c : cases) {
        Surface target = Surface::filled(c.format, c.base);
        BrushSettings s = hard();
        s.color = c.paint;
        s.opacity = c.opacity;
        s.pressure_opacity = c.pressure_opacity;
        s.mode = c.mode;
        click(target, s, nullptr, false, c.pressure_opacity ? 0.5f : 1.0f);
        const std::vector<float> got = px(target, 10, 10);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 0.6f / 255) << c.name << " ch " << i;
        // Outside the tip nothing changes.
        EXPECT_EQ(px(target, 20, 10), px(Surface::filled(c.format, c.base), 20, 10)) << c.name;
    }
}

TEST(BrushStrokeComposite, EraseSelectionAndTransparencyLock) {
    BrushSettings eraser = hard();
    eraser.erase = true;
    eraser.opacity = 0.5f;
    // Erasing scales alpha; without an alpha channel, or locked, nothing changes.
    Surface rgba = Surface::filled(kRgba8, {0.2f, 0.4f, 0.6f, 1});
    click(rgba, eraser);
    EXPECT_NEAR(px(rgba, 10, 10)[3], 128 / 255.f, 1e-6);
    EXPECT_NEAR(px(rgba, 10, 10)[0], 0.2f, 0.5f / 255);
    for (bool lock : {false, true}) {
        Surface target = Surface::filled(lock ? kRgba8 : kRgb8, {0.2f, 0.4f, 0.6f, 1});
        const Surface before = target;
        click(target, eraser, nullptr, lock);
        EXPECT_EQ(px(target, 10, 10), px(before, 10, 10)) << lock;
    }

    // Locked transparency: transparent pixels stay, alpha never changes.
    Surface layer(kRgba8);
    const float half_red[4] = {1, 0, 0, 0.5f};
    layer.set_pixel_f32(11, 10, half_red);
    BrushSettings blue = hard();
    blue.color = {0, 0, 1, 1};
    for (color::BlendMode mode : {color::BlendMode::Normal, color::BlendMode::Screen}) {
        blue.mode = mode;
        Surface t = layer;
        click(t, blue, nullptr, true);
        EXPECT_EQ(px(t, 10, 10), (std::vector<float>{0, 0, 0, 0}));
        const std::vector<float> p = px(t, 11, 10);
        EXPECT_NEAR(p[3], 128 / 255.f, 1e-6);
        EXPECT_NEAR(p[2], 1.0f, 0.5f / 255);
    }

    // Selection: 0 keeps the base, 0.5 halves the strength.
    Surface mask(kGray8);
    const float zero[1] = {0}, half[1] = {0.5f};
    mask.set_pixel_f32(10, 10, half);
    mask.set_pixel_f32(11, 10, zero);
    mask.fill_rect({9, 9, 10, 12}, std::vector<float>{1});
    Surface white = Surface::filled(kRgba8, {1, 1, 1, 1});
    click(white, hard(), &mask);
    EXPECT_NEAR(px(white, 10, 10)[0], 0.5f, 1.0f / 255);
    EXPECT_EQ(px(white, 11, 10), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(px(white, 9, 10), (std::vector<float>{0, 0, 0, 1}));
}

TEST(BrushStrokeComposite, DissolvePaintsWholePixelsFromTheSeed) {
    auto paint = [](std::uint64_t seed) {
        BrushSettings s = hard(40);
        s.hardness = 0;
        s.opacity = 0.6f;
        s.mode = color::BlendMode::Dissolve;
        s.seed = seed;
        Surface t(kRgba8);
        const std::vector<StrokePoint> p{pt(30, 30), pt(90, 30)};
        render_brush_stroke(t, s, p, nullptr, false, 1);
        return t;
    };
    const Surface a = paint(5), b = paint(5), c = paint(6);
    EXPECT_EQ(a.digest(), b.digest());
    EXPECT_NE(a.digest(), c.digest());
    int painted = 0, total = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 100; ++x) {
            const float alpha = px(a, x, y)[3];
            EXPECT_TRUE(alpha == 0.0f || alpha == 1.0f) << x << "," << y;
            painted += alpha == 1.0f;
            ++total;
        }
    EXPECT_GT(painted, total / 5);
    EXPECT_LT(painted, total);
}

// Feeds the points in batches as the live renderer does (restore the last
// tail, composite dirty tiles, composite a fresh finish preview).
Surface live_paint(const BrushSettings& s, const std::vector<StrokePoint>& points, std::size_t batch, const Surface& base,
                   const Surface* mask, bool lock) {
    Surface target = base;
    BrushStroke stroke(s, base.format, 1);
    Rect tail{};
    for (std::size_t i = 0; i < points.size(); i += batch) {
        const std::size_t n = std::min(batch, points.size() - i);
        stroke.add_points(std::span(points).subspan(i, n));
        stroke.commit_dabs();
        if (!tail.is_empty()) {
            target.write_f32(tail, base.read_f32(tail));
            stroke.mark_dirty(tail);
        }
        stroke.composite(base, target, mask, lock, false);
        tail = Rect{};
        if (auto preview = stroke.preview_finish()) tail = preview->composite(base, target, mask, lock, false);
    }
    return target;
}

// Long enough (and the brush large enough) for the work to be spread over the pool.
std::vector<StrokePoint> wavy(int n) {
    std::vector<StrokePoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back(pt(60 + i * 12.0, 200 + 80 * std::sin(i * 0.15), 0.3f + 0.7f * static_cast<float>(i % 9) / 8.0f, i * 9.0));
    return out;
}

BrushSettings busy() {
    BrushSettings s = hard(90);
    s.hardness = 0.3f;
    s.opacity = 0.7f;
    s.flow = 0.4f;
    s.pressure_size = true;
    s.pressure_opacity = true;
    s.smoothing = Smoothing{0.4f, false, true, true, true};
    s.color = {0.9f, 0.3f, 0.1f, 1};
    s.scattering.enabled = true;
    s.scattering.count = 2;
    s.scattering.scatter.jitter = 0.5f;
    s.color_dynamics.enabled = true;
    s.color_dynamics.hue_jitter = 0.3f;
    s.dual_brush.enabled = true;
    s.dual_brush.size = 10;
    s.dual_brush.scatter = 1;
    s.dual_brush.mode = BrushTextureMode::Darken;
    s.texture.enabled = true;
    s.texture.depth = 0.5f;
    return s;
}

TEST(BrushStrokeLive, BatchedLiveFramesEqualTheWholeStrokeAndThreadCountsAgree) {
    const Rect area{0, 0, 900, 400};
    Surface base(kRgba8);
    base.fill_rect(area, std::vector<float>{0.2f, 0.5f, 0.8f, 0.6f});
    Surface mask(kGray8);
    mask.fill_rect({0, 0, 450, 400}, std::vector<float>{1});
    mask.fill_rect({450, 0, 900, 400}, std::vector<float>{0.4f});
    const std::vector<StrokePoint> points = wavy(60);
    for (bool lock : {false, true}) {
        const BrushSettings s = busy();
        Surface whole = base;
        Surface whole1 = base;
        core::with_thread_count(16, [&] { render_brush_stroke(whole, s, points, &mask, lock, 1); });
        core::with_thread_count(1, [&] { render_brush_stroke(whole1, s, points, &mask, lock, 1); });
        EXPECT_EQ(whole.digest(), whole1.digest()) << lock;
        EXPECT_NE(whole.digest(), base.digest());
        // The last live frame (stroke so far plus the preview of its end) shows the whole stroke.
        for (std::size_t batch : {1u, 7u, 60u}) {
            const Surface live = live_paint(s, points, batch, base, &mask, lock);
            EXPECT_EQ(live.read_f32(area), whole.read_f32(area)) << batch << " " << lock;
        }
    }
}

TEST(BrushStrokeLive, RecompositingIsIdempotentAndOpacityIsNeverExceeded) {
    BrushSettings s = hard(16);
    s.opacity = 0.5f;
    s.color = {0, 0, 0, 1};
    Surface base(kRgba8);
    Surface target = base;
    BrushStroke stroke(s, base.format, 1);
    // The stroke crosses itself.
    const std::vector<StrokePoint> p{pt(10, 10), pt(60, 10), pt(60, 40), pt(30, 40), pt(30, 0)};
    stroke.add_points(p);
    stroke.commit_dabs();
    const Rect first = stroke.composite(base, target, nullptr, false, false);
    EXPECT_FALSE(first.is_empty());
    const std::uint64_t once = target.digest();
    // Nothing new: nothing is written.
    EXPECT_TRUE(stroke.composite(base, target, nullptr, false, false).is_empty());
    EXPECT_EQ(target.digest(), once);
    // Everything again: the same pixels.
    EXPECT_EQ(stroke.composite(base, target, nullptr, false, true), stroke.bounds());
    EXPECT_EQ(target.digest(), once);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 70; ++x) ASSERT_LE(px(target, x, y)[3], 128 / 255.f) << x << "," << y;
    EXPECT_NEAR(px(target, 30, 10)[3], 128 / 255.f, 1e-6);
}

TEST(BrushStrokeLive, PreviewFinishAndUnionOfTwoStrokes) {
    BrushSettings s = hard(10);
    BrushStroke moving(s, kRgba8, 1);
    const std::vector<StrokePoint> line{pt(10, 10), pt(40, 10)};
    moving.add_points(line);
    EXPECT_FALSE(moving.preview_finish().has_value());  // nothing pending without smoothing

    BrushStroke clicked(s, kRgba8, 1);
    const std::vector<StrokePoint> one{pt(100, 100)};
    clicked.add_points(one);
    clicked.commit_dabs();
    EXPECT_TRUE(clicked.bounds().is_empty());
    const auto tail = clicked.preview_finish();
    ASSERT_TRUE(tail.has_value());
    EXPECT_TRUE(clicked.bounds().is_empty());  // the stroke itself is not finished
    EXPECT_TRUE(tail->bounds().contains(100, 100));

    // The union of a stroke with itself is the stroke; with its mirror, both.
    moving.commit_dabs();
    const BrushStroke a = moving.finished_copy();
    const Surface base(kRgba8);
    Surface single = base, twice = base, both = base;
    BrushStroke(a).composite(base, single, nullptr, false, true);
    a.composite_with(a, base, twice, nullptr, false);
    EXPECT_EQ(single.digest(), twice.digest());
    BrushStroke mirror(s, kRgba8, 1);
    const std::vector<StrokePoint> mirrored{pt(10, 50), pt(40, 50)};
    mirror.add_points(mirrored);
    const BrushStroke b = mirror.finished_copy();
    const Rect r = a.composite_with(b, base, both, nullptr, false);
    EXPECT_EQ(r, a.bounds().unite(b.bounds()));
    EXPECT_EQ(px(both, 25, 10), px(single, 25, 10));
    EXPECT_EQ(px(both, 25, 50), px(single, 25, 10));
    EXPECT_EQ(px(both, 25, 30), (std::vector<float>{0, 0, 0, 0}));
}

TEST(BrushStrokeLive, CoverageMaskIsTheShapedCoverageWithoutOpacity) {
    BrushSettings s = hard(12);
    s.opacity = 0.3f;
    s.flow = 0.5f;
    const std::vector<StrokePoint> line{pt(5, 5), pt(40, 5)};
    BrushStroke plain(s, kRgba8, 1);
    plain.add_points(line);
    plain.finish();
    plain.commit_dabs();
    const auto [rect, values] = plain.coverage_mask();
    ASSERT_EQ(rect, plain.bounds());
    ASSERT_EQ(values.size(), static_cast<std::size_t>(rect.area()));
    for (std::int32_t y = rect.y0; y < rect.y1; ++y)
        for (std::int32_t x = rect.x0; x < rect.x1; ++x)
            ASSERT_EQ(values[static_cast<std::size_t>((y - rect.y0) * rect.width() + (x - rect.x0))],
                      plain.main_coverage().coverage_at(x, y));
    EXPECT_GT(plain.main_coverage().coverage_at(20, 5), 0.9f);  // flow builds past the opacity

    // A dual tip that never reaches a pixel masks it out (multiply).
    s.dual_brush.enabled = true;
    s.dual_brush.size = 2;
    s.dual_brush.spacing = 100;
    BrushStroke dual(s, kRgba8, 1);
    dual.add_points(line);
    dual.finish();
    dual.commit_dabs();
    const auto [drect, dvalues] = dual.coverage_mask();
    EXPECT_GT(dual.main_coverage().coverage_at(20, 5), 0.9f);
    EXPECT_EQ(dvalues[static_cast<std::size_t>((5 - drect.y0) * drect.width() + (20 - drect.x0))], 0.0f);
}

// A document's own CMYK profile stand-in: plain linear maps, unlike the defaults.
class HalfInk : public color::PixelTransform {
public:
    explicit HalfInk(bool to_rgb) : to_rgb_(to_rgb) {}
    void eval_pixel(std::span<const float> in, std::span<float> out) const override {
        if (to_rgb_) {
            for (std::size_t i = 0; i < 3; ++i) out[i] = 1.0f - 0.5f * in[i] - 0.5f * in[3];
        } else {
            for (std::size_t i = 0; i < 3; ++i) out[i] = (1.0f - in[i]) * 0.5f;
            out[3] = 0.25f;
        }
    }

private:
    bool to_rgb_;
};

TEST(BrushStrokeComposite, CmykBlendModesUseTheCallersTransformsOnEveryWorker) {
    const PixelFormat cmyk{color::ColorMode::Cmyk, color::SampleType::U8, true};
    Surface base(cmyk);
    base.fill_rect({0, 0, 1200, 200}, std::vector<float>{0.1f, 0.5f, 0.3f, 0.2f, 1.0f});
    BrushSettings s = hard(150);
    s.mode = color::BlendMode::Screen;
    s.color = {0.2f, 0.6f, 0.9f, 1};
    // Long enough for the work to be spread over the pool.
    const std::vector<StrokePoint> line{pt(80, 100), pt(1100, 100)};
    color::set_thread_cmyk_transform(std::make_shared<color::CmykTransforms>(
        color::CmykTransforms{std::make_shared<HalfInk>(true), std::make_shared<HalfInk>(false), 77}));
    Surface one = base, many = base;
    core::with_thread_count(1, [&] { render_brush_stroke(one, s, line, nullptr, false, 1); });
    core::with_thread_count(16, [&] { render_brush_stroke(many, s, line, nullptr, false, 1); });
    color::set_thread_cmyk_transform(nullptr);
    EXPECT_NE(one.digest(), base.digest());
    EXPECT_EQ(one.digest(), many.digest());
    EXPECT_NEAR(px(one, 600, 100)[3], 0.25f, 0.5f / 255);  // written back through the installed transform
}

TEST(BrushStrokeLive, ColorDynamicsFollowPenPressureAndEmptyStrokes) {
    BrushSettings s = hard(6);
    s.color = {1, 0, 0, 1};
    s.background = {0, 0, 1, 1};
    s.color_dynamics.enabled = true;
    s.color_dynamics.fg_bg.control = BrushControl::PenPressure;
    for (const auto& [pressure, expected] : {std::pair{1.0f, std::vector<float>{1, 0, 0, 1}},
                                             std::pair{0.0f, std::vector<float>{0, 0, 1, 1}}}) {
        Surface t(kRgba8);
        click(t, s, nullptr, false, pressure);
        EXPECT_EQ(px(t, 10, 10), expected) << pressure;
    }
    Surface t = Surface::filled(kRgba8, {1, 1, 1, 1});
    const Surface before = t;
    EXPECT_EQ(render_brush_stroke(t, s, {}, nullptr, false, 1), Rect{});
    EXPECT_EQ(t, before);
    EXPECT_TRUE(stroke_dab_positions({}, s).empty());
    const std::vector<StrokePoint> one{pt(3, 4)};
    EXPECT_EQ(stroke_dab_positions(one, s).size(), 1u);
}

}  // namespace
}  // namespace lf::paint
