#include "compose/fx_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/parallel.h"

namespace lf::compose::effects {
namespace {

const PatternSource kNoPatterns = [](std::string_view, std::string_view) -> const PatternSampler* { return nullptr; };

Map square_map(std::size_t w, std::size_t h, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) {
    Map m(w, h);
    for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x) m.at(x, y) = 1;
    return m;
}

doc::Layer layer_with(std::vector<doc::Effect> items) {
    doc::Layer l = doc::Layer::create("fx", doc::RasterContent{});
    l.effects.items = std::move(items);
    return l;
}

doc::Stroke stroke(doc::StrokePosition pos, float size, doc::FxPaint paint = color::Color::rgb(1, 0, 0)) {
    doc::Stroke s;
    s.stroke.position = pos;
    s.stroke.size = size;
    s.stroke.paint = std::move(paint);
    return s;
}

TEST(FxMaps, StrokeFieldsAroundOnePixel) {
    Map one(11, 11);
    one.at(5, 5) = 1;
    const auto fx = build_maps(layer_with({stroke(doc::StrokePosition::Outside, 3)}), one, {0, 0, 11, 11}, 120, 30,
                               {}, kNoPatterns);
    ASSERT_TRUE(fx.outside && fx.inside);
    const auto out = [&](int x, int y) { return (*fx.outside)[static_cast<std::size_t>(x + 11 * y)]; };
    EXPECT_FLOAT_EQ(out(6, 5), 0.5f);
    EXPECT_FLOAT_EQ(out(5, 4), 0.5f);
    EXPECT_FLOAT_EQ(out(6, 6), 0.9142135f);
    EXPECT_FLOAT_EQ(out(7, 6), 1.736068f);
    EXPECT_FLOAT_EQ(out(5, 5), -0.5f);
    EXPECT_FALSE(fx.outline);  // raster layers have no outline field
    ASSERT_EQ(fx.maps.size(), 1u);
    EXPECT_TRUE(fx.maps[0].empty());
}

TEST(FxMaps, OverlaysAndStrokesHaveNoMapsGradientStrokesShareFrames) {
    doc::ColorOverlay co;
    doc::Gradient g;
    const Map shape = square_map(30, 20, 5, 4, 15, 10);
    const geom::Rect region{100, 200, 130, 220};
    auto layer = layer_with({co, stroke(doc::StrokePosition::Outside, 3, g), stroke(doc::StrokePosition::Outside, 3, g),
                             stroke(doc::StrokePosition::Inside, 5, g), stroke(doc::StrokePosition::Center, 8)});
    const auto fx = build_maps(layer, shape, region, 120, 30, {}, kNoPatterns);
    EXPECT_EQ(fx.maps.size(), 5u);
    for (const auto& m : fx.maps) EXPECT_TRUE(m.empty());
    EXPECT_EQ(fx.kinds, std::vector<std::uint8_t>(5, 0));
    ASSERT_EQ(fx.stroke_frames.size(), 2u);
    // Width 3 grows the shape's box by ceil(3) - 1 = 2; the inside stroke's
    // width 0 gives the box itself. Document coordinates.
    EXPECT_EQ(fx.stroke_frames[0], (std::pair{3.0f, geom::Rect{103, 202, 117, 212}}));
    EXPECT_EQ(fx.stroke_frames[1], (std::pair{0.0f, geom::Rect{105, 204, 115, 210}}));
    // 4 bytes x 600 samples x (shape + inside + outside).
    EXPECT_EQ(fx.byte_estimate(), 4u * 600u * 3u);

    // Disabled effects take no entry.
    layer.effects.items.push_back(co);
    doc::set_effect_enabled(layer.effects.items.back(), false);
    EXPECT_EQ(build_maps(layer, shape, region, 120, 30, {}, kNoPatterns).maps.size(), 5u);
}

TEST(FxMaps, ShadowAndSatinMaps) {
    const Map shape = square_map(20, 20, 5, 5, 15, 15);
    doc::Shadow s;
    s.distance = 0;
    s.spread = 0;
    s.size = 1;
    EXPECT_EQ(shadow_map(shape, s, 120, false, 0, 0), shape);
    // Default angle 120 casts down and to the right: (-cos 120, sin 120) x 4 = (2, 3).
    s.distance = 4;
    const Map cast = shadow_map(shape, s, 120, false, 0, 0);
    EXPECT_EQ(cast, shifted(shape, 2, 3, 0));
    EXPECT_EQ(light_offset(120, 4), (std::pair{2, 3}));
    // The global light replaces the shadow's own angle.
    s.angle = 0;
    EXPECT_EQ(shadow_map(shape, s, 120, false, 0, 0), cast);
    // Inner shadows vanish outside the shape.
    const Map inner = shadow_map(shape, s, 120, true, 0, 0);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (shape.values[i] == 0) {
            EXPECT_EQ(inner.values[i], 0.0f);
        }
    }
    EXPECT_GT(inner.at(5, 7), 0.5f);  // the edge facing the light is shadowed

