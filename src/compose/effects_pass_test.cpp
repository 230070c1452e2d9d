#include "compose/effects_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compose/fx_maps.h"

namespace lf::compose {
namespace {

using color::BlendMode;
const geom::Rect kR{0, 0, 40, 40};
const geom::Rect kSquare{12, 12, 28, 28};

RgbaF32Buffer filled(const geom::Rect& r, Pixel inside, const geom::Rect& where, Pixel outside = {0, 0, 0, 0}) {
    RgbaF32Buffer b = RgbaF32Buffer::transparent(r);
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
        const auto x = b.column_of(i), y = b.row_of(i);
        b.pixels[i] = (x >= where.x0 && x < where.x1 && y >= where.y0 && y < where.y1) ? inside : outside;
    }
    return b;
}

const Pixel kWhite{1, 1, 1, 1};

doc::Layer layer_with(std::vector<doc::Effect> items) {
    doc::Layer l = doc::Layer::create("fx", doc::RasterContent{});
    l.effects.items = std::move(items);
    return l;
}

// The layer (its pixels `content`) with its effects over `backdrop`.
RgbaF32Buffer run(const doc::Layer& layer, const RgbaF32Buffer& content, RgbaF32Buffer backdrop) {
    effects::Map shape(static_cast<std::size_t>(content.rect.width()), static_cast<std::size_t>(content.rect.height()));
    for (std::size_t i = 0; i < shape.size(); ++i) shape.values[i] = content.pixels[i][3];
    EffectsEntry entry;
    entry.maps = effects::build_maps(layer, shape, content.rect, 120, 30, {},
                                     [](std::string_view, std::string_view) -> const effects::PatternSampler* {
                                         return nullptr;
                                     });
    composite_with_effects(layer, content, backdrop, &entry, content.rect, content.rect, nullptr);
    return backdrop;
}

Pixel at(const RgbaF32Buffer& b, int x, int y) {
    return b.pixels[static_cast<std::size_t>((y - b.rect.y0) * b.rect.width() + (x - b.rect.x0))];
}

void expect_px(const Pixel& got, const Pixel& want, float tol = 1e-5f) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tol) << "channel " << c;
}

doc::ColorOverlay overlay(color::Color c, float opacity = 1) {
    doc::ColorOverlay o;
    o.color = c;
    o.common = {true, BlendMode::Normal, opacity};
    return o;
}

doc::Stroke stroke(doc::StrokePosition pos, float size, color::Color c) {
    doc::Stroke s;
    s.stroke.position = pos;
    s.stroke.size = size;
    s.stroke.paint = c;
    s.stroke.common = {true, BlendMode::Normal, 1};
    return s;
}

TEST(EffectsOutset, ReachOfTheEnabledEffects) {
    doc::DropShadow ds;
    ds.shadow.distance = 10;
    ds.shadow.size = 5.5f;
    doc::OuterGlow huge;
    huge.glow.size = 1000;
    doc::DropShadow off = ds;
    off.shadow.common.enabled = false;
    off.shadow.distance = 300;
    doc::Satin nan_satin;
    nan_satin.distance = std::numeric_limits<float>::quiet_NaN();
    doc::BevelEmboss bevel;
    bevel.bevel.size = 7;
    bevel.bevel.soften = 3;
    struct Case {
        std::vector<doc::Effect> items;
        std::int32_t outset;
    };
    const Case cases[] = {
        {{}, 2},
        {{ds}, 18},
        {{huge}, 514},
        {{off, overlay(color::Color::rgb(1, 0, 0))}, 2},
        {{nan_satin}, 2},
        {{bevel, ds}, 18},
        {{bevel}, 12},
    };
    for (const auto& c : cases) {
        doc::Effects fx;
        fx.items = c.items;
        EXPECT_EQ(effects_outset(fx), c.outset);
    }
}

