#include "gpu/effect_maps.h"

#include <gtest/gtest.h>

#include <limits>

#include "compose/fx_kernel.h"
#include "gpu/limits.h"

namespace lf::gpu {
namespace {

EffectMapPlan plan(const doc::Effect& e, bool vector_flag = false) {
    return plan_effect_maps(e, 120, 30, vector_flag, {}, {0, 0});
}

std::vector<PassKind> kinds(const EffectMapPlan& p) {
    std::vector<PassKind> k;
    for (const auto& s : p.passes) k.push_back(s.kind);
    return k;
}

doc::DropShadow shadow(float distance, float spread, float size) {
    doc::DropShadow d;
    d.shadow.distance = distance;
    d.shadow.spread = spread;
    d.shadow.size = size;
    return d;
}

TEST(EffectMaps, Shadows) {
    {
        const auto p = plan(shadow(0, 0, 10));
        EXPECT_EQ(kinds(p), (std::vector<PassKind>{PassKind::MBlur, PassKind::MBlur, PassKind::MFinish}));
        EXPECT_TRUE(p.fields.empty());
        EXPECT_EQ(p.map_count, 1u);
        // The blur is the compositor's own kernel: 4r + 1 weights over radius 2r.
        const auto k = compose::effects::blur_kernel(10);
        EXPECT_EQ(p.passes[0].reach, static_cast<std::int32_t>(k.radius));
        EXPECT_EQ(*p.passes[0].lut, k.weights);
        EXPECT_EQ(p.passes[1].p0[0], 1.0f);
        EXPECT_EQ(p.passes[1].a, MapInput(MapPassRef{0}));
        EXPECT_EQ(p.passes[2].target, MapTarget::Map(0));
    }
    {
        doc::InnerShadow in;
        in.shadow.distance = 0;
        in.shadow.spread = 0;
        const auto p = plan(in);
        ASSERT_FALSE(p.passes.empty());
        EXPECT_EQ(p.passes[0].kind, PassKind::MShift);
        EXPECT_EQ(p.passes[0].p0, (Vec4{0, 0, 1, 1}));
        EXPECT_EQ(p.passes.back().p0[3], 1.0f);  // times the shape
    }
    {
        const auto p = plan(shadow(0, 0.5f, 20));
        ASSERT_EQ(p.fields.size(), 1u);
        EXPECT_EQ(p.fields[0], (FieldRequest{3, 12}));
        EXPECT_EQ(p.passes[0].kind, PassKind::MDilate);
        EXPECT_EQ(p.passes[0].p0[0], 10.0f);
    }
    for (float size : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(kinds(plan(shadow(0, 0, size))), std::vector<PassKind>{PassKind::MFinish});
    EXPECT_EQ(kinds(plan(shadow(0, 1, 10))), (std::vector<PassKind>{PassKind::MDilate, PassKind::MFinish}));  // spread 1: no blur
}

TEST(EffectMaps, GlowsStrokesAndOverlays) {
    doc::OuterGlow g;
    g.glow.technique = doc::GlowTechnique::Precise;
    g.glow.size = 1000;
    EXPECT_EQ(plan(g).fields, (std::vector<FieldRequest>{{3, 514}}));
    doc::Stroke centre;
    centre.stroke.position = doc::StrokePosition::Center;
    centre.stroke.size = 1;
    EXPECT_EQ(plan(centre).fields, (std::vector<FieldRequest>{{3, 3}, {5, 3}}));
    EXPECT_EQ(plan(centre, true).fields[0].kind, 6);
    doc::Stroke inside;
    inside.stroke.position = doc::StrokePosition::Inside;
    const auto pi = plan(inside);
    ASSERT_EQ(pi.passes.size(), 1u);
    EXPECT_EQ(pi.passes[0].target, MapTarget::Map(1));
    EXPECT_EQ(pi.map_count, 2u);
    const auto overlay = plan(doc::ColorOverlay{});
    EXPECT_TRUE(overlay.passes.empty());
    EXPECT_EQ(overlay.hash, 0u);
    EXPECT_EQ(overlay.map_count, 0u);
}

TEST(EffectMaps, Bevels) {
    doc::BevelEmboss e;
    e.bevel.style = doc::BevelStyle::Emboss;
    e.bevel.technique = doc::BevelTechnique::ChiselHard;
    e.bevel.size = 5;
    const auto p = plan(e);
    ASSERT_FALSE(p.passes.empty());
    EXPECT_EQ(p.passes[0].kind, PassKind::MBevelH);
    EXPECT_EQ(p.passes[0].p0[0], 1.0f);
    EXPECT_FLOAT_EQ(p.passes[0].p0[1], 3.5f);
    EXPECT_FLOAT_EQ(p.passes[0].p0[2], 4.501f);
    EXPECT_EQ(p.passes.back().target, MapTarget::Map(1));
    EXPECT_EQ(p.passes.back().reach, 1);
    // A texture naming a missing pattern adds no pass.
    e.bevel.texture = doc::BevelTexture{};
    e.bevel.texture->id = "missing";
    EXPECT_EQ(plan(e).passes.size(), p.passes.size());
}

TEST(EffectMaps, HashesFollowTheContent) {
    doc::DropShadow a = shadow(3, 0, 8), b = a;
    EXPECT_EQ(plan(a).hash, plan(b).hash);
    EXPECT_EQ(plan(a).hash & 1u, 1u);
    b.shadow.contour = doc::CustomContour{"c", {{0, 0}, {0.5f, 0.7f}, {1, 1}}};
    doc::DropShadow c = b;
    std::get<doc::CustomContour>(c.shadow.contour).points[1].output = 0.71f;
    EXPECT_NE(plan(a).hash, plan(b).hash);
    EXPECT_NE(plan(b).hash, plan(c).hash);
}

TEST(EffectMapHelpers, ReachAndBytes) {
    const EffectMapPlan p1{{}, {{1, 5}, {1, 9}, {2, -4}}, 0, 0};
    const auto kinds = max_reach_by_kind(std::span<const EffectMapPlan>(&p1, 1));
    EXPECT_EQ(kinds, (std::map<std::uint8_t, std::int32_t>{{1, 9}, {2, 0}}));
    std::vector<MapPass> passes(2);
    passes[0].a = MapField{1};
    passes[0].reach = 2;
    passes[1].a = MapPassRef{0};
    passes[1].reach = 1;
    EXPECT_EQ(chain_reach(passes, kinds), (std::vector<std::int32_t>{14, 15}));
    passes[0].b = MapPassRef{1};  // a later pass counts 0
    passes[1].b = MapPassRef{1};  // and so does the pass itself
    EXPECT_EQ(chain_reach(passes, kinds), (std::vector<std::int32_t>{14, 15}));
    const std::vector<MapTextureSize> textures{{100, 100, MapTextureFormat::R32Float},
                                               {100, 100, MapTextureFormat::R32Float},
                                               {100, 100, MapTextureFormat::R16Float}};
    EXPECT_EQ(effect_maps_bytes(textures, 10000), 140000u);
}

TEST(PlanLimits, EffectsAgainstTheCompositor) {
    const auto layer_doc = [](doc::Effect e, geom::Rect pixels) {
        doc::Document d = doc::Document::new_empty("d", 6000, 200, color::ColorMode::Rgb, color::SampleType::U8);
        raster::Surface s(color::kRgba8);
        const float v[4] = {1, 1, 1, 1};
        s.fill_rect(pixels, v);
        doc::Layer l = doc::Layer::create("L", doc::RasterContent{std::move(s)});
        l.effects.items.push_back(std::move(e));
        d.layers.push_back(std::move(l));
        return d;
    };
    const CompositorLimits limits{true, 4096, 8192, 2048};
    {
        const doc::Document d = layer_doc(shadow(0, 0, 10), {0, 0, 5000, 100});
        EXPECT_TRUE(gpu_compose_check(limits, d).has_value());
        EXPECT_EQ(gpu_compose_check({false, 4096, 8192, 2048}, d).error().text,
                  "layer effects need float effect-map render targets, which this GPU lacks");
    }
    {
        // Region 5000 wide: built per page, so the reach must stay within (8192 - 2048) / 2.
        const doc::Document d = layer_doc(shadow(0, 0, 1600), {0, 0, 5000, 100});
        EXPECT_GT(effect_reach(d, d.layers[0]), 3072);
        EXPECT_EQ(gpu_compose_check(limits, d).error().text, "effects of `L` reach too far to build per page");
    }
    {
        doc::DropShadow noisy = shadow(0, 0, 10);
        noisy.shadow.noise = 0.1f;
        EXPECT_EQ(gpu_compose_check(limits, layer_doc(noisy, {0, 0, 100, 100})).error().text,
                  "effect noise on `L` uses the CPU path");
    }
    {
        const doc::Document d = layer_doc(shadow(0, 0, 2048), {0, 0, 100, 100});
        EXPECT_EQ(gpu_compose_check(limits, d).error().text, "effect blur on `L` too wide for the GPU path");
        EXPECT_TRUE(gpu_compose_check(limits, layer_doc(shadow(0, 0, 2046), {0, 0, 100, 100})).has_value());
    }
}

}  // namespace
}  // namespace lf::gpu
