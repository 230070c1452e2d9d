// Equalize, Average, Clouds and Difference Clouds through the shared frame
// (selection weighting, locks, transparency lock), Crop and Reveal All.

#include <gtest/gtest.h>

#include "commands/filter/direct_pixel_edits.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

// A w x h document of one layer "L" of `format` holding `fill` over `area`.
doc::LayerId open_layer(Engine& e, color::PixelFormat format, const geom::Rect& area, std::vector<float> fill,
                        std::int32_t w = 8, std::int32_t h = 8) {
    raster::Surface s(format);
    if (!area.is_empty()) s.fill_rect(area, fill);
    doc::Document d = doc::Document::new_empty("P", w, h, color::ColorMode::Rgb, format.sample);
    d.layers.push_back(doc::Layer::create("L", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    return e.active()->doc().layers[0].id;
}

std::vector<float> px(const Engine& e, int x, int y) {
    const raster::Surface& s = e.active()->doc().layers[0].content_as<doc::RasterContent>()->surface;
    std::vector<float> v(s.channel_count());
    s.pixel_f32(x, y, v);
    return v;
}

void edit(Engine& e, const std::function<void(doc::Document&)>& fn) {
    doc::Document d = e.active()->doc();
    fn(d);
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
}

TEST(Equalize, TableCases) {
    const auto grey = [](float v) { return Rgba{v, v, v, 1}; };
    const std::vector<float> full(4, 1.0f);
    // One bin only: the identity table.
    EXPECT_EQ(equalized(std::vector<Rgba>(4, grey(0.3f)), full)[0], grey(77.0f / 255.0f));
    // Half black, half white: black stays 0, white becomes 1.
    const auto two = equalized(std::vector<Rgba>{grey(0), grey(0), grey(1), grey(1)}, full);
    EXPECT_EQ(two[0], grey(0));
    EXPECT_EQ(two[3], grey(1));
    // Nothing counted (transparent): the colours as read.
    const std::vector<Rgba> clear(4, Rgba{0.2f, 0.4f, 0.6f, 0});
    EXPECT_EQ(equalized(clear, full), clear);
    // Average: weights alpha x coverage; mean alpha over the coverage.
    const auto avg = averaged(std::vector<Rgba>{Rgba{1, 0, 0, 1}, Rgba{0, 0, 1, 1}, Rgba{0, 1, 0, 0}}, std::vector<float>{1, 1, 1});
    EXPECT_EQ(avg[2], (Rgba{0.5f, 0, 0.5f, 2.0f / 3.0f}));
    EXPECT_EQ(averaged(clear, full), clear);
}

TEST(Equalize, ThroughTheFrameWithSixteenBitsAndSoftSelection) {
    Engine e;
    const color::PixelFormat rgba16{color::ColorMode::Rgb, color::SampleType::U16, true};
    open_layer(e, rgba16, {0, 0, 8, 8}, {0.3f, 0.3f, 0.3f, 1});
    run_and_undo(e, "image.adjustments.equalize", Json::object(), "Equalize");
    run(e, "image.adjustments.equalize");
    EXPECT_EQ(px(e, 0, 0)[0], std::round(77.0f / 255.0f * 65535.0f) / 65535.0f);

    Engine t;
    open_layer(t, color::kRgba8, {}, {});
    run(t, "image.adjustments.equalize");  // nothing to count: unchanged, still a step
    EXPECT_EQ(t.active()->history.current_label, "Equalize");

    // Average through a soft selection: half-selected pixels move half way,
    // unselected ones keep their stored values.
    Engine a;
    open_layer(a, color::kRgba8, {0, 0, 4, 8}, {1, 0, 0, 1});
    edit(a, [](doc::Document& d) {
        raster::Surface s(color::kGray8);
        s.fill_rect({0, 0, 8, 4}, std::array<float, 1>{1});
        s.fill_rect({0, 4, 8, 8}, std::array<float, 1>{128.0f / 255.0f});
        d.selection = std::move(s);
        d.edit_layer(d.layers[0].id, [](doc::Layer& l) {
            l.content_as<doc::RasterContent>()->surface.fill_rect({4, 0, 8, 8}, std::array<float, 4>{0, 0, 1, 1});
        });
    });
    run_and_undo(a, "filter.blur.average", Json::object(), "Average");
    run(a, "filter.blur.average");
    const std::vector<float> mean = px(a, 0, 0);
    EXPECT_NEAR(mean[0], 0.5f, 1.0f / 255);
    EXPECT_NEAR(mean[2], 0.5f, 1.0f / 255);
    EXPECT_NEAR(px(a, 0, 5)[0], 1.0f - 0.5f * 0.5f, 1.0f / 255);
}

TEST(Equalize, LocksAndTheTransparencyLock) {
    Engine e;
    open_layer(e, color::kRgba8, {0, 0, 2, 2}, {1, 0, 0, 1});
    edit(e, [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.locks.position = l.locks.artboard = true; }); });
    run(e, "filter.blur.average");  // a position lock is no pixel lock
    edit(e, [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.locks.pixels = true; }); });
    EXPECT_EQ(error_of(e, "image.adjustments.equalize"), "Could not complete your request because the layer \"L\" is locked");
    EXPECT_EQ(error_of(e, "filter.render.clouds"), "Could not complete your request because the layer \"L\" is locked");

    // Average with the transparency lock keeps every pixel's alpha.
    Engine t;
    open_layer(t, color::kRgba8, {0, 0, 2, 2}, {1, 0, 0, 1});
    edit(t, [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.locks.transparency = true; }); });
    run(t, "filter.blur.average");
    EXPECT_EQ(px(t, 5, 5)[3], 0.0f);
    EXPECT_EQ(px(t, 0, 0)[3], 1.0f);
}

