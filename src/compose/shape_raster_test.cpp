#include "compose/shape_raster.h"

#include <gtest/gtest.h>

#include "color/convert.h"
#include "compose/context.h"
#include "doc/document.h"
#include "doc/path_test_util.h"
#include "vector/shape_render.h"

namespace lf::compose {
namespace {

using doc::test::rect_path;

doc::ShapeContent stroked_square(bool with_fill) {
    doc::ShapeContent shape;
    shape.path = rect_path(10, 10, 30, 30);
    if (with_fill) shape.fill = doc::Fill{doc::SolidFill{color::Color::rgb(0, 0, 1)}};
    doc::ShapeStroke st;
    st.width = 4;
    st.paint = doc::SolidFill{color::Color::rgb(1, 0, 0)};
    shape.stroke = st;
    return shape;
}

std::array<float, 4> px(const raster::Surface& s, int x, int y) { return s.pixel_srgb(x, y); }

const geom::Rect kRect{0, 0, 40, 40};

TEST(ShapeRaster, WithoutStrokeNothingWithoutCacheTheVectorRendering) {
    auto shape = stroked_square(true);
    shape.stroke.reset();
    EXPECT_FALSE(render_shape_fill_and_stroke(shape, kRect));

    shape = stroked_square(true);
    const auto pair = render_shape_fill_and_stroke(shape, kRect);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->fill, vector::rasterize_path_to_surface(shape.path, shape.fill, std::nullopt, color::kRgba8, kRect));
    EXPECT_EQ(pair->stroke,
              vector::rasterize_path_to_surface(shape.path, std::nullopt, shape.stroke, color::kRgba8, kRect));
    EXPECT_EQ(px(pair->fill, 20, 20), (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(px(pair->stroke, 10, 20), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(px(pair->stroke, 20, 20)[3], 0.0f);
}

TEST(ShapeRaster, StrokeRepairedFromTheCachedRaster) {
    // The cached raster shows a green stroke band and a blue fill; the vector
    // stroke is red.
    auto shape = stroked_square(false);
    raster::Surface cached(color::kRgba8);
    cached.fill_rect({8, 8, 32, 32}, std::vector<float>{0, 1, 0, 1});
    shape.cache = cached;
    const auto pair = render_shape_fill_and_stroke(shape, kRect);
    ASSERT_TRUE(pair);
    // No fill: S = 0, W = V; where the vector stroke covers, the colour is the
    // cached raster's exactly.
    EXPECT_EQ(px(pair->stroke, 10, 20), (std::array<float, 4>{0, 1, 0, 1}));
    // Where the vector stroke does not reach, the cached raster shows through.
    EXPECT_EQ(px(pair->stroke, 20, 20), (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(px(pair->stroke, 35, 35)[3], 0.0f);

    // With an opaque fill, the vector stroke stays where the fill is opaque.
    auto filled = stroked_square(true);
    filled.cache = cached;
    const auto pair2 = render_shape_fill_and_stroke(filled, kRect);
    ASSERT_TRUE(pair2);
    EXPECT_EQ(px(pair2->fill, 11, 20)[3], 1.0f);
    EXPECT_EQ(px(pair2->stroke, 11, 20), (std::array<float, 4>{1, 0, 0, 1}));
    // Outside the fill the stroke is recovered from the cache.
    EXPECT_EQ(px(pair2->stroke, 9, 20), (std::array<float, 4>{0, 1, 0, 1}));
}

TEST(ShapeRaster, CacheHitsMissesAndEviction) {
    auto shape = stroked_square(true);
    shape.cache = raster::Surface(color::kRgba8);
    shape.cache->fill_rect({8, 8, 32, 32}, std::vector<float>{0, 0, 1, 1});
    const geom::Rect rect{0, 0, 41, 41};
    auto s0 = shape_raster_cache_stats();
    render_shape_fill_and_stroke(shape, rect);
    render_shape_fill_and_stroke(shape, rect);
    auto s1 = shape_raster_cache_stats();
    EXPECT_EQ(s1.misses - s0.misses, 1u);
    EXPECT_EQ(s1.hits - s0.hits, 1u);

    // Moving a knot or widening the stroke misses.
    {
        auto moved = shape;
        moved.path.subpaths[0].knots[0].anchor.x = 11;
        render_shape_fill_and_stroke(moved, rect);
        auto wider = shape;
        wider.stroke->width = 5;
        render_shape_fill_and_stroke(wider, rect);
    }
    EXPECT_EQ(shape_raster_cache_stats().misses - s1.misses, 2u);

    // The cached raster written in place (same block, new serial) misses too.
    const auto* block = shape.cache->tiles.begin()->second.get();
    const float red[4] = {1, 0, 0, 1};
    shape.cache->set_pixel_f32(20, 20, red);
    ASSERT_EQ(shape.cache->tiles.begin()->second.get(), block);
    auto s2 = shape_raster_cache_stats();
    render_shape_fill_and_stroke(shape, rect);
    EXPECT_EQ(shape_raster_cache_stats().misses - s2.misses, 1u);

    // 33 different shapes in a row: the first leaves, and comes back as a miss.
    std::vector<doc::ShapeContent> shapes;
    for (int i = 0; i < 33; ++i) {
        auto s = stroked_square(false);
        s.path = rect_path(1 + i, 1, 20 + i, 20);
        shapes.push_back(s);
    }
    for (const auto& s : shapes) render_shape_fill_and_stroke(s, rect);
    EXPECT_EQ(shape_raster_cache_stats().entries, kShapeRasterCacheEntries);
    auto s3 = shape_raster_cache_stats();
    render_shape_fill_and_stroke(shapes[32], rect);
    render_shape_fill_and_stroke(shapes[0], rect);
    auto s4 = shape_raster_cache_stats();
    EXPECT_EQ(s4.hits - s3.hits, 1u);
    EXPECT_EQ(s4.misses - s3.misses, 1u);
}

TEST(ShapeRaster, StrokeContentOfAChunk) {
    auto d = doc::Document::new_empty("s", 40, 40, color::ColorMode::Rgb, color::SampleType::U8);
    PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    doc::Layer layer = doc::Layer::create("shape", stroked_square(true));
    const geom::Rect chunk{8, 16, 24, 24};
    auto masked = layer;
    masked.mask = doc::LayerMask::reveal_all();
    masked.mask->density = 0.5f;
    masked.mask->surface = raster::Surface::filled(color::kGray8, {0.0f});

    const auto plain = shape_stroke_content(layer, chunk, ctx);
    const auto with_mask = shape_stroke_content(masked, chunk, ctx);
    ASSERT_TRUE(plain && with_mask);
    EXPECT_FALSE(plain->mask);
    ASSERT_TRUE(with_mask->mask);
    EXPECT_EQ(with_mask->mask->size(), 16u * 8u);
    EXPECT_FLOAT_EQ((*with_mask->mask)[0], 0.5f);
    EXPECT_EQ(plain->fill.rect, chunk);
    const std::size_t inside = 12 + 16 * 4;  // document (20, 20)
    const std::size_t on_stroke = 2 + 16 * 4;  // document (10, 20)
    EXPECT_EQ(plain->fill.pixels[inside], (Pixel{0, 0, 1, 1}));
    EXPECT_EQ(with_mask->fill.pixels[inside], (Pixel{0, 0, 1, 0.5f}));  // the fill carries the mask
    EXPECT_EQ(with_mask->stroke.pixels[on_stroke], (Pixel{1, 0, 0, 1}));  // the stroke does not

    EXPECT_FALSE(shape_stroke_content(doc::Layer::create("raster", doc::RasterContent{}), chunk, ctx));
    auto unstroked = layer;
    unstroked.content_as<doc::ShapeContent>()->stroke.reset();
    EXPECT_FALSE(shape_stroke_content(unstroked, chunk, ctx));
}

}  // namespace
}  // namespace lf::compose
