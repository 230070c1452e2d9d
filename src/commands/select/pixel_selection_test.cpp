// Lasso and Select › Modify through the engine: masks against hand-made
// fixtures and against the canvas-wide computation, refusals, steps and undo.

#include <gtest/gtest.h>

#include <cfloat>

#include "commands/document_snapshot_test_util.h"
#include "commands/select/pixel_selection.h"
#include "core/parallel.h"
#include "engine/engine_test_util.h"
#include "ops/select/distance_transform.h"
#include "ops/select/feather_mask.h"
#include "ops/select/lasso_mask.h"
#include "ops/select/selection_mask.h"
#include "ops/select/smooth_mask.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;
namespace sel = ops::select;

constexpr std::int32_t kW = 40, kH = 30;

Engine& open_plain(Engine& e) {
    doc::Document d = doc::Document::new_empty("Sel", kW, kH, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface s(color::kRgba8);
    const std::array<float, 4> grey{0.5f, 0.5f, 0.5f, 1};
    s.fill_rect({0, 0, kW, kH}, std::span<const float>(grey.data(), 4));
    d.layers.push_back(doc::Layer::create("Paint", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    return e;
}

const std::optional<raster::Surface>& selection(const Engine& e) { return e.active()->doc().selection; }

std::vector<std::uint8_t> canvas_bytes(const std::optional<raster::Surface>& s) {
    const std::vector<float> c = sel::selection_coverage_in_rect(s, {0, 0, kW, kH});
    std::vector<std::uint8_t> out(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) out[i] = sel::to_byte(c[i]);
    return out;
}

std::uint8_t byte_at(const Engine& e, int x, int y) { return canvas_bytes(selection(e))[static_cast<std::size_t>(y * kW + x)]; }

Json points(std::initializer_list<std::pair<double, double>> pts, Json extra = Json::object()) {
    Json arr = Json::array();
    for (auto [x, y] : pts) arr.push_back(Json::array({x, y}));
    Json p{{"points", arr}};
    p.update(extra);
    return p;
}

// A soft starting selection: an ellipse marquee with a feathered edge.
void start_selection(Engine& e) {
    run(e, "select.rect", {{"x", 5}, {"y", 4}, {"width", 18}, {"height", 14}, {"ellipse", true}, {"feather", 2}});
}

TEST(LassoCommand, SelectsThePolygonAndAnswers) {
    Engine e;
    open_plain(e);
    const Json r = run_and_undo(e, "select.lasso", points({{10, 10}, {20, 10}, {20, 20}, {10, 20}}), "Lasso");
    EXPECT_EQ(r, (Json{{"selected", true}}));
    run(e, "select.lasso", points({{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{10, 10, 20, 20}));
    EXPECT_EQ(byte_at(e, 10, 10), 255);
    EXPECT_EQ(run(e, "select.lasso", points({{1, 1}, {5, 5}, {9, 9}})), (Json{{"selected", false}}));
    EXPECT_FALSE(selection(e));
    // Malformed points are skipped; fewer than three usable is refused, nothing changes.
    const std::string before = testing::snapshot(e);
    EXPECT_EQ(error_of(e, "select.lasso", Json{{"points", Json::array({Json::array({1, 2}), "x", Json::array({3})})}}),
              "invalid parameters for `select.lasso`: needs at least 3 points");
    EXPECT_EQ(error_of(e, "select.lasso", Json::object()), "invalid parameters for `select.lasso`: needs at least 3 points");
    EXPECT_EQ(testing::snapshot(e), before);
    // Huge coordinates are clamped, not converted out of range.
    EXPECT_EQ(run(e, "select.lasso", points({{-1e300, -1e300}, {1e300, -1e300}, {1e300, 1e300}, {-1e300, 1e300}})),
              (Json{{"selected", true}}));
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{0, 0, kW, kH}));
}

TEST(LassoCommand, EveryModeEqualsTheCanvasWideMerge) {
    const auto tri = {std::pair<double, double>{-3.5, 8.25}, {31.7, 2.1}, {18.2, 27.9}};
    const std::vector<sel::LassoPoint> pts{{-3.5f, 8.25f}, {31.7f, 2.1f}, {18.2f, 27.9f}};
    for (const char* mode : {"replace", "add", "subtract", "intersect"}) {
        for (bool aa : {true, false}) {
            Engine e;
            open_plain(e);
            start_selection(e);
            const std::optional<raster::Surface> old = selection(e);
            const std::vector<float> whole = sel::lasso_mask(pts, {0, 0, kW, kH}, aa);
            const auto want =
                sel::combine_selection_mask(old, whole, {0, 0, kW, kH}, sel::selection_mode_from_word(mode));
            run_and_undo(e, "select.lasso", points(tri, {{"mode", mode}, {"antiAlias", aa}}), "Lasso");
            run(e, "select.lasso", points(tri, {{"mode", mode}, {"antiAlias", aa}}));
            EXPECT_EQ(canvas_bytes(selection(e)), canvas_bytes(want)) << mode << " aa " << aa;
        }
    }
}

TEST(LassoCommand, FeatherEqualsTheCanvasWideFeather) {
    Engine e;
    open_plain(e);
    const std::vector<sel::LassoPoint> pts{{12, 6}, {30, 9}, {22, 24}};
    const std::vector<float> whole = sel::feather_mask(sel::lasso_mask(pts, {0, 0, kW, kH}, true), kW, kH, 6);
    run(e, "select.lasso", points({{12, 6}, {30, 9}, {22, 24}}, {{"feather", 6}}));
    EXPECT_EQ(canvas_bytes(selection(e)), canvas_bytes(sel::selection_from_coverage(whole, {0, 0, kW, kH})));
    EXPECT_GT(byte_at(e, 33, 12), 0);  // the feather reaches past the polygon
}

TEST(LassoCommand, CoalescedLassosMakeOneStep) {
    Engine e;
    open_plain(e);
    const std::size_t steps = e.active()->history.undo_states.size();
    run(e, "select.lasso", points({{1, 1}, {9, 1}, {9, 9}}, {{"coalesce", "gesture"}}));
    run(e, "select.lasso", points({{1, 1}, {19, 1}, {19, 19}}, {{"coalesce", "gesture"}}));
    EXPECT_EQ(e.active()->history.undo_states.size(), steps + 1);
    EXPECT_EQ(byte_at(e, 15, 5), 255);
    e.undo();
    EXPECT_FALSE(selection(e));
}

// Each Modify kind against the operation run over the whole canvas.
TEST(ModifyCommands, EqualTheCanvasWideOperationAndUndo) {
    struct Case {
        const char* id;
        float radius;
        const char* label;
        std::vector<float> (*op)(std::span<const float>, std::size_t, std::size_t, float);
    } const cases[] = {
        {"select.modify.expand", 3, "Expand Selection", sel::expand_mask},
        {"select.modify.contract", 2, "Contract Selection", sel::contract_mask},
        {"select.modify.border", 4, "Border Selection", sel::border_mask},
        {"select.modify.smooth", 2, "Smooth Selection", sel::smooth_mask},
        {"select.modify.feather", 5, "Feather Selection", sel::feather_mask},
    };
    for (const Case& c : cases) {
        Engine e;
        open_plain(e);
        // Touching the canvas edge: the border is not unselected.
        run(e, "select.rect", {{"x", -2}, {"y", 3}, {"width", 14}, {"height", 12}});
        run(e, "select.rect", {{"x", 20}, {"y", 8}, {"width", 9}, {"height", 9}, {"ellipse", true}, {"mode", "add"}});
        const std::vector<float> cov = sel::selection_coverage_in_rect(selection(e), {0, 0, kW, kH});
        const std::vector<float> want = c.op(cov, kW, kH, c.radius);
        run_and_undo(e, c.id, {{"radius", c.radius}}, c.label);
        run(e, c.id, {{"radius", c.radius}});
        EXPECT_EQ(canvas_bytes(selection(e)), canvas_bytes(sel::selection_from_coverage(want, {0, 0, kW, kH}))) << c.id;
    }
}

TEST(ModifyCommands, HandComputedValues) {
    Engine e;
    open_plain(e);
    run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 1}, {"height", 1}});
    run(e, "select.modify.expand", {{"radius", 1}});
    EXPECT_EQ(byte_at(e, 10, 10), 255);
    EXPECT_EQ(byte_at(e, 11, 10), 255);
    EXPECT_EQ(byte_at(e, 11, 11), 149);  // 2 - √2
    EXPECT_EQ(byte_at(e, 12, 10), 0);
    // A radius given as a string takes the default 1.
    run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 1}, {"height", 1}});
    run(e, "select.modify.expand", {{"radius", "5"}});
    EXPECT_EQ(byte_at(e, 11, 11), 149);
    // Contract past half the width leaves nothing, and still records the step.
    run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 4}, {"height", 4}});
    EXPECT_EQ(run_and_undo(e, "select.modify.contract", {{"radius", 3}}, "Contract Selection"), (Json{{"selected", false}}));
    // Feather 0.1 changes nothing but is a step.
    const std::vector<std::uint8_t> square = canvas_bytes(selection(e));
    run_and_undo(e, "select.modify.feather", {{"radius", 0.1}}, "Feather Selection");
    run(e, "select.modify.feather", {{"radius", 0.1}});
    EXPECT_EQ(canvas_bytes(selection(e)), square);
    run(e, "select.modify.feather", {{"radius", 2}});
    EXPECT_NE(canvas_bytes(selection(e)), square);
    // A negative radius is used as 0.
    run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 4}, {"height", 4}});
    run(e, "select.modify.expand", {{"radius", -3}});
    EXPECT_EQ(selection(e)->content_bounds(), (geom::Rect{10, 10, 14, 14}));
}

