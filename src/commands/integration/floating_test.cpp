// Floating selection pixels: lifting, dropping, select.float offsets and the
// way execute treats a floating piece.

#include <gtest/gtest.h>

#include "engine/commit.h"
#include "engine/engine_test_util.h"
#include "engine/floating.h"
#include "commands/engine_names.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;

raster::Surface selection_with(std::initializer_list<std::pair<geom::Rect, float>> parts) {
    raster::Surface s(color::kGray8);
    for (const auto& [r, v] : parts) s.fill_rect(r, std::array<float, 1>{v});
    return s;
}

std::vector<float> pixel(const raster::Surface& s, std::int32_t x, std::int32_t y) {
    std::vector<float> v(s.channel_count());
    s.pixel_f32(x, y, v);
    return v;
}

TEST(FloatingPixels, PartialCoverageSplitsAlphaAndDropsBack) {
    raster::Surface rgb(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::F32, false});
    rgb.fill_rect({0, 0, 4, 4}, std::array<float, 3>{0.25f, 0.5f, 0.75f});
    doc::Document d = testing::document_with({doc::Layer::create("P", doc::RasterContent{rgb})});
    d.selection = selection_with({{{0, 0, 4, 4}, 0.25f}});
    const doc::LayerId id = d.layers[0].id;
    auto lifted = lift_floating_pixels(d, id);
    ASSERT_TRUE(lifted);
    const auto& [remaining, floating] = *lifted;
    EXPECT_TRUE(remaining.format.alpha);
    const float s = 64 / 255.0f;  // the 8-bit selection's 0.25
    EXPECT_FLOAT_EQ(pixel(remaining, 1, 1)[3], 1 - s);
    EXPECT_FLOAT_EQ(pixel(floating, 1, 1)[3], s);
    EXPECT_FLOAT_EQ(pixel(floating, 1, 1)[0], 0.25f);
    const FloatingPiece piece{id, remaining, floating};
    auto dropped = drop_floating_pixels(piece, d, 0, 0);
    ASSERT_TRUE(dropped);
    const auto& out = dropped->layers[0].content_as<doc::RasterContent>()->surface;
    EXPECT_TRUE(out.format.alpha);
    const auto p = pixel(out, 1, 1);
    EXPECT_NEAR(p[3], (1 - s) * (1 - s) + s, 1e-6);
    EXPECT_NEAR(p[0], 0.25f, 1e-6);
    EXPECT_NEAR(p[2], 0.75f, 1e-6);
}

TEST(FloatingPixels, FailuresAndAnEmptyOverlap) {
    doc::Document d = testing::document_with({testing::pixel_layer("P", 1, 1)});
    const doc::LayerId id = d.layers[0].id;
    EXPECT_EQ(lift_floating_pixels(d, id).error().message(), "no selection");
    d.selection = selection_with({{{30, 30, 32, 32}, 1.0f}});
    EXPECT_EQ(lift_floating_pixels(d, 987654321).error().message(), "no such layer LayerId(987654321)");
    d.layers.push_back(doc::Layer::create_group("G"));
    EXPECT_EQ(lift_floating_pixels(d, d.layers[1].id).error().message(), "the layer has no pixels to move");
    auto lifted = lift_floating_pixels(d, id);
    ASSERT_TRUE(lifted);
    EXPECT_TRUE(lifted->second.tiles.empty());
    auto dropped = drop_floating_pixels(FloatingPiece{id, lifted->first, lifted->second}, d, 5, 5);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->layers[0].content_as<doc::RasterContent>()->surface ==
                d.layers[0].content_as<doc::RasterContent>()->surface);
}

TEST(OffsetSurface, MovesPixelsByAnyOffset) {
    raster::Surface s(color::kRgba8);
    s.set_pixel_f32(255, 3, std::array<float, 4>{1, 0, 0, 1});
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-300, 7}, std::pair{256, -512}}) {
        const raster::Surface moved = offset_surface(s, dx, dy);
        EXPECT_EQ(moved.content_bounds(), geom::Rect(255 + dx, 3 + dy, 256 + dx, 4 + dy)) << dx << "," << dy;
    }
}