TEST(EffectsPass, ColourOverlayIgnoresFillOpacityUnlessInteriorBlends) {
    auto layer = layer_with({overlay(color::Color::rgb(1, 0, 0))});
    layer.opacity = 0.5f;
    const auto content = filled(kR, {0, 1, 0, 0.8f}, kSquare);
    for (float fill : {1.0f, 0.0f}) {
        layer.fill_opacity = fill;
        const auto out = run(layer, content, RgbaF32Buffer::transparent(kR));
        expect_px(at(out, 20, 20), {1, 0, 0, 0.8f * 0.5f});
        expect_px(at(out, 2, 2), {0, 0, 0, 0});
    }
    // Blending interior effects as a group: with fill 0 the overlay vanishes too.
    layer.blend_interior = true;
    layer.fill_opacity = 0;
    expect_px(at(run(layer, content, RgbaF32Buffer::transparent(kR)), 20, 20), {0, 0, 0, 0});
}

TEST(EffectsPass, PaintingOrderWithinAndAcrossKinds) {
    const auto content = filled(kR, {0, 0, 0, 1}, kSquare);
    const auto red = color::Color::rgb(1, 0, 0), blue = color::Color::rgb(0, 0, 1);
    // Within a kind the first in the list ends on top.
    expect_px(at(run(layer_with({overlay(red), overlay(blue)}), content, filled(kR, kWhite, kR)), 20, 20),
              {1, 0, 0, 1});
    expect_px(at(run(layer_with({overlay(blue), overlay(red)}), content, filled(kR, kWhite, kR)), 20, 20),
              {0, 0, 1, 1});
    // Across kinds: a colour overlay lies above a gradient overlay, an inner
    // shadow above the colour overlay, whatever the list order.
    doc::GradientOverlay go;
    go.gradient.stops = {doc::ColorStop{0, blue}, doc::ColorStop{1, blue}};
    doc::InnerShadow is;
    is.shadow.common = {true, BlendMode::Normal, 1};
    is.shadow.color = color::Color::rgb(0, 1, 0);
    is.shadow.distance = 0;
    is.shadow.size = 1;
    is.shadow.use_global_light = false;
    const auto out = run(layer_with({go, overlay(red)}), content, filled(kR, kWhite, kR));
    expect_px(at(out, 20, 20), {1, 0, 0, 1});
    // An inner shadow of distance 0 covers nothing inside a solid square.
    const auto out2 = run(layer_with({is, overlay(red)}), content, filled(kR, kWhite, kR));
    expect_px(at(out2, 20, 20), {1, 0, 0, 1});
    is.shadow.distance = 3;
    is.shadow.angle = 0;  // light from the right: the inner shadow lies along the right edge
    const auto out3 = run(layer_with({overlay(red), is}), content, filled(kR, kWhite, kR));
    expect_px(at(out3, 26, 20), {0, 1, 0, 1});
    expect_px(at(out3, 12, 20), {1, 0, 0, 1});
}

TEST(EffectsPass, DropShadowKnockout) {
    doc::DropShadow ds;
    ds.shadow.common = {true, BlendMode::Normal, 1};
    ds.shadow.distance = 4;
    ds.shadow.use_global_light = false;
    ds.shadow.angle = 180;  // cast to the right
    ds.shadow.size = 1;
    const auto content = filled(kR, {0, 1, 0, 1}, kSquare);
    for (bool knocks : {true, false}) {
        ds.shadow.knocks_out = knocks;
        auto layer = layer_with({ds});
        layer.fill_opacity = 0;
        const auto out = run(layer, content, filled(kR, kWhite, kR));
        // Beyond the layer the shadow shows either way.
        expect_px(at(out, 29, 20), {0, 0, 0, 1});
        // Under the (invisible) layer it is knocked out, or not.
        expect_px(at(out, 20, 20), knocks ? kWhite : Pixel{0, 0, 0, 1});
        // With fill 1 the knockout changes nothing: the layer covers the shadow.
        layer.fill_opacity = 1;
        expect_px(at(run(layer, content, filled(kR, kWhite, kR)), 20, 20), {0, 1, 0, 1});
    }
}

