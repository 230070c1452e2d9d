// Destructive adjustments on the command target: pixels through the
// selection, the layer mask with its default value, extra channels and the
// quick mask, the lock check of pixel edits, labels and undo.

#include <gtest/gtest.h>

#include "commands/adjust/adjustment_commands.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

constexpr std::array<float, 4> kRed{1, 0, 0, 1};

// An 8 x 8 RGB document whose one layer "Paint" is opaque red everywhere.
doc::LayerId open_red(Engine& e) {
    raster::Surface s(color::kRgba8);
    s.fill_rect({0, 0, 8, 8}, std::span<const float>(kRed.data(), 4));
    doc::Document d = doc::Document::new_empty("Doc", 8, 8, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(doc::Layer::create("Paint", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    return e.active()->doc().layers[0].id;
}

std::array<float, 4> pixel(const Engine& e, doc::LayerId id, int x, int y) {
    std::array<float, 4> p{};
    e.active()->doc().layer(id)->content_as<doc::RasterContent>()->surface.pixel_f32(x, y, p);
    return p;
}

void edit_document(Engine& e, const std::function<void(doc::Document&)>& fn) {
    doc::Document d = e.active()->doc();
    fn(d);
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
}

// A selection of the left half (columns 0..3) with column 3 half selected.
raster::Surface left_half_selection() {
    raster::Surface sel(color::kGray8);
    const float full = 1, half = 128.0f / 255.0f;
    sel.fill_rect({0, 0, 3, 8}, std::span<const float>(&full, 1));
    sel.fill_rect({3, 0, 4, 8}, std::span<const float>(&half, 1));
    return sel;
}

TEST(AdjustmentCommand, InvertChangesOnlyTheSelectedPixelsInProportion) {
    Engine e;
    const doc::LayerId id = open_red(e);
    edit_document(e, [](doc::Document& d) { d.selection = left_half_selection(); });
    run_and_undo(e, "image.adjustments.invert", Json::object(), "Invert");
    run(e, "image.adjustments.invert", {{"layer", 12345}});  // `layer` is not read
    EXPECT_EQ(pixel(e, id, 0, 0), (std::array<float, 4>{0, 1, 1, 1}));
    EXPECT_EQ(pixel(e, id, 7, 7), kRed);
    const auto soft = pixel(e, id, 3, 0);
    EXPECT_EQ(soft[0], 127.0f / 255.0f);
    EXPECT_EQ(soft[1], 128.0f / 255.0f);
}

TEST(AdjustmentCommand, MaskTargetInvertsTheDefaultValueToo) {
    Engine e;
    const doc::LayerId id = open_red(e);
    edit_document(e, [&](doc::Document& d) { d.edit_layer(id, [](doc::Layer& l) { l.mask = doc::LayerMask::reveal_all(); }); });
    run_and_undo(e, "image.adjustments.invert", {{"target", "mask"}}, "Invert");
    run(e, "image.adjustments.invert", {{"target", "mask"}});
    const raster::Surface& mask = e.active()->doc().layer(id)->mask->surface;
    EXPECT_TRUE(mask.tiles.empty());
    EXPECT_EQ(mask.default_pixel_f32(), std::vector<float>{0});
    EXPECT_EQ(pixel(e, id, 0, 0), kRed);

    // Desaturate never reads `target`: it changes the pixels, not the mask.
    run_and_undo(e, "image.adjustments.desaturate", {{"target", "mask"}}, "Desaturate");
    run(e, "image.adjustments.desaturate", {{"target", "mask"}});
    EXPECT_EQ(e.active()->doc().layer(id)->mask->surface.default_pixel_f32(), std::vector<float>{0});
    const auto grey = pixel(e, id, 0, 0);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    EXPECT_EQ(e.active()->history.current_label, "Desaturate");

    // With a selection only the selected part of the mask changes.
    edit_document(e, [](doc::Document& d) { d.selection = left_half_selection(); });
    run(e, "image.adjustments.invert", {{"target", "mask"}});
    const raster::Surface& m2 = e.active()->doc().layer(id)->mask->surface;
    std::array<float, 1> v{};
    m2.pixel_f32(0, 0, v);
    EXPECT_EQ(v[0], 1.0f);
    m2.pixel_f32(7, 0, v);
    EXPECT_EQ(v[0], 0.0f);
}

TEST(AdjustmentCommand, ChannelAndQuickMaskTargets) {
    Engine e;
    const doc::LayerId id = open_red(e);
    edit_document(e, [](doc::Document& d) {
        doc::Channel alpha;
        alpha.name = "Alpha 1";
        const float v = 0.25f;
        alpha.surface.fill_rect({0, 0, 2, 2}, std::span<const float>(&v, 1));
        d.channels.push_back(std::move(alpha));
    });
    run_and_undo(e, "image.adjustments.invert", {{"target", {{"channel", 0}}}}, "Invert");
    run(e, "image.adjustments.invert", {{"target", {{"channel", 0}}}});
    std::array<float, 1> v{};
    e.active()->doc().channels[0].surface.pixel_f32(0, 0, v);
    EXPECT_EQ(v[0], 191.0f / 255.0f);
    EXPECT_EQ(pixel(e, id, 0, 0), kRed);
    EXPECT_EQ(error_of(e, "image.adjustments.invert", {{"target", "quickMask"}}), "not in Quick Mask mode");
    EXPECT_EQ(error_of(e, "image.adjustments.invert", {{"target", {{"channel", 4}}}}), "no alpha channel 4 (document has 1)");
}

TEST(AdjustmentCommand, PixelEditsHonourPixelAndAllLocks) {
    Engine e;
    const doc::LayerId id = open_red(e);
    const doc::Adjustment invert = doc::Invert{};
    struct Case {
        doc::Locks locks;
        bool on_group;
        bool refused;
    };
    const Case cases[] = {
        {{.pixels = true}, false, true},
        {{.all = true}, true, true},
        {{.transparency = true, .position = true}, false, false},
    };
    for (const Case& c : cases) {
        Engine eng;
        const doc::LayerId layer = open_red(eng);
        edit_document(eng, [&](doc::Document& d) {
            if (!c.on_group) {
                d.edit_layer(layer, [&](doc::Layer& l) { l.locks = c.locks; });
                return;
            }
            doc::Layer inner = d.remove_layer(layer).value();
            doc::Layer group = doc::Layer::create_group("Group");
            group.locks = c.locks;
            group.edit_children([&](doc::LayerList& children) { children.push_back(std::move(inner)); });
            d.layers.push_back(std::move(group));
        });
        const std::string before = testing::snapshot(eng);
        auto r = apply_adjustment_command(eng, "Invert", invert, Json::object());
        if (c.refused) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), "Could not complete your request because the layer \"Paint\" is locked");
            EXPECT_EQ(testing::snapshot(eng), before);
        } else {
            EXPECT_TRUE(r);
        }
    }
    // The mask of a locked layer may still be adjusted.
    edit_document(e, [&](doc::Document& d) {
        d.edit_layer(id, [](doc::Layer& l) {
            l.locks.all = true;
            l.mask = doc::LayerMask::reveal_all();
        });
    });
    EXPECT_TRUE(apply_adjustment_command(e, "Invert", invert, {{"target", "mask"}}));
}

