#include "gpu/fx_chain.h"

#include <gtest/gtest.h>

#include "doc/effects.h"
#include "doc/path_test_util.h"

namespace lf::gpu {
namespace {

using doc::Layer;

Layer pixels(const geom::Rect& r, std::string name = "fx") {
    raster::Surface s(color::kRgba8);
    const float v[4] = {1, 1, 1, 1};
    s.fill_rect(r, v);
    return Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

GpuPlan plan_of(std::vector<Layer> layers) {
    doc::Document d = doc::Document::new_empty("d", 400, 400, color::ColorMode::Rgb, color::SampleType::U8);
    for (auto& l : layers) d.layers.push_back(std::move(l));
    auto p = gpu_plan_notes(d);
    EXPECT_TRUE(p.has_value()) << (p ? "" : p.error().text);
    return p ? *p : GpuPlan{};
}

std::vector<const PlanStep*> of_kind(const GpuPlan& p, PassKind k) {
    std::vector<const PlanStep*> out;
    for (const auto& s : p.steps)
        if (s.kind == k) out.push_back(&s);
    return out;
}

doc::Effect stroke(doc::StrokePosition pos, float size) {
    doc::Stroke s;
    s.stroke.position = pos;
    s.stroke.size = size;
    return s;
}

doc::Effect bevel(doc::BevelStyle style) {
    doc::BevelEmboss b;
    b.bevel.style = style;
    return b;
}

TEST(FxChain, DropShadowUnderAnEmptyInterior) {
    Layer l = pixels({100, 100, 200, 200});
    l.fill_opacity = 0;
    l.effects.items.push_back(doc::DropShadow{});
    const GpuPlan p = plan_of({l});
    ASSERT_EQ(p.fx_layers.size(), 1u);
    EXPECT_EQ(p.fx_layers[0].paint_bounds, (geom::Rect{100, 100, 200, 200}));
    const auto paints = of_kind(p, PassKind::FxPaint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0]->flags, F_KNOCKOUT);
    EXPECT_EQ(paints[0]->p4[3], 1.0f);
    EXPECT_EQ(paints[0]->op_kind, 0);
    EXPECT_EQ(paints[0]->effect_map, (EffectMapRef{0, 0, 0}));
    const auto init = of_kind(p, PassKind::FxInit);
    ASSERT_EQ(init.size(), 2u);  // the interior at fill opacity 0, then cut to the shape
    EXPECT_EQ(init[0]->op_kind, 2);
    EXPECT_EQ(init[0]->opacity, 0.0f);
    EXPECT_EQ(init[1]->op_kind, 3);
    const auto merge = of_kind(p, PassKind::FxMerge);
    ASSERT_EQ(merge.size(), 1u);
    EXPECT_EQ(merge[0]->flags, 0u);
    // The chain reaches only its effect region: its result is copied back inside it.
    EXPECT_EQ(p.steps.back().kind, PassKind::CopyRect);
    EXPECT_EQ(p.steps.back().scissor, p.fx_layers[0].effect_region);
}

TEST(FxChain, LaterOverlaysPaintFirst) {
    Layer l = pixels({0, 0, 300, 300});
    doc::ColorOverlay red, blue;
    red.color = color::Color::rgb(1, 0, 0);
    blue.color = color::Color::rgb(0, 0, 1);
    l.effects.items = {red, blue};
    const GpuPlan plan = plan_of({l});
    const auto paints = of_kind(plan, PassKind::FxPaint);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0]->color, (Vec4{0, 0, 1, 1}));
    EXPECT_EQ(paints[1]->color, (Vec4{1, 0, 0, 1}));
    for (const auto* s : paints) {
        EXPECT_EQ(s->flags, F_GATE);
        EXPECT_EQ(s->op_kind, 1);  // full coverage, no map
        EXPECT_FALSE(s->effect_map);
    }
}

