#include "compose/extents.h"

#include <gtest/gtest.h>

#include "compose/compose_test_util.h"
#include "compose/effect_inputs.h"
#include "compose/frame.h"

namespace lf::compose {
namespace {

using namespace testing;

doc::Layer with_drop_shadow(doc::Layer l, float distance, float size) {
    doc::DropShadow ds;
    ds.shadow.distance = distance;
    ds.shadow.size = size;
    l.effects.items.push_back(ds);
    return l;
}

TEST(Extents, EmptinessOfRasterLayers) {
    doc::Layer empty = doc::Layer::create("e", doc::RasterContent{raster::Surface(color::kRgba8)});
    EXPECT_TRUE(is_empty_in(empty, {0, 0, 100, 100}));
    EXPECT_TRUE(transparent_outside_tiles(empty));
    doc::Layer white = doc::Layer::create("w", doc::RasterContent{raster::Surface::filled(color::kRgba8, {1, 1, 1, 1})});
    EXPECT_FALSE(is_empty_in(white, {5000, 5000, 5001, 5001}));
    EXPECT_FALSE(transparent_outside_tiles(white));
    EXPECT_FALSE(bounds_with_children(group({white}), {0, 0, 10, 10}));
    // A drop shadow of outset 20 (distance 10 + size 8, + 2) around (100, 100, 200, 200).
    const doc::Layer shadowed = with_drop_shadow(solid_layer({100, 100, 200, 200}, {1, 0, 0, 1}), 10, 8);
    EXPECT_FALSE(is_empty_in(shadowed, {210, 210, 230, 230}));
    EXPECT_TRUE(is_empty_in(shadowed, {225, 100, 300, 200}));
    EXPECT_EQ(bounds_with_children(shadowed, {0, 0, 1000, 1000}), (geom::Rect{80, 80, 220, 220}));
}

TEST(Extents, RenderBoundsByKind) {
    const geom::Rect clip{0, 0, 500, 400};
    doc::Layer fill = doc::Layer::create("f", doc::FillContent{doc::SolidFill{color::Color::rgb(1, 0, 0)}});
    EXPECT_EQ(render_bounds(fill, clip), clip);
    EXPECT_EQ(render_bounds(adjustment(doc::Invert{}), clip), geom::Rect{});
    EXPECT_EQ(render_bounds(group({solid_layer({5, 5, 10, 10}, {1, 1, 1, 1}), solid_layer({20, 0, 30, 8}, {1, 1, 1, 1})}), clip),
              (geom::Rect{5, 0, 30, 10}));
    // A filled shape with an enabled inner glow adds its floored path bounds.
    doc::ShapeContent shape;
    shape.fill = doc::SolidFill{color::Color::rgb(0, 0, 1)};
    doc::Subpath sp;
    sp.closed = true;
    for (auto p : {geom::Point{10.7, 5}, geom::Point{50.2, 5}, geom::Point{50.2, 9}})
        sp.knots.push_back(doc::Knot::corner(p));
    shape.path.subpaths.push_back(sp);
    doc::Layer s = doc::Layer::create("shape", shape);
    EXPECT_EQ(render_bounds(s, clip), geom::Rect{});
    s.effects.items.push_back(doc::InnerGlow{});
    EXPECT_EQ(render_bounds(s, clip), (geom::Rect{10, 5, 50, 9}));
}

TEST(Extents, OpaqueFills) {
    doc::Layer f = doc::Layer::create("f", doc::FillContent{doc::SolidFill{color::Color::rgb(1, 0, 0)}});
    EXPECT_TRUE(fill_is_opaque(f, color::ColorMode::Rgb));
    doc::Layer clipped = f;
    clipped.clipped = true;
    doc::Layer thin = f;
    thin.fill_opacity = 0.99f;
    doc::Layer ranged = f;
    ranged.blend_if.set_channel(1, doc::BlendIfEntry{{{10, 20}, {255, 255}}, {}});
    doc::Layer cached = f;
    cached.fill_cache = doc::FillCache{doc::SolidFill{color::Color::rgb(1, 0, 0)}, {}};
    for (const doc::Layer* l : {&clipped, &thin, &ranged, &cached}) EXPECT_FALSE(fill_is_opaque(*l, color::ColorMode::Rgb));
    EXPECT_TRUE(fill_is_opaque(ranged, color::ColorMode::Cmyk));
}

TEST(Extents, FramesAndEffectLayers) {
    const geom::Rect canvas{0, 0, 100, 100};
    doc::GradientFill g;
    g.align = false;
    doc::Layer grad = doc::Layer::create("g", doc::FillContent{g});
    grad.mask = doc::LayerMask::hide_all();
    const float one[] = {1.0f};
    grad.mask->surface.set_pixel_f32(10, 20, one);
    EXPECT_EQ(layer_visible_bounds(grad, canvas), canvas);
    std::get<doc::GradientFill>(grad.content_as<doc::FillContent>()->fill).align = true;
    EXPECT_EQ(layer_visible_bounds(grad, canvas), (geom::Rect{10, 20, 11, 21}));
    // Revealed pixels outside the clip leave the frame alone.
    grad.mask->surface.set_pixel_f32(10, 20, std::array<float, 1>{0.0f});
    grad.mask->surface.set_pixel_f32(500, 500, one);
    EXPECT_EQ(layer_visible_bounds(grad, canvas), canvas);

    // Only layers whose base is shown and that are not empty are warmed up.
    doc::LayerList layers{with_drop_shadow(solid_layer({0, 0, 10, 10}, {1, 1, 1, 1}), 1, 1)};
    doc::Layer hidden = solid_layer({0, 0, 10, 10}, {1, 1, 1, 1});
    hidden.visible = false;
    doc::Layer clipped = with_drop_shadow(solid_layer({0, 0, 10, 10}, {1, 1, 1, 1}), 1, 1);
    clipped.clipped = true;
    layers.push_back(hidden);
    layers.push_back(clipped);
    std::vector<const doc::Layer*> out;
    collect_layers_with_effects(layers, canvas, 0, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], &layers[0]);
}

}  // namespace
}  // namespace lf::compose
