#include "compose/group.h"

#include <gtest/gtest.h>

#include "compose/compose_test_util.h"
#include "compose/frame.h"

namespace lf::compose {
namespace {

using namespace testing;
using color::BlendMode;

const geom::Rect kOne{0, 0, 1, 1};

doc::Layer invert_layer() { return adjustment(doc::Invert{}); }

TEST(Groups, PassThroughAdjustmentReachesBelowIsolatedDoesNot) {
    doc::Document d = document(1, 1);
    d.layers.push_back(solid_layer(kOne, {0.2f, 0.4f, 0.6f, 1}));
    d.layers.push_back(group({invert_layer()}, BlendMode::PassThrough));
    expect_pixel(composite_all(d).pixels[0], {0.8f, 0.6f, 0.4f, 1});
    // Set to Normal the group is isolated: the inverter sees only its siblings.
    d.layers.edit(1, [](doc::Layer& g) { g.blend = BlendMode::Normal; });
    expect_pixel(composite_all(d).pixels[0], {0.2f, 0.4f, 0.6f, 1});
    // At opacity 0.5 a pass-through group shows half its change.
    d.layers.edit(1, [](doc::Layer& g) {
        g.blend = BlendMode::PassThrough;
        g.opacity = 0.5f;
    });
    expect_pixel(composite_all(d).pixels[0], {0.5f, 0.5f, 0.5f, 1});
    // With fill opacity 0.5 it is composited as an isolated group.
    d.layers.edit(1, [](doc::Layer& g) {
        g.opacity = 1.0f;
        g.fill_opacity = 0.5f;
    });
    expect_pixel(composite_all(d).pixels[0], {0.2f, 0.4f, 0.6f, 1});
}

TEST(Groups, PassThroughWithADisabledMaskMatchesNoMask) {
    doc::Document d = document(2, 1);
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {0.2f, 0.4f, 0.6f, 1}));
    d.layers.push_back(group({solid_layer({0, 0, 1, 1}, {1, 0, 0, 0.5f}, BlendMode::Multiply)}, BlendMode::PassThrough));
    const RgbaF32Buffer plain = composite_all(d);
    d.layers.edit(1, [](doc::Layer& g) {
        g.mask = doc::LayerMask::hide_all();
        g.mask->enabled = false;
    });
    const RgbaF32Buffer masked = composite_all(d);
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) expect_pixel(masked.pixels[i], plain.pixels[i], 1e-6f);
    // Enabled, the hiding mask removes the group's change.
    d.layers.edit(1, [](doc::Layer& g) { g.mask->enabled = true; });
    expect_pixel(composite_all(d).pixels[0], {0.2f, 0.4f, 0.6f, 1});
}

TEST(Groups, PassThroughWithAClippedSolidLayer) {
    // Children cover pixel 0 only; the clipped green shows there and nowhere else.
    doc::Document d = document(2, 1);
    d.layers.push_back(solid_layer({0, 0, 2, 1}, {0.2f, 0.4f, 0.6f, 1}));
    d.layers.push_back(group({solid_layer({0, 0, 1, 1}, {1, 0, 0, 1})}, BlendMode::PassThrough));
    doc::Layer green = solid_layer({0, 0, 2, 1}, {0, 1, 0, 1});
    green.clipped = true;
    d.layers.push_back(green);
    const RgbaF32Buffer out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0, 1, 0, 1});
    expect_pixel(at(out, 1, 0), {0.2f, 0.4f, 0.6f, 1});
}

TEST(Groups, ArtboardsClipAndPaintTheirBackground) {
    doc::Document d = document(4, 1);
    doc::Layer board = group({solid_layer({0, 0, 4, 1}, {1, 0, 0, 0.5f})});
    board.content_as<doc::GroupContent>()->artboard = doc::Artboard{{1, 0, 3, 1}, doc::BackgroundWhite{}, ""};
    d.layers.push_back(board);
    RgbaF32Buffer out = composite_all(d);
    expect_pixel(at(out, 0, 0), {0, 0, 0, 0});         // content beyond the board is clipped
    expect_pixel(at(out, 1, 0), {1, 0.5f, 0.5f, 1});   // half red over the white background
    expect_pixel(at(out, 3, 0), {0, 0, 0, 0});
    // A tile that misses the board draws nothing, not even the background.
    const RgbaF32Buffer miss = composite_document(d, {3, 0, 4, 1}, 256);
    expect_pixel(miss.pixels[0], {0, 0, 0, 0});
    // A custom background of alpha 0 paints nothing.
    d.layers.edit(0, [](doc::Layer& l) {
        l.content_as<doc::GroupContent>()->artboard->background = doc::BackgroundCustom{color::Color::rgb(0, 0, 1, 0)};
    });
    expect_pixel(at(composite_all(d), 1, 0), {1, 0, 0, 0.5f});
}

// A knockout layer at the bottom of a chain of nested groups.
doc::Layer nested(std::size_t levels, doc::Layer inner) {
    doc::Layer l = std::move(inner);
    for (std::size_t i = 0; i < levels; ++i) l = group({l});
    return l;
}

TEST(Groups, OneDepthLimitForKnockoutSearchAndHostileTrees) {
    doc::Layer k = solid_layer(kOne, {1, 0, 0, 1});
    k.knockout = doc::Knockout::Shallow;
    EXPECT_TRUE(has_knockout(nested(doc::kMaxGroupDepth, k)));
    EXPECT_FALSE(has_knockout(nested(doc::kMaxGroupDepth + 1, k)));
    // A tree nested deeper than the document model allows composites without
    // exhausting the worker's stack; the over-deep part stays empty.
    doc::Document d = document(1, 1);
    d.layers.push_back(nested(5000, solid_layer(kOne, {1, 0, 0, 1})));
    expect_pixel(composite_all(d).pixels[0], {0, 0, 0, 0});
    doc::Document ok = document(1, 1);
    ok.layers.push_back(nested(doc::kMaxGroupDepth, solid_layer(kOne, {1, 0, 0, 1})));
    expect_pixel(composite_all(ok).pixels[0], {1, 0, 0, 1});
}

}  // namespace
}  // namespace lf::compose