TEST(AdjustmentCommand, KindsLabelsErrorsAndCoalescing) {
    Engine e;
    open_red(e);
    run(e, "image.adjustments.levels");
    EXPECT_EQ(e.active()->history.current_label, "Levels");
    EXPECT_EQ(error_of(e, "image.adjustments.threshold", {{"level", "high"}}),
              "invalid parameters for `adjustment `threshold``: `level` must be a number");
    ASSERT_TRUE(run_image_adjustment(e, Json::object()));  // no __kind: Invert
    EXPECT_EQ(e.active()->history.current_label, "Invert");

    const auto steps = e.active()->history.undo_states.size();
    run(e, "image.adjustments.posterize", {{"coalesce", "drag"}, {"levels", 3}});
    run(e, "image.adjustments.posterize", {{"coalesce", "drag"}, {"levels", 4}});
    EXPECT_EQ(e.active()->history.undo_states.size(), steps + 1);

    // A layer that holds no pixels.
    edit_document(e, [](doc::Document& d) {
        d.layers.push_back(doc::Layer::create("Words", doc::TextContent{}));
    });
    e.active()->active_layer = e.active()->doc().layers.back().id;
    EXPECT_EQ(error_of(e, "image.adjustments.invert"),
              "command `image.adjustments.invert` is not available right now: active layer is a Type layer, not a pixel layer");
    EXPECT_EQ(apply_adjustment_command(e, "Invert", doc::Invert{}, nullptr).error().message(), "not a pixel layer");
    EXPECT_EQ(apply_adjustment_command(e, "Invert", doc::Invert{}, {{"target", "mask"}}).error().message(), "layer has no mask");
}

}  // namespace
}  // namespace lf::commands