    doc::Satin satin;
    satin.distance = 0;
    satin.invert = false;
    for (float v : satin_map(shape, satin).values) EXPECT_EQ(v, 0.0f);
    satin.invert = true;
    EXPECT_EQ(satin_map(shape, satin), shape);
}

TEST(FxMaps, NoiseIsAPropertyOfTheDocumentPixel) {
    const Map full(16, 16, 0.5f);
    doc::Shadow s;
    s.distance = 0;
    s.size = 1;
    for (float noise : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        s.noise = noise;
        EXPECT_EQ(shadow_map(full, s, 120, false, 0, 0), full);
    }
    s.noise = 0.5f;
    const Map a = shadow_map(full, s, 120, false, 100, 50);
    const Map b = shadow_map(full, s, 120, false, 104, 58);
    EXPECT_NE(a, full);
    for (std::size_t y = 0; y < 8; ++y)
        for (std::size_t x = 0; x < 12; ++x) EXPECT_EQ(a.at(x + 4, y + 8), b.at(x, y));
    const Map empty(16, 16);
    EXPECT_EQ(shadow_map(empty, s, 120, false, 0, 0), empty);  // pixels at 0 stay 0
}

TEST(FxMaps, StrokeEmboss) {
    doc::BevelEmboss b;
    b.bevel.style = doc::BevelStyle::StrokeEmboss;
    const Map shape = square_map(40, 40, 10, 10, 30, 30);
    const geom::Rect region{0, 0, 40, 40};
    auto alone = build_maps(layer_with({b}), shape, region, 120, 30, {}, kNoPatterns);
    EXPECT_TRUE(alone.maps[0].empty());
    EXPECT_EQ(alone.kinds[0], static_cast<std::uint8_t>(BevelRegion::StrokeBand));

    const auto inside = build_maps(layer_with({b, stroke(doc::StrokePosition::Inside, 4)}), shape, region, 120, 30,
                                   {}, kNoPatterns);
    EXPECT_EQ(inside.kinds[0], static_cast<std::uint8_t>(BevelRegion::Inner));
    EXPECT_EQ(inside.maps[0].size(), 2u);

    const auto outside = build_maps(layer_with({b, stroke(doc::StrokePosition::Outside, 4)}), shape, region, 120,
                                    30, {}, kNoPatterns);
    EXPECT_EQ(outside.kinds[0], static_cast<std::uint8_t>(BevelRegion::StrokeBand));
    ASSERT_EQ(outside.maps[0].size(), 2u);
    float lit = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if ((*outside.inside)[i] >= 0.5f) {
            EXPECT_EQ(outside.maps[0][0].values[i], 0.0f);
            EXPECT_EQ(outside.maps[0][1].values[i], 0.0f);
        }
        lit += outside.maps[0][0].values[i] + outside.maps[0][1].values[i];
    }
    EXPECT_GT(lit, 1.0f);  // the band itself is lit and shaded
}

TEST(FxMaps, SameMapsOnOneThreadOrMany) {
    Map shape(300, 260);
    for (std::size_t y = 0; y < shape.height; ++y)
        for (std::size_t x = 0; x < shape.width; ++x)
            shape.at(x, y) = ((x / 7 + y / 11) % 3 == 0) ? 1.0f : ((x + y) % 5 == 0 ? 0.4f : 0.0f);
    doc::BevelEmboss emboss;
    emboss.bevel.style = doc::BevelStyle::StrokeEmboss;
    doc::OuterGlow glow;
    glow.glow.size = 12;
    glow.glow.noise = 0.3f;
    const auto layer = layer_with({doc::DropShadow{}, stroke(doc::StrokePosition::Center, 4), glow, emboss,
                                   doc::Satin{}, doc::InnerGlow{}});
    FxMaps one, many;
    core::with_thread_count(1, [&] { one = build_maps(layer, shape, {5, 5, 305, 265}, 120, 30, {}, kNoPatterns); });
    many = build_maps(layer, shape, {5, 5, 305, 265}, 120, 30, {}, kNoPatterns);
    EXPECT_EQ(one.maps, many.maps);
    EXPECT_EQ(one.kinds, many.kinds);
    EXPECT_EQ(one.inside, many.inside);
    EXPECT_EQ(one.outside, many.outside);
}

TEST(FxMaps, ShiftAndCrop) {
    Map m(3, 1, std::vector<float>{1, 2, 3});
    EXPECT_EQ(shifted(m, 1, 0, 9).values, (std::vector<float>{9, 1, 2}));
    EXPECT_EQ(shifted(m, 0.5f, 0, 0).values, (std::vector<float>{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(shifted(m, -1, 0, 0).values, (std::vector<float>{2, 3, 0}));
    const std::vector<float> v{1, 2, 3, 4};  // region (10, 10, 12, 12)
    EXPECT_EQ(crop({10, 10, 12, 12}, v, {11, 11, 13, 12}, 1e9f), (std::vector<float>{4, 1e9f}));
}

}  // namespace
}  // namespace lf::compose::effects