TEST(Clouds, DeterministicTiedToTheCanvasAndWeightedBySelection) {
    const auto render = [](const Json& params, bool select) {
        Engine e;
        open_layer(e, color::kRgba8, {}, {}, 40, 30);
        if (select) run(e, "select.rect", {{"x", 5}, {"y", 5}, {"width", 10}, {"height", 10}});
        run(e, "filter.render.clouds", params);
        return e.active()->doc().layers[0].content_as<doc::RasterContent>()->surface;
    };
    const raster::Surface a = render({{"seed", 5}}, false);
    EXPECT_EQ(a, render({{"seed", 5}}, false));
    EXPECT_EQ(a, render({{"seed", 4294967301ull}}, false));
    EXPECT_EQ(render({{"seed", -3}}, false), render({{"seed", 0}}, false));
    EXPECT_EQ(render({{"seed", 2.5}}, false), render(Json::object(), false));
    EXPECT_FALSE(a == render({{"seed", 6}}, false));
    // Through a selection the clouds are the same pixels as on the whole canvas.
    const raster::Surface part = render({{"seed", 5}}, true);
    EXPECT_EQ(part.content_bounds(), (geom::Rect{5, 5, 15, 15}));
    EXPECT_EQ(part.read_f32({5, 5, 15, 15}), a.read_f32({5, 5, 15, 15}));
    std::array<float, 4> p{};
    a.pixel_f32(3, 3, p);
    EXPECT_EQ(p[3], 1.0f);  // opaque on a transparent layer
    EXPECT_EQ(p[0], p[1]);  // black to white

    // Foreground white, background black: the pattern is 1 - n.
    Engine w;
    open_layer(w, color::kRgba8, {}, {}, 40, 30);
    run(w, "tools.setColors", {{"foreground", "#ffffff"}, {"background", "#000000"}});
    run_and_undo(w, "filter.render.clouds", {{"seed", 9}}, "Clouds");
    run(w, "filter.render.clouds", {{"seed", 9}});
    const float n = cloud_noise(7, 3, 9, 40);
    EXPECT_NEAR(px(w, 7, 3)[0], 1.0f - n, 0.5f / 255 + 1e-6f);
}