TEST(ModifyCommands, RadiusLimitsAndRefusals) {
    Engine e;
    open_plain(e);
    EXPECT_EQ(error_of(e, "select.modify.expand", {{"radius", 2}}),
              "command `select.modify.expand` is not available right now: no selection");
    run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 4}, {"height", 4}});
    const std::string before = testing::snapshot(e);
    struct Case { const char* id; double radius; const char* refusal; } const cases[] = {
        {"select.modify.border", 200.5, "invalid parameters for `select.modify.border`: radius must be a number in 0..200"},
        {"select.modify.expand", 501, "invalid parameters for `select.modify.expand`: radius must be a number in 0..500"},
        {"select.modify.smooth", 1e300, "invalid parameters for `select.modify.smooth`: radius must be a number in 0..500"},
        {"select.modify.feather", 1000.5, "invalid parameters for `select.modify.feather`: radius must be a number in 0..1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(e, c.id, {{"radius", c.radius}}), c.refusal) << c.id;
    EXPECT_EQ(testing::snapshot(e), before);
    for (const auto& [id, r] : {std::pair{"select.modify.border", 200.0}, {"select.modify.expand", 500.0}}) {
        run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 4}, {"height", 4}});
        EXPECT_EQ(run(e, id, {{"radius", r}}), (Json{{"selected", true}})) << id;
    }
    // Accepted; sigma 500 spreads a small square below one level.
    run(e, "select.rect", {{"x", 10}, {"y", 10}, {"width", 4}, {"height", 4}});
    EXPECT_EQ(run(e, "select.modify.feather", {{"radius", 1000}}), (Json{{"selected", false}}));
}

