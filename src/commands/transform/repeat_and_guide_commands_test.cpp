// Auto Tone / Contrast / Color, Toggle Last State, Transform Again (with and
// without a copy) and the single-guide commands.

#include <gtest/gtest.h>

#include "commands/adjust/auto_adjust.h"
#include "engine/commit.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "geom/homography.h"
#include "commands/transform/transform_again.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

Histogram of(std::initializer_list<std::pair<int, std::uint64_t>> bins) {
    Histogram h{};
    for (auto [i, n] : bins) h[static_cast<std::size_t>(i)] = n;
    return h;
}

TEST(AutoAdjust, BlackAndWhitePointsClipAThousandth) {
    struct Case {
        Histogram h;
        std::pair<int, int> points;
    };
    const Case cases[] = {
        {Histogram{}, {0, 255}},
        {of({{128, 500}}), {128, 129}},
        {of({{255, 10}}), {254, 255}},
        {of({{254, 10}}), {254, 255}},
        // 1000 samples: the threshold is 1, so a bin needs a running count of 2.
        {of({{3, 1}, {10, 1}, {50, 996}, {200, 1}, {250, 1}}), {10, 200}},
    };
    for (const Case& c : cases) EXPECT_EQ(black_white_points(c.h), c.points);

    // Auto Color on neutral grey: every gamma is 1.
    const Histogram grey = of({{60, 10}, {120, 10}, {180, 10}});
    const doc::Levels neutral = auto_levels("color", {grey, grey, grey});
    for (const auto& ch : neutral.per_channel) EXPECT_FLOAT_EQ(ch.gamma, 1.0f);
    // Auto Contrast uses one pair for all channels; Auto Tone one per channel.
    const Histogram r = of({{10, 100}, {100, 100}}), b = of({{50, 100}, {150, 100}, {250, 100}});
    const doc::Levels contrast = auto_levels("contrast", {r, r, b});
    EXPECT_EQ(contrast.per_channel[0], contrast.per_channel[2]);
    EXPECT_FLOAT_EQ(contrast.per_channel[0].in_black, 10.0f / 255);
    EXPECT_FLOAT_EQ(contrast.per_channel[0].in_white, 250.0f / 255);
    const doc::Levels tone = auto_levels("tone", {r, r, b});
    EXPECT_FLOAT_EQ(tone.per_channel[2].in_black, 50.0f / 255);
    EXPECT_EQ(tone.master, doc::LevelsChannel{});
    const doc::Levels color = auto_levels("color", {r, r, b});
    EXPECT_NE(color.per_channel[2].gamma, 1.0f);
}