struct FloatCommands : ::testing::Test {
    Engine e;
    doc::LayerId layer = 0;
    void SetUp() override {
        doc::Document d = testing::document_with({testing::pixel_layer("P", 2, 2, {0, 0, 1, 1})});
        d.selection = selection_with({{{0, 0, 8, 8}, 1.0f}});
        layer = d.layers[0].id;
        e.add_document(std::move(d), std::nullopt);
    }
};

TEST_F(FloatCommands, OffsetsRoundClampAndSaturate) {
    EXPECT_EQ(run(e, "select.float", {{"dx", 2.6}}), Json({{"layer", layer}, {"offset", {3, 0}}}));
    EXPECT_EQ(run(e, "select.float", {{"dx", 1e12}, {"dy", "x"}})["offset"], Json({10000003, 0}));
    EXPECT_EQ(e.active()->revision, 1u);  // no change of the document yet
    EXPECT_EQ(e.active()->history.undo_states.size(), 0u);
}

TEST_F(FloatCommands, ViewCommandsKeepThePieceEditsCommitItUndoReturnsIt) {
    run(e, "select.float", {{"dx", 3}});
    e.execute("view.layerMask", nullptr);  // refused, but view commands never touch the piece
    ASSERT_TRUE(e.active()->floating_is_current());
    // edit.undo drops the piece: nothing moves, no step.
    EXPECT_EQ(run(e, "edit.undo"), Json({{"floating", "returned"}}));
    EXPECT_FALSE(e.active()->floating);
    EXPECT_EQ(e.active()->history.undo_states.size(), 0u);
    // Any other editing command commits it first, as its own step.
    run(e, "select.float", {{"dx", 3}});
    EXPECT_EQ(run(e, "select.drop"), Json({{"dropped", true}, {"offset", {3, 0}}}));
    EXPECT_EQ(e.active()->history.state_labels(), (std::vector<std::string>{"Open", "Move Selected Pixels"}));
    const auto& surface = e.active()->doc().layers[0].content_as<doc::RasterContent>()->surface;
    EXPECT_EQ(pixel(surface, 5, 2), std::vector<float>({0, 0, 1, 1}));
    EXPECT_EQ(pixel(surface, 2, 2)[3], 0.0f);
    EXPECT_EQ(e.active()->doc().selection->content_bounds(), geom::Rect(3, 0, 11, 8));
    EXPECT_EQ(run(e, "select.drop"), Json({{"dropped", false}}));
}

TEST_F(FloatCommands, AStalePieceIsNeverDropped) {
    run(e, "select.float", {{"dx", 3}});
    DocState& s = *e.active();
    commit_document_edit(e, s, s.doc(), s.active_layer, "Other Edit");
    EXPECT_FALSE(s.floating_is_current());
    // The next float lifts afresh at (0, 0) plus its own offset.
    EXPECT_EQ(run(e, "select.float", {{"dy", 1}})["offset"], Json({0, 1}));
}

TEST_F(FloatCommands, PreconditionTexts) {
    DocState& s = *e.active();
    doc::Document copy = s.doc();
    copy.edit_layer(layer, [](doc::Layer& l) { l.locks.position = true; });
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Lock");
    EXPECT_EQ(error_of(e, "select.float"), "command `select.float` is not available right now: layer \"P\" is locked");
    copy = s.doc();
    copy.selection.reset();
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Deselect");
    EXPECT_EQ(error_of(e, "select.float"), "command `select.float` is not available right now: there is no selection");
    Engine empty;
    EXPECT_EQ(error_of(empty, "select.float"), "command `select.float` is not available right now: no document");
}

}  // namespace
}  // namespace lf::commands