TEST(EffectsPass, StrokesInsideOutsideAndCentre) {
    const auto content = filled(kR, {0, 1, 0, 1}, kSquare);
    const auto red = color::Color::rgb(1, 0, 0), blue = color::Color::rgb(0, 0, 1);
    // Centre stroke of 6: 3 pixels inside, 3 outside.
    const auto c = run(layer_with({stroke(doc::StrokePosition::Center, 6, red)}), content, filled(kR, kWhite, kR));
    for (int x : {9, 10, 11, 12, 13, 14}) expect_px(at(c, x, 20), {1, 0, 0, 1});
    expect_px(at(c, 8, 20), kWhite);
    expect_px(at(c, 15, 20), {0, 1, 0, 1});
    // Two outside strokes: the first in the list takes the band where both reach.
    const auto two = run(layer_with({stroke(doc::StrokePosition::Outside, 2, red),
                                     stroke(doc::StrokePosition::Outside, 4, blue)}),
                         content, filled(kR, kWhite, kR));
    expect_px(at(two, 11, 20), {1, 0, 0, 1});
    expect_px(at(two, 10, 20), {1, 0, 0, 1});
    expect_px(at(two, 9, 20), {0, 0, 1, 1});
    expect_px(at(two, 7, 20), kWhite);
    // Around a raster layer an outside stroke covers the inside fully; the
    // layer's own pixels lie over it.
    auto half = filled(kR, {0, 1, 0, 0.5f}, kSquare);
    const auto r = run(layer_with({stroke(doc::StrokePosition::Outside, 2, red)}), half, filled(kR, kWhite, kR));
    expect_px(at(r, 20, 20), {0.5f, 0.5f, 0, 1});
}

TEST(EffectsPass, OpacityMixesWithTheBackdrop) {
    auto layer = layer_with({overlay(color::Color::rgb(1, 0, 0))});
    const auto content = filled(kR, {0, 1, 0, 1}, kSquare);
    auto backdrop = filled(kR, {0.2f, 0.4f, 0.6f, 0.5f}, kR);
    backdrop.pixels[0] = {0.3f, 0.3f, 0.3f, 0};  // fully transparent, with colour
    layer.opacity = 0;
    const auto zero = run(layer, content, backdrop);
    expect_px(at(zero, 20, 20), {0.2f, 0.4f, 0.6f, 0.5f});
    expect_px(zero.pixels[0], {0, 0, 0, 0});
    layer.opacity = 1;
    expect_px(at(run(layer, content, backdrop), 20, 20), {1, 0, 0, 1});
}

TEST(EffectsPass, BevelStylesLightTheirOwnSide) {
    const auto content = filled(kR, {0.5f, 0.5f, 0.5f, 1}, kSquare);
    const auto grey = filled(kR, {0.5f, 0.5f, 0.5f, 1}, kR);
    struct Case {
        doc::BevelStyle style;
        bool inside, outside;
    };
    const Case cases[] = {{doc::BevelStyle::InnerBevel, true, false},
                          {doc::BevelStyle::OuterBevel, false, true},
                          {doc::BevelStyle::Emboss, true, true},
                          {doc::BevelStyle::PillowEmboss, true, true}};
    for (const auto& c : cases) {
        doc::BevelEmboss b;
        b.bevel.style = c.style;
        b.bevel.size = 4;
        b.bevel.use_global_light = false;
        b.bevel.angle = 90;  // light from above: the top edge lit, the bottom shaded
        b.bevel.highlight = {true, BlendMode::Normal, 1};
        b.bevel.shadow = {true, BlendMode::Normal, 1};
        const auto out = run(layer_with({b}), content, grey);
        const auto changed = [&](int x, int y) { return std::abs(at(out, x, y)[0] - 0.5f) > 0.02f; };
        bool in = false, outside = false;
        for (int d = 0; d < 3; ++d) {
            in |= changed(20, 12 + d) || changed(20, 27 - d);
            outside |= changed(20, 11 - d) || changed(20, 28 + d);
        }
        EXPECT_EQ(in, c.inside) << static_cast<int>(c.style);
        EXPECT_EQ(outside, c.outside) << static_cast<int>(c.style);
        expect_px(at(out, 20, 20), {0.5f, 0.5f, 0.5f, 1}, 1e-4f);  // the flat interior is neither lit nor shaded
        if (c.style == doc::BevelStyle::InnerBevel) {
            EXPECT_GT(at(out, 20, 12)[0], 0.5f);  // top edge lit
            EXPECT_LT(at(out, 20, 27)[0], 0.5f);  // bottom edge shaded
            b.bevel.up = false;                   // down: the sides trade places
            const auto down = run(layer_with({b}), content, grey);
            EXPECT_LT(at(down, 20, 12)[0], 0.5f);
            EXPECT_GT(at(down, 20, 27)[0], 0.5f);
        }
    }
}

}  // namespace
}  // namespace lf::compose
