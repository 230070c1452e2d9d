#include "doc/effects.h"

#include <gtest/gtest.h>

#include "core/describe.h"

namespace lf::doc {
namespace {

TEST(Effects, FactoryValues) {
    const Effects fx;
    EXPECT_TRUE(fx.enabled);
    EXPECT_TRUE(fx.items.empty());
    EXPECT_FALSE(fx.psd_raw);
    EXPECT_FALSE(fx.reference);
    EXPECT_FALSE(fx.any_enabled());

    // Drop and inner shadow differ only in knocks_out.
    auto drop = std::get<DropShadow>(*new_effect("dropShadow")).shadow;
    auto inner = std::get<InnerShadow>(*new_effect("innerShadow")).shadow;
    EXPECT_TRUE(drop.knocks_out);
    EXPECT_FALSE(inner.knocks_out);
    inner.knocks_out = true;
    EXPECT_EQ(drop, inner);
    EXPECT_EQ(drop.common, (FxCommon{true, color::BlendMode::Multiply, 0.75f}));

    // Outer and inner glow are the same record; the source is Edge.
    const auto outer = std::get<OuterGlow>(*new_effect("outerGlow")).glow;
    EXPECT_EQ(outer, std::get<InnerGlow>(*new_effect("innerGlow")).glow);
    EXPECT_EQ(outer.source, GlowSource::Edge);
    EXPECT_EQ(outer.paint, FxPaint{color::Color::rgb(1, 1, 190.0f / 255.0f)});

    const auto bevel = std::get<BevelEmboss>(*new_effect("bevelEmboss")).bevel;
    EXPECT_FALSE(bevel.contour);
    EXPECT_FALSE(bevel.texture);
    EXPECT_EQ(bevel.gloss_contour, Contour{LinearContour{}});

    EXPECT_EQ(std::get<Satin>(*new_effect("satin")).common.opacity, 0.5f);
    EXPECT_EQ(std::get<Stroke>(*new_effect("stroke")).stroke.position, StrokePosition::Outside);
    EXPECT_FALSE(new_effect("DropShadow"));
    EXPECT_FALSE(new_effect(""));
}

TEST(Effects, KindsRoundTripAndEnabledState) {
    for (auto id : {"dropShadow", "innerShadow", "outerGlow", "innerGlow", "stroke", "colorOverlay", "gradientOverlay",
                    "patternOverlay", "satin", "bevelEmboss"}) {
        Effect e = *new_effect(id);
        EXPECT_EQ(effect_kind_id(e), id);
        EXPECT_TRUE(effect_enabled(e)) << id;
        set_effect_enabled(e, false);
        EXPECT_FALSE(effect_enabled(e)) << id;

        Effects fx;
        fx.items = {e, *new_effect(id)};
        EXPECT_TRUE(fx.any_enabled());
        fx.enabled = false;
        EXPECT_FALSE(fx.any_enabled());
    }
}

TEST(Effects, ContourPresets) {
    EXPECT_EQ(contour_preset("LINEAR"), Contour{LinearContour{}});
    EXPECT_EQ(contour_preset("Cone"), (Contour{CustomContour{"Cone", {{0, 0}, {0.5f, 1}, {1, 1}}}}));
    EXPECT_EQ(contour_preset("Domed (Inverted)"),
              (Contour{CustomContour{"Domed (Inverted)", {{0, 1}, {0.25f, 0}, {0.75f, 0}, {1, 1}}}}));
    EXPECT_FALSE(contour_preset("cone"));
    EXPECT_FALSE(contour_preset("Gaussian"));
}

TEST(Effects, DescriptionChangesWithAnyField) {
    Effects fx;
    fx.items = {*new_effect("dropShadow"), *new_effect("dropShadow"), *new_effect("bevelEmboss")};
    const auto base = core::describe(fx);
    EXPECT_EQ(base, core::describe(Effects{fx}));
    for (auto change : std::initializer_list<void (*)(Effects&)>{
             [](Effects& f) { f.enabled = false; },
             [](Effects& f) { f.items.pop_back(); },
             [](Effects& f) { std::swap(f.items[1], f.items[2]); },
             [](Effects& f) { f.psd_raw = SharedBytes{}; },
             [](Effects& f) { f.reference = std::array<double, 2>{0, 0}; },
             [](Effects& f) { std::get<DropShadow>(f.items[1]).shadow.noise = 0.01f; },
             [](Effects& f) { std::get<DropShadow>(f.items[1]).shadow.color.alpha = 0.5f; },
             [](Effects& f) { std::get<DropShadow>(f.items[0]).shadow.contour = *contour_preset("Cone"); },
             [](Effects& f) { std::get<BevelEmboss>(f.items[2]).bevel.texture = BevelTexture{}; },
             [](Effects& f) { std::get<BevelEmboss>(f.items[2]).bevel.shadow.blend = color::BlendMode::Color; },
             [](Effects& f) { std::get<BevelEmboss>(f.items[2]).bevel.altitude = 31; },
         }) {
        Effects g = fx;
        change(g);
        EXPECT_NE(core::describe(g), base);
    }
    // Inner and outer glow with equal records still describe differently.
    EXPECT_NE(core::describe(Effect{OuterGlow{}}), core::describe(Effect{InnerGlow{}}));
}

}  // namespace
}  // namespace lf::doc
