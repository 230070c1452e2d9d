// Magic Wand, Grow and Similar through the engine, against masks made by hand.

#include <gtest/gtest.h>

#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "ops/select/selection_mask.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;
namespace sel = ops::select;

// 12 x 8: left half dark (0.2), right half light (0.8), and a light 2 x 2
// island at (2, 2) inside the dark half.
Engine& open_halves(Engine& e) {
    doc::Document d = doc::Document::new_empty("Wand", 12, 8, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface s(color::kRgba8);
    const std::array<float, 4> dark{0.2f, 0.2f, 0.2f, 1}, light{0.8f, 0.8f, 0.8f, 1};
    s.fill_rect({0, 0, 6, 8}, dark);
    s.fill_rect({6, 0, 12, 8}, light);
    s.fill_rect({2, 2, 4, 4}, light);
    d.layers.push_back(doc::Layer::create("Paint", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    return e;
}

// The selection as rows of '#' (255), '.' (0) and '+' (anything between).
std::vector<std::string> rows(const Engine& e) {
    const auto& s = e.active()->doc().selection;
    const std::vector<float> c = sel::selection_coverage_in_rect(s, {0, 0, 12, 8});
    std::vector<std::string> out(8, std::string(12, '.'));
    for (std::size_t i = 0; i < c.size(); ++i) {
        const int b = sel::to_byte(c[i]);
        out[i / 12][i % 12] = b == 255 ? '#' : b == 0 ? '.' : '+';
    }
    return out;
}

TEST(MagicWandCommand, ModesAgainstHandMasks) {
    const std::vector<std::string> dark = {"######......", "######......", "##..##......", "##..##......",
                                           "######......", "######......", "######......", "######......"};
    Engine e;
    open_halves(e);
    EXPECT_EQ(run_and_undo(e, "select.magicWand", {{"x", 0}, {"y", 0}, {"antiAlias", false}}, "Magic Wand"),
              (Json{{"selected", true}}));
    run(e, "select.magicWand", {{"x", 0.9}, {"y", 7.9}, {"antiAlias", false}});
    EXPECT_EQ(rows(e), dark);
    // Not contiguous: the island joins the light half.
    run(e, "select.magicWand", {{"x", 10.9}, {"y", 0}, {"antiAlias", false}, {"contiguous", false}});
    EXPECT_EQ(rows(e), (std::vector<std::string>{"......######", "......######", "..##..######", "..##..######",
                                                 "......######", "......######", "......######", "......######"}));
    // Add the dark part: everything; subtract the island; intersect with the light half.
    run(e, "select.magicWand", {{"x", 0}, {"y", 0}, {"antiAlias", false}, {"mode", "add"}});
    EXPECT_EQ(rows(e), std::vector<std::string>(8, "############"));
    run(e, "select.magicWand", {{"x", 2}, {"y", 2}, {"antiAlias", false}, {"mode", "subtract"}});
    EXPECT_EQ(rows(e)[2], "##..########");
    run(e, "select.magicWand", {{"x", 8}, {"y", 2}, {"antiAlias", false}, {"mode", "intersect"}});
    EXPECT_EQ(rows(e), (std::vector<std::string>{"......######", "......######", "......######", "......######",
                                                 "......######", "......######", "......######", "......######"}));
    // Anti-aliased: soft values only along the edge.
    run(e, "select.magicWand", {{"x", 2}, {"y", 2}});
    EXPECT_EQ(rows(e)[2], ".++++.......");
    // A seed outside the canvas selects nothing; tolerance 255 takes everything.
    EXPECT_EQ(run(e, "select.magicWand", {{"x", -1}, {"y", 0}}), (Json{{"selected", false}}));
    run(e, "select.magicWand", {{"x", 0}, {"y", 0}, {"tolerance", 255}, {"antiAlias", false}});
    EXPECT_EQ(rows(e), std::vector<std::string>(8, "############"));
}

TEST(MagicWandCommand, HugeCanvasIsRefusedBeforeAllocating) {
    Engine e;
    e.add_document(doc::Document::new_empty("Huge", 300000, 300000, color::ColorMode::Rgb, color::SampleType::U8),
                   std::nullopt);
    const std::string before = testing::snapshot(e);
    const std::size_t steps = e.active()->history.undo_states.size();
    EXPECT_EQ(error_of(e, "select.magicWand", {{"x", 5}, {"y", 5}}),
              "not enough memory for a selection of 300000 × 300000 pixels");
    EXPECT_EQ(testing::snapshot(e), before);
    EXPECT_EQ(e.active()->history.undo_states.size(), steps);
}

TEST(GrowAndSimilarCommands, ExtendTheSelectionByColour) {
    Engine e;
    open_halves(e);
    EXPECT_EQ(error_of(e, "select.grow"), "command `select.grow` is not available right now: no selection");
    run(e, "select.rect", {{"x", 8}, {"y", 0}, {"width", 1}, {"height", 1}});
    run_and_undo(e, "select.grow", Json::object(), "Grow");
    run(e, "select.grow");
    EXPECT_EQ(rows(e)[2], "......######");
    run(e, "select.rect", {{"x", 8}, {"y", 0}, {"width", 1}, {"height", 1}});
    run_and_undo(e, "select.similar", Json::object(), "Similar");
    run(e, "select.similar", {{"tolerance", "x"}});  // wrong type: the default
    EXPECT_EQ(rows(e)[2], "..##..######");
    // A selection without any pixel at half coverage or more is refused, nothing changes.
    run(e, "select.rect", {{"x", 5}, {"y", 4}, {"width", 1}, {"height", 1}, {"feather", 4}});
    ASSERT_TRUE(e.active()->doc().selection);
    const std::string before = testing::snapshot(e);
    EXPECT_EQ(error_of(e, "select.grow"), "selection is empty");
    EXPECT_EQ(error_of(e, "select.similar"), "selection is empty");
    EXPECT_EQ(testing::snapshot(e), before);
}

}  // namespace
}  // namespace lf::commands