TEST(AutoAdjust, StretchesTheLayerThroughTheSelection) {
    Engine e;
    doc::Document d = doc::Document::new_empty("A", 20, 10, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface s(color::kRgba8);
    const std::array<float, 4> dark{0.2f, 0.2f, 0.2f, 1}, light{0.6f, 0.6f, 0.6f, 1};
    s.fill_rect({0, 0, 10, 10}, std::span<const float>(dark.data(), 4));
    s.fill_rect({10, 0, 20, 10}, std::span<const float>(light.data(), 4));
    d.layers.push_back(doc::Layer::create("Grey", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    const doc::LayerId id = e.active()->doc().layers[0].id;
    run_and_undo(e, "image.autoContrast", Json::object(), "Auto Contrast");
    run(e, "image.autoContrast");
    std::array<float, 4> p{};
    const auto& px = [&]() -> const raster::Surface& { return e.active()->doc().layer(id)->content_as<doc::RasterContent>()->surface; };
    px().pixel_f32(0, 0, p);
    EXPECT_EQ(p[0], 0.0f);
    px().pixel_f32(15, 0, p);
    EXPECT_EQ(p[0], 1.0f);

    // An empty sample area still records the step, with the identity.
    Engine t;
    doc::Document empty = doc::Document::new_empty("T", 8, 8, color::ColorMode::Rgb, color::SampleType::U8);
    empty.layers.push_back(doc::Layer::create("Clear", doc::RasterContent{}));
    t.add_document(std::move(empty), std::nullopt);
    const std::string before = testing::snapshot(t);
    run(t, "image.autoTone");
    EXPECT_EQ(t.active()->history.current_label, "Auto Tone");
    t.undo();
    EXPECT_EQ(testing::snapshot(t), before);
    t.active()->document = std::make_shared<const doc::Document>([&] {
        doc::Document c = t.active()->doc();
        c.edit_layer(c.layers[0].id, [](doc::Layer& l) { l.locks.pixels = true; });
        return c;
    }());
    EXPECT_EQ(error_of(t, "image.autoColor"), "Could not complete your request because the layer \"Clear\" is locked");
}

TEST(ToggleLastState, AlternatesBetweenTheTwoNewestStates) {
    Engine e;
    e.add_document(testing::document_with({testing::pixel_layer("A")}), std::nullopt);
    EXPECT_EQ(run(e, "edit.toggleLastState"), false);
    run(e, "view.newGuide", {{"position", 5}});
    EXPECT_EQ(run(e, "edit.toggleLastState"), true);
    EXPECT_TRUE(e.active()->doc().guides.horizontal.empty());
    EXPECT_EQ(run(e, "edit.toggleLastState"), true);
    EXPECT_EQ(e.active()->doc().guides.horizontal, std::vector<float>{5});
}

TEST(Guides, NewMoveDeleteClearAndTheirErrors) {
    Engine e;
    e.add_document(testing::document_with({testing::pixel_layer("A")}), std::nullopt);
    const auto& guides = [&]() -> const doc::Guides& { return e.active()->doc().guides; };
    run_and_undo(e, "view.newGuide", {{"orientation", "vertical"}, {"position", 120.5}}, "New Guide");
    run(e, "view.newGuide", {{"orientation", "vertical"}, {"position", 120.5}});
    run(e, "view.newGuide", {{"orientation", "vertical"}, {"position", 120.5}});
    EXPECT_EQ(guides().vertical, (std::vector<float>{120.5f, 120.5f}));
    run(e, "view.newGuide", {{"orientation", "Vertical"}, {"position", 10}});
    run(e, "view.newGuide", {{"position", -40}});
    EXPECT_EQ(guides().horizontal, (std::vector<float>{10, -40}));
    run_and_undo(e, "view.moveGuide", {{"index", 1}, {"position", 3}}, "Move Guide");
    run(e, "view.moveGuide", {{"index", 1}, {"position", 3}});
    EXPECT_EQ(guides().horizontal, (std::vector<float>{10, 3}));
    run_and_undo(e, "view.deleteGuide", {{"index", 0}}, "Delete Guide");
    run(e, "view.deleteGuide", {{"index", 0}});
    EXPECT_EQ(guides().horizontal, std::vector<float>{3});
    EXPECT_EQ(error_of(e, "view.newGuide", {{"position", "12"}}), "missing `position`");
    EXPECT_EQ(error_of(e, "view.moveGuide", {{"index", 1.0}, {"position", 5}}), "no such guide");
    EXPECT_EQ(error_of(e, "view.moveGuide", {{"index", 5}, {"position", 5}}), "no such guide");
    EXPECT_EQ(error_of(e, "view.moveGuide", {{"index", 0}}), "missing `position`");
    run_and_undo(e, "view.clearGuides", {{"orientation", "vertical"}}, "Clear Guides");
    run(e, "view.clearGuides", {{"orientation", "vertical"}});
    EXPECT_TRUE(guides().horizontal.empty());
    EXPECT_TRUE(guides().vertical.empty());
    run(e, "view.clearGuides");  // a step even without guides
    EXPECT_EQ(e.active()->history.current_label, "Clear Guides");
}

TEST(TransformAgain, ParametersFromTheNewestLoggedTransform) {
    Engine e;
    e.add_document(testing::document_with({[] {
                       raster::Surface s(color::kRgba8);
                       s.fill_rect({20, 10, 30, 30}, std::array<float, 4>{1, 0, 0, 1});
                       return doc::Layer::create("Box", doc::RasterContent{std::move(s)});
                   }()}),
                   std::nullopt);
    EXPECT_EQ(transform_again_params(e).error().message(), "there is no transform to repeat");
    EXPECT_EQ(error_of(e, "edit.transform.againCopy"), "there is no transform to repeat");

    e.command_log.push_back({"edit.transform", {{"matrix", {1, 0, 0, 1, 5, 5}}, {"layer", 9}}});
    EXPECT_EQ(transform_again_params(e).value(), Json({{"interpolation", "bicubic"}, {"matrix", {1, 0, 0, 1, 5, 5}}}));

    // A frame moved 5 to the right and its right side stretched by a factor 2.
    e.command_log.push_back({"edit.transform",
                             {{"rect", {0, 0, 10, 10}},
                              {"quad", {{5, 0}, {25, 0}, {25, 10}, {5, 10}}},
                              {"matrix", {1, 0, 0, 1, 0, 0}},
                              {"interpolation", "nearest"}}});
    const Json p = transform_again_params(e).value();
    EXPECT_EQ(p["interpolation"], "nearest");
    EXPECT_EQ(p["rect"], Json({20, 10, 30, 30}));
    ASSERT_EQ(p["quad"].size(), 4u);
    EXPECT_NEAR(p["quad"][0][0].get<double>(), 45, 1e-9);
    EXPECT_NEAR(p["quad"][1][0].get<double>(), 65, 1e-9);
    EXPECT_NEAR(p["quad"][2][1].get<double>(), 30, 1e-9);
    EXPECT_FALSE(p.contains("matrix"));

    const auto refused = [&](Json params) {
        e.command_log.push_back({"edit.transform", std::move(params)});
        return transform_again_params(e).error().message();
    };
    EXPECT_EQ(refused({{"rect", {0, 0, 10}}, {"quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}), "the last transform can't be repeated");
    EXPECT_EQ(refused({{"rect", {0, 0, 10, 10}}, {"quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 2}}}}),
              "the last transform can't be repeated");
    EXPECT_EQ(refused({{"rect", {0, 0, 10, 10}}, {"quad", {{0, 0}, {1, 1}, {2, 2}, {0, 1}}}}),
              "the last transform can't be repeated");
    EXPECT_EQ(refused({{"interpolation", "nearest"}}), "the last transform can't be repeated");
    e.command_log.push_back({"edit.transform", {{"rect", {0, 0, 10, 10}}, {"quad", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}});
    e.active()->active_layer = std::nullopt;
    EXPECT_EQ(transform_again_params(e).error().message(), "no active layer");
}

TEST(TransformAgain, OnACopyIsOneStepAndAFailureLeavesNoCopy) {
    Engine e;
    e.add_document(testing::document_with({testing::pixel_layer("Box", 3, 3)}), std::nullopt);
    e.command_log.push_back({"edit.transform", {{"matrix", {1, 0, 0, 1, 2, 0}}}});
    // edit.transform stands in through the interceptor: it renames the active layer.
    bool refuse = false;
    e.interceptor = [&](Engine& eng, std::string_view id, const Json& params) -> std::optional<ExecuteResult> {
        if (id != "edit.transform") return std::nullopt;
        if (refuse) return ExecuteResult(std::unexpected(CommandError::failed("transform refused")));
        EXPECT_EQ(params["matrix"], Json({1, 0, 0, 1, 2, 0}));
        DocState& s = *eng.active();
        doc::Document copy = s.doc();
        copy.edit_layer(*s.active_layer, [](doc::Layer& l) { l.name += " moved"; });
        commit_document_edit(eng, s, std::move(copy), s.active_layer, "Free Transform");
        return ExecuteResult(CommandOutcome{Json(nullptr)});
    };
    const std::string before = testing::snapshot(e);
    run(e, "edit.transform.againCopy");
    const doc::Document& d = e.active()->doc();
    ASSERT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[0].name, "Box");
    EXPECT_EQ(d.layers[1].name, "Box copy moved");
    EXPECT_EQ(e.active()->active_layer, d.layers[1].id);
    EXPECT_EQ(e.active()->history.state_labels(), (std::vector<std::string>{"Open", "Transform Again"}));
    e.undo();
    EXPECT_EQ(testing::snapshot(e), before);

    refuse = true;
    EXPECT_EQ(error_of(e, "edit.transform.againCopy"), "transform refused");
    EXPECT_EQ(testing::snapshot(e), before);
    EXPECT_FALSE(e.active()->history.can_redo());
    EXPECT_EQ(error_of(e, "edit.transform.again"), "transform refused");
}

TEST(Homography, MapsTheRectangleOntoTheQuad) {
    const std::array<geom::Point, 4> quad{{{10, 10}, {50, 0}, {60, 40}, {0, 30}}};
    const auto h = geom::quad_homography_from_rect(0, 0, 4, 2, quad);
    ASSERT_TRUE(h);
    const geom::Point corners[4] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    for (std::size_t i = 0; i < 4; ++i) {
        const geom::Point q = geom::apply_homography(*h, corners[i]);
        EXPECT_NEAR(q.x, quad[i].x, 1e-9);
        EXPECT_NEAR(q.y, quad[i].y, 1e-9);
    }
    EXPECT_FALSE(geom::quad_homography_from_rect(0, 0, 0, 2, quad));
}

}  // namespace
}  // namespace lf::commands