TEST(FxChain, Strokes) {
    Layer l = pixels({50, 50, 150, 150});
    l.effects.items = {stroke(doc::StrokePosition::Center, 1), stroke(doc::StrokePosition::Outside, 0),
                       stroke(doc::StrokePosition::Outside, 4)};
    const GpuPlan p = plan_of({l});
    // The centre stroke paints an inside band of half its width (outside value 1) ...
    const auto paints = of_kind(p, PassKind::FxPaint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0]->effect_map, (EffectMapRef{0, 0, 1}));
    EXPECT_EQ(paints[0]->p2[3], 1.0f);
    EXPECT_EQ(paints[0]->flags, F_GATE);
    // ... and joins the outside strokes, the later stroke first; the size-0 stroke adds nothing.
    const auto strokes = of_kind(p, PassKind::FxStroke);
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_EQ(strokes[0]->effect_map->effect, 2);
    EXPECT_EQ(strokes[0]->flags, F_STROKE_OUT | F_FIRST);
    EXPECT_EQ(strokes[0]->op_kind, 0);
    EXPECT_FALSE(strokes[0]->c);
    EXPECT_FALSE(strokes[0]->d);
    EXPECT_EQ(strokes[1]->op_kind, 1);
    EXPECT_EQ(strokes[2]->effect_map->effect, 0);
    EXPECT_EQ(strokes[2]->flags, F_STROKE_OUT);
    EXPECT_TRUE(strokes[2]->c);
    EXPECT_TRUE(strokes[2]->d);
    ASSERT_EQ(of_kind(p, PassKind::FxStrokeEnd).size(), 1u);
}

TEST(FxChain, ClippedLayerWithEffectsIsDrawnAtop) {
    Layer base = pixels({0, 0, 400, 400}, "base");
    Layer top = pixels({10, 10, 300, 300});
    top.clipped = true;
    top.effects.items.push_back(doc::OuterGlow{});
    const GpuPlan p = plan_of({base, top});
    const auto init = of_kind(p, PassKind::FxInit);
    ASSERT_FALSE(init.empty());
    EXPECT_EQ(init[0]->op_kind, 1);  // an opaque copy of the base under the exterior
    const auto merge = of_kind(p, PassKind::FxMerge);
    ASSERT_EQ(merge.size(), 1u);
    EXPECT_EQ(merge[0]->flags & F_ATOP, F_ATOP);
}

TEST(FxChain, EmbossMergesTwice) {
    Layer l = pixels({0, 0, 300, 300});
    l.opacity = 0.6f;
    l.effects.items = {bevel(doc::BevelStyle::Emboss), bevel(doc::BevelStyle::InnerBevel),
                       bevel(doc::BevelStyle::OuterBevel)};
    const GpuPlan p = plan_of({l});
    const auto merge = of_kind(p, PassKind::FxMerge);
    ASSERT_EQ(merge.size(), 2u);
    EXPECT_EQ(merge[0]->opacity, 1.0f);
    EXPECT_EQ(merge[0]->a, merge[0]->c);
    EXPECT_EQ(merge[1]->flags, F_NO_LAYER);
    EXPECT_EQ(merge[1]->opacity, 0.6f);
    EXPECT_EQ(merge[1]->p4[3], 1.0f);
    // Inner bevel (relative), outer bevel, emboss: two paints each, highlight then shadow.
    const auto paints = of_kind(p, PassKind::FxPaint);
    ASSERT_EQ(paints.size(), 6u);
    EXPECT_EQ(paints[0]->flags, F_REL);
    EXPECT_EQ(paints[0]->effect_map, (EffectMapRef{0, 1, 0}));
    EXPECT_EQ(paints[1]->effect_map, (EffectMapRef{0, 1, 1}));
    EXPECT_EQ(paints[2]->effect_map, (EffectMapRef{0, 2, 0}));
    EXPECT_EQ(paints[2]->flags, 0u);
    EXPECT_EQ(paints[4]->effect_map, (EffectMapRef{0, 0, 0}));
}