TEST(ModifyCommands, SameOnOneAndSixteenThreads) {
    std::vector<std::uint8_t> results[2];
    const int threads[2] = {1, 16};
    for (int t = 0; t < 2; ++t) {
        core::with_thread_count(threads[t], [&] {
            Engine e;
            open_plain(e);
            start_selection(e);
            run(e, "select.modify.feather", {{"radius", 40}});
            run(e, "select.modify.border", {{"radius", 6}});
            run(e, "select.modify.smooth", {{"radius", 2}});
            run(e, "select.lasso", points({{3, 3}, {35, 7}, {12, 26}}, {{"mode", "add"}}));
            results[t] = canvas_bytes(selection(e));
        });
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST(ParseColorParam, HexArraysAndFallbacks) {
    struct Case { Json params; std::array<float, 3> want; } const cases[] = {
        {{{"color", "#ff8000"}}, {1.0f, 128.0f / 255.0f, 0.0f}},
        {{{"color", "##0a"}}, {10.0f / 255.0f, 0.0f, 0.0f}},
        {{{"color", "zz10ff"}}, {0.0f, 16.0f / 255.0f, 1.0f}},
        {{{"color", Json::array({0.25, "x", 2.0})}}, {0.25f, 0.0f, 2.0f}},
        {{{"color", 7}}, {0.0f, 0.0f, 0.0f}},
        {Json::object(), {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_color_param(c.params), c.want) << c.params.dump();
}

// On a canvas far too large for canvas-sized buffers, the lasso and Modify
// work over the polygon's box and the selection's reach only.
TEST(PixelSelectionCommands, HugeCanvasWorksOverWhatCanChange) {
    Engine e;
    e.add_document(doc::Document::new_empty("Huge", 100000, 100000, color::ColorMode::Rgb, color::SampleType::U8),
                   std::nullopt);
    run(e, "select.lasso", points({{50000, 50000}, {50040, 50000}, {50040, 50030}}));
    run(e, "select.modify.expand", {{"radius", 5}});
    run(e, "select.modify.feather", {{"radius", 8}});
    run(e, "select.modify.smooth", {{"radius", 2}});
    run(e, "select.modify.border", {{"radius", 4}});
    run(e, "select.rect", {{"x", 99990}, {"y", 10}, {"width", 50}, {"height", 20}, {"feather", 6}, {"mode", "add"}});
    const geom::Rect b = selection(e)->content_bounds();
    EXPECT_GE(b.x0, 49980);
    EXPECT_LE(b.x1, 100000);
    EXPECT_LT(b.y0, 10);  // the feathered marquee at the top edge
}

}  // namespace
}  // namespace lf::commands
