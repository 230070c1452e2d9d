// The selection commands and Clear: marquee shapes and modes, feathering,
// inverse, reselect from the history, clearing through the selection, errors,
// labels and undo.

#include <gtest/gtest.h>

#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "commands/select/selection_commands.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

// A 40 x 30 RGB document with one transparent-background layer "Paint",
// opaque green everywhere.
Engine& open_plain(Engine& e) {
    doc::Document d = doc::Document::new_empty("Sel", 40, 30, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface s(color::kRgba8);
    const std::array<float, 4> green{0, 1, 0, 1};
    s.fill_rect({0, 0, 40, 30}, std::span<const float>(green.data(), 4));
    d.layers.push_back(doc::Layer::create("Paint", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    return e;
}

const std::optional<raster::Surface>& selection(const Engine& e) { return e.active()->doc().selection; }

float sel_at(const Engine& e, int x, int y) {
    std::array<float, 1> v{0};
    if (selection(e)) selection(e)->pixel_f32(x, y, v);
    return v[0];
}

// The marquee parameters; keys of `extra` win.
Json rect(int x, int y, int w, int h, Json extra = Json::object()) {
    Json p{{"x", x}, {"y", y}, {"width", w}, {"height", h}};
    p.update(extra);
    return p;
}

TEST(SelectionCommands, AllInverseDeselectAndTheirSteps) {
    Engine e;
    open_plain(e);
    EXPECT_EQ(error_of(e, "select.deselect"), "command `select.deselect` is not available right now: no selection");
    run_and_undo(e, "select.all", Json::object(), "Select All");
    run(e, "select.all");
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{0, 0, 40, 30}));
    run_and_undo(e, "select.inverse", Json::object(), "Inverse");
    run(e, "select.inverse");
    ASSERT_TRUE(selection(e));  // selects nothing, but is there
    EXPECT_TRUE(selection(e)->tiles.empty());
    EXPECT_EQ(e.active()->dirty_region, geom::Rect{});
    run_and_undo(e, "select.deselect", Json::object(), "Deselect");
    run(e, "select.deselect");
    EXPECT_FALSE(selection(e));
    EXPECT_EQ(e.active()->history.state_labels(), (std::vector<std::string>{"Open", "Select All", "Inverse", "Deselect"}));
}

TEST(SelectionCommands, MarqueeClippingEllipsesAndAntiAliasing) {
    Engine e;
    open_plain(e);
    run_and_undo(e, "select.rect", rect(-5, -5, 10, 10), "Rectangular Marquee");
    run(e, "select.rect", rect(-5, -5, 10, 10));
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{0, 0, 5, 5}));
    run(e, "select.rect", rect(3, 3, 0, 5));
    EXPECT_FALSE(selection(e));
    run(e, "select.rect", rect(3, 3, -4, 5));
    EXPECT_FALSE(selection(e));

    // An ellipse cut by the left edge keeps the curve of the whole ellipse.
    run(e, "select.rect", rect(10, 0, 20, 20, {{"ellipse", true}}));
    EXPECT_EQ(e.active()->history.current_label, "Elliptical Marquee");
    std::vector<float> whole;
    for (int x = 10; x < 30; ++x) whole.push_back(sel_at(e, x, 3));
    run(e, "select.rect", rect(-10, 0, 20, 20, {{"ellipse", true}}));
    for (int x = 0; x < 10; ++x) EXPECT_EQ(sel_at(e, x, 3), whole[static_cast<std::size_t>(x + 10)]) << x;
    bool fractional = false;
    for (float v : whole) {
        const float sixteenths = v * 16.0f;
        EXPECT_NEAR(sixteenths, std::round(sixteenths), 0.05f);
        fractional = fractional || (v > 0 && v < 1);
    }
    EXPECT_TRUE(fractional);
    run(e, "select.rect", rect(10, 0, 20, 20, {{"ellipse", true}, {"antiAlias", false}}));
    for (int x = 10; x < 30; ++x) EXPECT_TRUE(sel_at(e, x, 3) == 0 || sel_at(e, x, 3) == 1);
}

TEST(SelectionCommands, ModesWithAndWithoutFeather) {
    struct Case {
        std::string_view mode;
        float feather;
        bool selects;
    };
    // Without a current selection.
    const Case cases[] = {
        {"subtract", 0, true}, {"intersect", 0, true}, {"add", 0, true},    {"sideways", 0, true},
        {"subtract", 5, false}, {"intersect", 5, false}, {"add", 5, true}, {"replace", 5, true},
    };
    for (const Case& c : cases) {
        Engine e;
        open_plain(e);
        run(e, "select.rect", rect(10, 10, 10, 10, {{"mode", c.mode}, {"feather", c.feather}}));
        EXPECT_EQ(selection(e).has_value(), c.selects) << c.mode << " " << c.feather;
    }

    Engine e;
    open_plain(e);
    run(e, "select.rect", rect(0, 0, 20, 20));
    run(e, "select.rect", rect(10, 0, 20, 20, {{"mode", "add"}}));
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{0, 0, 30, 20}));
    run(e, "select.rect", rect(0, 0, 15, 20, {{"mode", "subtract"}}));
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{15, 0, 30, 20}));
    run(e, "select.rect", rect(35, 25, 3, 3, {{"mode", "intersect"}}));
    EXPECT_FALSE(selection(e));

    // A feather of 5000 is a feather of 1000. The selection Gaussian counts
    // the outside of the canvas as unselected, so sigma 500 spreads this
    // rectangle below one level; sigma 20 keeps it.
    run(e, "select.rect", rect(0, 0, 20, 30, {{"feather", 5000}}));
    const std::string huge = testing::optional_surface_text(selection(e));
    run(e, "select.rect", rect(0, 0, 20, 30, {{"feather", 1000}}));
    EXPECT_EQ(testing::optional_surface_text(selection(e)), huge);
    EXPECT_FALSE(selection(e));
    run(e, "select.rect", rect(0, 0, 20, 30, {{"feather", 40}}));
    EXPECT_TRUE(selection(e));
    run(e, "select.rect", rect(10, 10, 10, 10, {{"feather", 4}}));
    EXPECT_GT(sel_at(e, 15, 15), 0.5f);
    EXPECT_GT(sel_at(e, 8, 15), 0.0f);  // the edge is soft outside the rectangle
    EXPECT_LT(sel_at(e, 8, 15), 0.5f);
}