TEST(FxChain, DisabledEffectsKeepTheirPlaceOutOfTheIndex) {
    Layer l = pixels({0, 0, 300, 300});
    doc::Effect off = doc::DropShadow{};
    doc::set_effect_enabled(off, false);
    l.effects.items = {off, doc::Satin{}};
    const GpuPlan plan = plan_of({l});
    const auto paints = of_kind(plan, PassKind::FxPaint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0]->effect_map, (EffectMapRef{0, 0, 0}));  // the satin is the first enabled effect
    EXPECT_EQ(paints[0]->flags, F_REL);
}

Layer shape_layer(bool stroked) {
    doc::ShapeContent shape;
    shape.path = doc::test::rect_path(10.5, 10.5, 60.5, 60.5);
    shape.fill = doc::Fill{doc::SolidFill{color::Color::rgb(0, 0, 1)}};
    if (stroked) {
        doc::ShapeStroke st;
        st.width = 4;
        st.paint = doc::SolidFill{color::Color::rgb(1, 0, 0)};
        shape.stroke = st;
    }
    return Layer::create("shape", std::move(shape));
}

TEST(FxChain, StrokedShapeIsSplitIntoFillAndStroke) {
    Layer l = shape_layer(true);
    l.effects.items.push_back(doc::ColorOverlay{});
    const GpuPlan p = plan_of({l});
    const auto contents = of_kind(p, PassKind::Content);
    ASSERT_EQ(contents.size(), 2u);
    ASSERT_TRUE(contents[0]->texture && contents[1]->texture);
    EXPECT_EQ(contents[0]->texture->page_kind, kPageContent);
    EXPECT_EQ(contents[1]->texture->page_kind, kPageStroke);
    EXPECT_EQ(p.fx_layers[0].paint_bounds, (geom::Rect{10, 10, 60, 60}));
    std::vector<std::int32_t> inits;
    for (const auto* s : of_kind(p, PassKind::FxInit)) inits.push_back(s->op_kind);
    EXPECT_EQ(inits, (std::vector<std::int32_t>{5, 4, 3}));
    EXPECT_EQ(of_kind(p, PassKind::FxInit)[1]->c.has_value(), true);  // the shape's own stroke over the interior
}

TEST(FxChain, OutlineShapeSeedsItsOutsideStrokes) {
    Layer l = shape_layer(false);
    l.effects.items.push_back(stroke(doc::StrokePosition::Outside, 3));
    const GpuPlan p = plan_of({l});
    const auto inits = of_kind(p, PassKind::FxInit);
    ASSERT_EQ(inits.size(), 4u);
    EXPECT_EQ(inits[0]->op_kind, 7);
    EXPECT_EQ(inits[0]->effect_map, (EffectMapRef{0, -1, 0}));
    EXPECT_EQ(inits[1]->op_kind, 5);  // relative to the shape's alpha in outline mode
    EXPECT_EQ(inits[3]->op_kind, 6);  // the coverage seed
    const auto strokes = of_kind(p, PassKind::FxStroke);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0]->flags, F_STROKE_OUT | F_OUTLINE | F_FIRST);
    EXPECT_TRUE(strokes[0]->c);
}

TEST(FxChain, ShapeWithClippedLayersCoversTheFillOnly) {
    Layer l = shape_layer(true);
    Layer clip = pixels({0, 0, 400, 400}, "clip");
    clip.clipped = true;
    const GpuPlan p = plan_of({l, clip});
    const auto contents = of_kind(p, PassKind::Content);
    ASSERT_EQ(contents.size(), 3u);
    EXPECT_EQ(contents[0]->texture->page_kind, kPageContent);
    EXPECT_EQ(contents[2]->texture->page_kind, kPageStroke);  // drawn after the clipped layer
    ASSERT_EQ(of_kind(p, PassKind::Atop).size(), 1u);
    EXPECT_EQ(p.steps.back().kind, PassKind::Blend);
}

}  // namespace
}  // namespace lf::gpu
