// End to end through the command road, as automation drives it: a new
// document, new layers, colour fills, layer masks from selections, an
// adjustment layer, Merge Visible and Flatten Image; the final composite is
// compared with an image worked out by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::run;
using testing::top_names;

using Names = std::vector<std::string>;

TEST(EndToEnd, NewLayersFillsMasksAdjustmentMergeVisibleAndFlatten) {
    Engine e;
    run(e, "file.new", {{"width", 8}, {"height", 4}, {"background", "white"}, {"name", "E2E"}});

    // Red over the left half.
    run(e, "select.rect", {{"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}, {"antiAlias", false}});
    run(e, "layer.newFillLayer.solidColor", {{"color", "#ff0000"}});
    run(e, "layer.layerMask.revealSelection");
    // Blue at half opacity over the top middle.
    run(e, "select.rect", {{"x", 2}, {"y", 0}, {"width", 4}, {"height", 2}, {"antiAlias", false}});
    run(e, "layer.newFillLayer.solidColor", {{"color", "#0000ff"}});
    run(e, "layer.setProps", {{"opacity", 0.5}});
    run(e, "layer.layerMask.revealSelection");
    // A new pixel layer, painted black by a solid fill merged into it, then hidden.
    run(e, "layer.new.layer");
    run(e, "layer.newFillLayer.solidColor", {{"color", "#000000"}});
    run(e, "layer.mergeDown");
    run(e, "layer.setProps", {{"visible", false}});
    // Invert over the bottom row.
    run(e, "select.rect", {{"x", 0}, {"y", 3}, {"width", 8}, {"height", 1}, {"antiAlias", false}});
    run(e, "layer.newAdjustmentLayer.invert");
    run(e, "layer.layerMask.revealSelection");
    run(e, "select.deselect");
    EXPECT_EQ(top_names(e), Names({"Background", "Color Fill 1", "Color Fill 2", "Layer 1", "Invert 1"}));

    // The hand-computed image, row by row: white; red on x < 4; blue at 50 %
    // on x 2..5 of rows 0 and 1 (over red: 0.5, 0, 0.5; over white: 0.5, 0.5,
    // 1); the bottom row inverted (red: 0, 1, 1; white: 0, 0, 0).
    using Px = std::array<float, 3>;
    const Px W{1, 1, 1}, R{1, 0, 0}, RB{0.5f, 0, 0.5f}, WB{0.5f, 0.5f, 1}, IR{0, 1, 1}, IW{0, 0, 0};
    const Px expected[4][8] = {
        {R, R, RB, RB, WB, WB, W, W},
        {R, R, RB, RB, WB, WB, W, W},
        {R, R, R, R, W, W, W, W},
        {IR, IR, IR, IR, IW, IW, IW, IW},
    };
    const auto check_canvas = [&](const std::string& stage, float tolerance) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                const Json px = run(e, "document.pixel", {{"x", x}, {"y", y}});
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(px[c].get<double>(), expected[y][x][static_cast<std::size_t>(c)], tolerance)
                        << stage << " (" << x << ", " << y << ") channel " << c;
                }
                EXPECT_EQ(px[3].get<double>(), 1.0) << stage << " (" << x << ", " << y << ")";
            }
        }
    };
    // An 8-bit document composites in 8-bit levels: half values are 128 / 255.
    check_canvas("layers", 0.51f / 255);

    run(e, "layer.mergeVisible");
    EXPECT_EQ(top_names(e), Names({"Background", "Layer 1"}));
    EXPECT_NE(e.active()->doc().background_layer(), nullptr);
    EXPECT_FALSE(e.active()->doc().layers[1].visible);
    check_canvas("merged", 0.51f / 255);

    run(e, "layer.flattenImage");
    EXPECT_EQ(top_names(e), Names({"Background"}));
    check_canvas("flattened", 0.51f / 255);
    EXPECT_EQ(testing::history_of(e),
              Names({"Open", "Rectangular Marquee", "New Color Fill Layer", "Add Layer Mask", "Rectangular Marquee",
                     "New Color Fill Layer", "Layer Properties", "Add Layer Mask", "New Layer", "New Color Fill Layer",
                     "Merge Down", "Layer Visibility", "Rectangular Marquee", "New Invert Layer", "Add Layer Mask",
                     "Deselect", "Merge Visible", "Flatten Image"}));

    // Undo all the way back to the new document.
    while (e.active()->history.can_undo()) run(e, "edit.undo");
    EXPECT_EQ(top_names(e), Names({"Background"}));
    EXPECT_EQ(run(e, "document.pixel", {{"x", 0}, {"y", 0}}), Json({1.0, 1.0, 1.0, 1.0}));
}

}  // namespace
}  // namespace lf::commands