TEST(Clouds, DifferenceTwiceRestoresComponentsNotAboveThePattern) {
    Engine e;
    const color::PixelFormat rgba32{color::ColorMode::Rgb, color::SampleType::F32, true};
    open_layer(e, rgba32, {0, 0, 20, 20}, {0.9f, 0.2f, 0.5f, 1}, 20, 20);
    const std::vector<float> before = px(e, 3, 4);
    run(e, "filter.render.differenceClouds", {{"seed", 11}});
    EXPECT_EQ(e.active()->history.current_label, "Difference Clouds");
    run(e, "filter.render.differenceClouds", {{"seed", 11}});
    const float n = cloud_noise(3, 4, 11, 20);  // foreground black, background white: the pattern is n
    const std::vector<float> after = px(e, 3, 4);
    for (int c = 0; c < 3; ++c) {
        if (before[static_cast<std::size_t>(c)] <= n) {
            EXPECT_NEAR(after[static_cast<std::size_t>(c)], before[static_cast<std::size_t>(c)], 1e-6f);
        }
    }
    EXPECT_EQ(after[3], 1.0f);
}

TEST(CropAndRevealAll, CanvasMovesContentAndGuides) {
    Engine e;
    open_layer(e, color::kRgba8, {10, 10, 12, 12}, {1, 0, 0, 1}, 400, 300);
    edit(e, [](doc::Document& d) { d.guides.vertical = {60}; });
    EXPECT_EQ(run_and_undo(e, "image.crop", {{"x", 10}, {"y", 10}, {"width", 100}, {"height", 50}}, "Crop"),
              Json({{"height", 50}, {"width", 100}, {"x", 10}, {"y", 10}}));
    run(e, "image.crop", {{"x", -50}, {"y", 0}, {"width", 500}, {"height", 300}});
    EXPECT_EQ(e.active()->doc().size.width, 500);
    EXPECT_EQ(px(e, 60, 10)[0], 1.0f);
    EXPECT_EQ(e.active()->doc().guides.vertical, std::vector<float>{110});

    // A video layer's frames move and are cut with the rest of its pixels.
    Engine v;
    open_layer(v, color::kRgba8, {10, 10, 12, 12}, {1, 0, 0, 1}, 400, 300);
    edit(v, [](doc::Document& d) {
        doc::VideoData video;
        video.frames.emplace_back(color::kRgba8);
        video.frames[0].fill_rect({30, 20, 40, 30}, std::array<float, 4>{0, 0, 1, 1});
        video.frames[0].fill_rect({200, 200, 210, 210}, std::array<float, 4>{0, 1, 0, 1});
        d.layers.edit(0, [&](doc::Layer& l) { l.video = std::move(video); });
    });
    run(v, "image.crop", {{"x", 10}, {"y", 10}, {"width", 100}, {"height", 50}});
    EXPECT_EQ(v.active()->doc().layers[0].video->frames[0].content_bounds(), (geom::Rect{20, 10, 30, 20}));
    EXPECT_EQ(error_of(e, "image.crop", {{"x", 1}, {"y", 1}}), "nothing to crop: pass x/y/width/height or make a selection");
    EXPECT_EQ(error_of(e, "image.crop", {{"x", 1}, {"y", 1}, {"width", 0}, {"height", 4}}),
              "nothing to crop: pass x/y/width/height or make a selection");
    EXPECT_EQ(error_of(e, "image.crop", {{"x", 2147483648ll}, {"y", 1}, {"width", 2}, {"height", 4}}),
              "invalid parameters for `image.crop`: `x` = 2147483648 is outside the 32-bit coordinate range");

    Engine r;
    open_layer(r, color::kRgba8, {-20, 0, 120, 80}, {0, 1, 0, 1}, 100, 80);
    EXPECT_EQ(run(r, "image.revealAll"), Json({{"changed", true}}));
    EXPECT_EQ(r.active()->doc().size.width, 140);
    EXPECT_EQ(r.active()->doc().size.height, 80);
    EXPECT_EQ(r.active()->doc().layers[0].content_as<doc::RasterContent>()->surface.content_bounds(),
              (geom::Rect{0, 0, 140, 80}));
    EXPECT_EQ(r.active()->history.current_label, "Crop");
    const auto steps = r.active()->history.undo_states.size();
    EXPECT_EQ(run(r, "image.revealAll"), Json({{"changed", false}}));
    EXPECT_EQ(r.active()->history.undo_states.size(), steps);
}

}  // namespace
}  // namespace lf::commands
