#include "vector/shape_render.h"

#include <gtest/gtest.h>

#include "core/parallel.h"
#include "vector/live_shape.h"
#include "vector/test_paths.h"

namespace lf::vector {
namespace {

using color::Color;
using color::PixelFormat;
using geom::Rect;
using namespace testing;

constexpr PixelFormat kRgbaF32 = color::kRgbaF32;
const Rect kCanvas{0, 0, 64, 64};

std::vector<float> pixel(const raster::Surface& s, int x, int y) {
    std::vector<float> out(s.channel_count());
    s.pixel_f32(x, y, out);
    return out;
}

float alpha(const raster::Surface& s, int x, int y) { return pixel(s, x, y).back(); }

doc::ShapeStroke stroke_of(float width, doc::StrokeAlign align, Color c = Color::rgb(1, 0, 0)) {
    doc::ShapeStroke s;
    s.width = width;
    s.align = align;
    s.paint = doc::SolidFill{c};
    return s;
}

const std::optional<doc::Fill> kNoFill;
const std::optional<doc::ShapeStroke> kNoStroke;

TEST(ShapeRender, NothingToPaintGivesAnEmptySurface) {
    const doc::Path sq = path_of({box(10, 10, 30, 30)});
    EXPECT_TRUE(rasterize_path_to_surface(sq, kNoFill, kNoStroke, kRgbaF32, kCanvas).tiles.empty());
    auto thin = stroke_of(0, doc::StrokeAlign::Center);
    EXPECT_TRUE(rasterize_path_to_surface(sq, kNoFill, thin, kRgbaF32, kCanvas).tiles.empty());
    auto clear = stroke_of(3, doc::StrokeAlign::Center);
    clear.opacity = 0;
    EXPECT_TRUE(rasterize_path_to_surface(sq, kNoFill, clear, kRgbaF32, kCanvas).tiles.empty());
    EXPECT_TRUE(rasterize_path_to_surface(doc::Path{}, doc::Fill{doc::SolidFill{}}, kNoStroke, kRgbaF32, kCanvas)
                    .tiles.empty());
    EXPECT_TRUE(rasterize_path_to_surface(sq, doc::Fill{doc::PatternFill{}}, kNoStroke, kRgbaF32, kCanvas)
                    .content_bounds()
                    .is_empty());
    const auto plan = prepare_shape_plan(sq, kNoFill, thin, 0.01, kCanvas);
    EXPECT_FALSE(plan.bounds);
}

TEST(ShapeRender, FillsAreCutAtTheClipAndInvertedPathsFillTheRest) {
    const doc::Fill blue = doc::SolidFill{Color::rgb(0, 0, 1)};
    const auto s = rasterize_path_to_surface(path_of({box(-10.5, 20, 30, 40.5)}), blue, kNoStroke, kRgbaF32, kCanvas);
    EXPECT_EQ(s.content_bounds(), (Rect{0, 20, 30, 41}));
    EXPECT_EQ(pixel(s, 5, 25), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(alpha(s, 5, 40), 0.5f);

    const auto inv = rasterize_path_to_surface(path_of({box(10, 10, 20, 20)}, doc::FillRule::NonZero, true), blue,
                                               kNoStroke, kRgbaF32, {-5, -5, 40, 40});
    EXPECT_EQ(inv.content_bounds(), (Rect{-5, -5, 40, 40}));
    EXPECT_EQ(alpha(inv, 15, 15), 0.0f);
    EXPECT_EQ(alpha(inv, -5, 39), 1.0f);
    EXPECT_EQ(alpha(inv, 41, 0), 0.0f) << "nothing outside the clip";
}

TEST(ShapeRender, StrokeAlignment) {
    const doc::Path closed = path_of({box(20, 20, 40, 40)});
    struct Case {
        doc::StrokeAlign align;
        bool closed;
        float inside;   // alpha of pixel x = 38 (1 to 2 px inside the right edge)
        float outside;  // alpha of pixel x = 41
        float far_in;   // alpha of pixel x = 35
    };
    for (const Case c : {Case{doc::StrokeAlign::Inside, true, 1, 0, 0}, Case{doc::StrokeAlign::Outside, true, 0, 1, 0},
                         Case{doc::StrokeAlign::Center, true, 1, 1, 0}, Case{doc::StrokeAlign::Inside, false, 1, 1, 0}}) {
        doc::Path p = closed;
        p.subpaths[0].closed = c.closed;
        const auto s = rasterize_path_to_surface(p, kNoFill, stroke_of(4, c.align), kRgbaF32, kCanvas);
        EXPECT_EQ(alpha(s, 38, 30), c.inside) << static_cast<int>(c.align) << c.closed;
        EXPECT_EQ(alpha(s, 41, 30), c.outside) << static_cast<int>(c.align) << c.closed;
        EXPECT_EQ(alpha(s, 35, 30), c.far_in) << static_cast<int>(c.align) << c.closed;
    }
    // An inside stroke of width 4 paints exactly a 4-pixel band.
    const auto in = rasterize_path_to_surface(closed, kNoFill, stroke_of(4, doc::StrokeAlign::Inside), kRgbaF32, kCanvas);
    EXPECT_EQ(in.content_bounds(), (Rect{20, 20, 40, 40}));
    EXPECT_EQ(alpha(in, 23, 30), 1.0f);
    EXPECT_EQ(alpha(in, 24, 30), 0.0f);
}

TEST(ShapeRender, HalfOpaqueStrokeOverOpaqueFill) {
    auto st = stroke_of(6, doc::StrokeAlign::Center, Color::rgb(1, 0, 0));
    st.opacity = 0.5f;
    const doc::Fill white = doc::SolidFill{Color::rgb(1, 1, 1)};
    const auto s = rasterize_path_to_surface(path_of({box(10, 10, 50, 50)}), white, st, kRgbaF32, kCanvas);
    EXPECT_EQ(pixel(s, 11, 30), (std::vector<float>{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(pixel(s, 30, 30), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(pixel(s, 8, 30), (std::vector<float>{1, 0, 0, 0.5f}));
}

TEST(ShapeRender, GradientsAreLaidOverTheControlPointBox) {
    doc::GradientFill g;
    g.angle = 0;
    g.stops = {{0, Color::rgb(0, 0, 0)}, {1, Color::rgb(1, 1, 1)}};
    const auto s = rasterize_path_to_surface(path_of({box(20, 10, 40, 30)}), doc::Fill{g}, kNoStroke, kRgbaF32, kCanvas);
    EXPECT_NEAR(pixel(s, 20, 15)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(pixel(s, 30, 15)[0], 0.5f, 1e-6f);
    EXPECT_NEAR(pixel(s, 39, 15)[0], 0.95f, 1e-6f);
    // Inverted: over the clip rectangle instead.
    const auto inv = rasterize_path_to_surface(path_of({box(20, 10, 40, 30)}, doc::FillRule::NonZero, true),
                                               doc::Fill{g}, kNoStroke, kRgbaF32, kCanvas);
    EXPECT_NEAR(pixel(inv, 0, 5)[0], 0.0f, 1e-6f);
    EXPECT_NEAR(pixel(inv, 32, 5)[0], 0.5f, 1e-6f);
}

TEST(ShapeRender, TilesArePiecesOfTheGridAndFormatsConvert) {
    const doc::Fill white = doc::SolidFill{Color::rgb(1, 1, 1)};
    const auto s = rasterize_path_to_surface(path_of({box(250, 10, 262, 20)}), white, kNoStroke, color::kRgba8,
                                             {0, 0, 1024, 1024});
    ASSERT_EQ(s.tiles.size(), 2u);
    EXPECT_TRUE(s.tiles.count({0, 0}) && s.tiles.count({1, 0}));

    const auto neg = rasterize_path_to_surface(path_of({box(-3, -300, 2, -260)}), white, kNoStroke, color::kRgba8,
                                               {-1000, -1000, 1000, 1000});
    EXPECT_EQ(neg.tiles.size(), 2u);
    EXPECT_TRUE(neg.tiles.count({-1, -2}) && neg.tiles.count({0, -2}));

    const PixelFormat lab{color::ColorMode::Lab, color::SampleType::F32, true};
    const auto l = rasterize_path_to_surface(path_of({box(0, 0, 4, 4)}), white, kNoStroke, lab, kCanvas);
    const auto v = pixel(l, 1, 1);
    EXPECT_NEAR(v[0], 1.0f, 1e-4f);
    EXPECT_NEAR(v[1], 128.0f / 255, 1e-3f);
    EXPECT_NEAR(v[2], 128.0f / 255, 1e-3f);
    EXPECT_EQ(v[3], 1.0f);

    // Without alpha every covered pixel gets the unweighted colour.
    const PixelFormat gray{color::ColorMode::Grayscale, color::SampleType::F32, false};
    const doc::Fill mid = doc::SolidFill{Color::rgb(0.2f, 0.4f, 0.6f)};
    const auto g = rasterize_path_to_surface(path_of({box(0, 0, 2.5, 2)}), mid, kNoStroke, gray, kCanvas);
    EXPECT_NEAR(pixel(g, 2, 0)[0], 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f, 1e-6f);
    EXPECT_EQ(pixel(g, 3, 0)[0], 0.0f);
}

TEST(ShapeRender, ResultDoesNotDependOnTheThreadCount) {
    doc::Path p = to_path(doc::LivePolygon{{-40, 30, 900, 700}, 7, 0.4});
    auto st = stroke_of(5, doc::StrokeAlign::Outside);
    st.dashes = {2, 1};
    st.cap = doc::LineCap::Round;
    doc::GradientFill g;
    g.style = doc::GradientStyle::Radial;
    const PixelFormat cmyk{color::ColorMode::Cmyk, color::SampleType::U16, true};
    for (const PixelFormat f : {color::kRgba8, cmyk}) {
        raster::Surface one, many;
        core::with_thread_count(1, [&] { one = rasterize_path_to_surface(p, doc::Fill{g}, st, f, {0, 0, 800, 800}); });
        core::with_thread_count(16, [&] { many = rasterize_path_to_surface(p, doc::Fill{g}, st, f, {0, 0, 800, 800}); });
        EXPECT_GT(one.tiles.size(), 4u);
        EXPECT_TRUE(one == many);
    }
}

}  // namespace
}  // namespace lf::vector