TEST(SelectionCommands, RectangleParameterErrors) {
    Engine e;
    open_plain(e);
    EXPECT_EQ(error_of(e, "select.rect", {{"y", 0}, {"width", 1}, {"height", 1}}),
              "invalid parameters for `select.rect`: missing `x`");
    EXPECT_EQ(error_of(e, "select.rect", rect(0, 0, 1, 1, {{"height", "2"}})),
              "invalid parameters for `select.rect`: missing `height`");
    EXPECT_EQ(error_of(e, "select.rect", rect(0, 0, 1, 1, {{"x", 3e9}})),
              "invalid parameters for `select.rect`: `x` = 3000000000 is outside the 32-bit coordinate range");
}

TEST(SelectionCommands, ReselectTakesTheNewestSelectionOfTheHistory) {
    Engine e;
    open_plain(e);
    EXPECT_EQ(error_of(e, "select.reselect"),
              "command `select.reselect` is not available right now: there is no selection to restore");
    run(e, "select.rect", rect(1, 1, 2, 2));
    run(e, "select.rect", rect(5, 5, 4, 4));
    const std::string wanted = testing::surface_text(*selection(e));
    run(e, "select.deselect");
    run(e, "tools.swapColors");
    run(e, "layer.newFillLayer.solidColor");  // a state without a selection in between
    EXPECT_EQ(run_and_undo(e, "select.reselect", Json::object(), "Reselect"), Json({{"selected", true}}));
    run(e, "select.reselect");
    EXPECT_EQ(testing::surface_text(*selection(e)), wanted);
    EXPECT_EQ(error_of(e, "select.reselect"),
              "command `select.reselect` is not available right now: there is no selection to restore");
    EXPECT_EQ(run_reselect(e, nullptr).error().message(), "there is no selection to restore");
}

TEST(ClearCommand, ErasesOrPaintsTheBackgroundColourThroughTheSelection) {
    Engine e;
    open_plain(e);
    const doc::LayerId paint = e.active()->doc().layers[0].id;
    run_and_undo(e, "edit.clear", Json::object(), "Clear");
    run(e, "select.rect", rect(0, 0, 10, 30, {{"feather", 0}}));
    run(e, "edit.clear");
    const auto& surface = [&]() -> const raster::Surface& {
        return e.active()->doc().layer(paint)->content_as<doc::RasterContent>()->surface;
    };
    EXPECT_EQ(surface().content_bounds(), (geom::Rect{10, 0, 40, 30}));
    run(e, "select.deselect");
    run(e, "edit.clear");
    EXPECT_TRUE(surface().tiles.empty());

    // The Background is painted with the background colour and stays opaque.
    Engine b;
    doc::Document d = testing::document_with({});
    doc::Layer background = doc::Layer::create("Background", doc::RasterContent{raster::Surface::filled(color::kRgba8, {0, 0, 1, 1})});
    background.locks.transparency = background.locks.position = true;
    d.layers.push_back(std::move(background));
    b.add_document(std::move(d), std::nullopt);
    run(b, "tools.setColors", {{"background", "#ff0000"}});
    run(b, "select.rect", rect(0, 0, 2, 2));
    run(b, "edit.clear");
    std::array<float, 4> p{};
    const raster::Surface& bg = b.active()->doc().layers[0].content_as<doc::RasterContent>()->surface;
    bg.pixel_f32(1, 1, p);
    EXPECT_EQ(p, (std::array<float, 4>{1, 0, 0, 1}));
    bg.pixel_f32(5, 5, p);
    EXPECT_EQ(p, (std::array<float, 4>{0, 0, 1, 1}));

    // A pixel-locked layer is refused, like every pixel edit.
    b.active()->document = std::make_shared<const doc::Document>([&] {
        doc::Document c = b.active()->doc();
        c.edit_layer(c.layers[0].id, [](doc::Layer& l) { l.locks.pixels = true; });
        return c;
    }());
    EXPECT_EQ(error_of(b, "edit.clear"), "Could not complete your request because the layer \"Background\" is locked");
}

}  // namespace
}  // namespace lf::commands
