// Flipping and rotating the canvas: pixels, masks, caches, channels and the
// selection turn together; paths, guides, type placement and gradients follow
// the same map; labels and undo.

#include <utility>

#include <gtest/gtest.h>

#include "commands/image/canvas_rotation.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "engine/registry.h"
#include "ops/vector_transforms.h"

namespace lf::commands {
namespace {

using testing::run;
using testing::run_and_undo;

constexpr float kOne = 1;

// 300 x 200: a pixel layer with one red pixel at (0, 0) and one at (5, 7), a
// mask, a type layer with a cached raster, a gradient fill layer, an alpha
// channel, the selection of (5, 7), a saved path with an anchor at (10, 20)
// and guides.
doc::Document sample_document() {
    doc::Document d = doc::Document::new_empty("Turn", 300, 200, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface s(color::kRgba8);
    const std::array<float, 4> red{1, 0, 0, 1};
    s.set_pixel_f32(0, 0, red);
    s.set_pixel_f32(5, 7, red);
    doc::Layer paint = doc::Layer::create("Paint", doc::RasterContent{std::move(s)});
    paint.mask = doc::LayerMask::reveal_all();
    const float zero = 0;
    paint.mask->surface.fill_rect({0, 0, 1, 1}, std::span<const float>(&zero, 1));
    d.layers.push_back(std::move(paint));

    doc::TextContent text;
    text.text = "Hi";
    text.transform = geom::Affine::translate(10, 20);
    text.cache = raster::Surface(color::kRgba8);
    text.cache->set_pixel_f32(10, 20, red);
    d.layers.push_back(doc::Layer::create("Hi", std::move(text)));

    doc::GradientFill g;
    g.angle = 30;
    d.layers.push_back(doc::Layer::create("Gradient", doc::FillContent{g}));

    doc::Channel alpha;
    alpha.name = "Alpha 1";
    alpha.surface.fill_rect({299, 0, 300, 1}, std::span<const float>(&kOne, 1));
    d.channels.push_back(std::move(alpha));
    d.selection = raster::Surface(color::kGray8);
    d.selection->fill_rect({5, 7, 6, 8}, std::span<const float>(&kOne, 1));

    doc::Path path;
    path.subpaths.push_back({false, {doc::Knot::corner({10, 20}), doc::Knot::corner({50, 60})}, doc::PathOp::Combine});
    d.paths.push_back({"Outline", path, std::nullopt});
    d.guides.vertical = {10};
    d.guides.horizontal = {20};
    return d;
}

float value_at(const raster::Surface& s, int x, int y) {
    std::array<float, 4> p{};
    s.pixel_f32(x, y, p);
    return s.format.alpha ? p[s.channel_count() - 1] : p[0];
}

const doc::Layer& named(const Engine& e, std::string_view name) {
    for (const doc::Layer& l : e.active()->doc().layers) {
        if (l.name == name) return l;
    }
    throw std::runtime_error("no layer");
}

TEST(CanvasRotation, ClockwiseQuarterTurnMovesEverythingTogether) {
    Engine e;
    e.add_document(sample_document(), std::nullopt);
    run_and_undo(e, "image.imageRotation.90cw", Json::object(), "Rotate Canvas");
    run(e, "image.imageRotation.90cw");
    const doc::Document& d = e.active()->doc();
    EXPECT_EQ(d.size.width, 200);
    EXPECT_EQ(d.size.height, 300);

    const raster::Surface& pixels = named(e, "Paint").content_as<doc::RasterContent>()->surface;
    EXPECT_EQ(value_at(pixels, 199, 0), 1.0f);  // the top-left pixel is now at the top right
    EXPECT_EQ(value_at(pixels, 0, 0), 0.0f);
    EXPECT_EQ(value_at(pixels, 192, 5), 1.0f);  // (5, 7) -> (200 - 1 - 7, 5)
    EXPECT_EQ(value_at(named(e, "Paint").mask->surface, 199, 0), 0.0f);
    EXPECT_EQ(value_at(*d.selection, 192, 5), 1.0f);  // the selection stays over the same pixel
    EXPECT_EQ(value_at(*d.selection, 5, 7), 0.0f);
    EXPECT_EQ(value_at(d.channels[0].surface, 199, 299), 1.0f);

    const doc::Knot& anchor = d.paths[0].path.subpaths[0].knots[0];
    EXPECT_EQ(anchor.anchor, (geom::Point{180, 10}));
    EXPECT_EQ(d.guides.horizontal, std::vector<float>{10});  // vertical x = 10 -> horizontal y = 10
    EXPECT_EQ(d.guides.vertical, std::vector<float>{180});   // horizontal y = 20 -> vertical x = 200 - 20

    const auto* text = named(e, "Hi").content_as<doc::TextContent>();
    EXPECT_EQ(text->text, "Hi");
    EXPECT_EQ(text->transform.apply({0, 0}), (geom::Point{180, 10}));
    EXPECT_EQ(value_at(*text->cache, 179, 10), 1.0f);
    EXPECT_EQ(std::get<doc::GradientFill>(named(e, "Gradient").content_as<doc::FillContent>()->fill).angle, -60);
}

TEST(CanvasRotation, EveryOperationMapsPointsAndSizesAndUndoes) {
    struct Case {
        std::string_view id;
        std::string_view label;
        std::int32_t width, height;
        geom::Point anchor;
    };
    const Case cases[] = {
        {"image.imageRotation.flipCanvasHorizontal", "Flip Canvas Horizontal", 300, 200, {290, 20}},
        {"image.imageRotation.flipCanvasVertical", "Flip Canvas Vertical", 300, 200, {10, 180}},
        {"image.imageRotation.180", "Rotate Canvas", 300, 200, {290, 180}},
        {"image.imageRotation.90ccw", "Rotate Canvas", 200, 300, {20, 290}},
    };
    for (const Case& c : cases) {
        Engine e;
        e.add_document(sample_document(), std::nullopt);
        run_and_undo(e, c.id, Json::object(), c.label);
        run(e, c.id);
        const doc::Document& d = e.active()->doc();
        EXPECT_EQ(d.size.width, c.width) << c.id;
        EXPECT_EQ(d.size.height, c.height) << c.id;
        EXPECT_EQ(d.paths[0].path.subpaths[0].knots[0].anchor, c.anchor) << c.id;
    }
}

TEST(CanvasRotation, TwoFlipsRestoreTheDocumentAsTwoSteps) {
    Engine e;
    e.add_document(sample_document(), std::nullopt);
    const std::string before = testing::snapshot(e);
    run(e, "image.imageRotation.flipCanvasHorizontal");
    EXPECT_EQ(std::get<doc::GradientFill>(named(e, "Gradient").content_as<doc::FillContent>()->fill).angle, 150);
    run(e, "image.imageRotation.flipCanvasHorizontal");
    EXPECT_EQ(testing::snapshot(e), before);
    EXPECT_EQ(e.active()->history.state_labels(),
              (std::vector<std::string>{"Open", "Flip Canvas Horizontal", "Flip Canvas Horizontal"}));
}

TEST(CanvasRotation, WithoutADocument) {
    Engine e;
    EXPECT_EQ(run_command_direct(e, "image.imageRotation.90cw", nullptr).error().message(),
              "command `image.imageRotation.90cw` is not available right now: no document open");
    EXPECT_EQ(rotate_canvas(e, "Rotate Canvas", RotateFlip::Rotate90Cw).error().message(), "no active document");
}

TEST(SurfaceRotateFlip, ContentOutsideTheCanvasAndTheDefaultPixelMove) {
    raster::Surface s = raster::Surface::filled(color::kGray8, {0.5f});
    s.set_pixel_f32(-3, 1, std::array<float, 1>{1});
    const raster::Surface cw = rotate_flip(s, RotateFlip::Rotate90Cw, 10, 4);
    EXPECT_EQ(cw.default_pixel, s.default_pixel);
    EXPECT_EQ(cw.content_bounds(), (geom::Rect{2, -3, 3, -2}));  // (h - 1 - y, x)
    const raster::Surface empty = rotate_flip(raster::Surface(color::kRgba8), RotateFlip::FlipVertical, 10, 4);
    EXPECT_TRUE(empty.tiles.empty());
}

TEST(VectorTransforms, AnglesGuidesAndSlicesFollowTheMap) {
    const geom::Affine flip_h{{-1, 0, 0, 1, 300, 0}};
    const geom::Affine flip_v{{1, 0, 0, -1, 0, 200}};
    EXPECT_EQ(ops::transform_angle(30, flip_h), 150);
    EXPECT_EQ(ops::transform_angle(0, flip_h), 180);
    EXPECT_EQ(ops::transform_angle(90, flip_h), 90);
    EXPECT_EQ(ops::transform_angle(-90, flip_h), -90);
    EXPECT_EQ(ops::transform_angle(30, flip_v), -30);
    EXPECT_EQ(ops::transform_angle(180, flip_v), 180);

    doc::Document d = doc::Document::new_empty("T", 300, 200, color::ColorMode::Rgb, color::SampleType::U8);
    d.guides.horizontal = {301};
    for (const auto& [id, rect] : {std::pair{1u, geom::Rect{10, 10, 21, 21}}, std::pair{2u, geom::Rect{5, 5, 5, 9}}}) {
        doc::Slice slice;
        slice.id = id;
        slice.rect = rect;
        d.slices.list.push_back(slice);
    }
    doc::Note note;
    note.position = {4, 2};
    note.popup = {0, 0, 100, 40};
    d.notes.push_back(note);
    ops::transform_all_paths(d, geom::Affine::scale(0.5, 0.5));
    EXPECT_EQ(d.guides.horizontal, std::vector<float>{150.5f});
    EXPECT_EQ(d.slices.list[0].rect, (geom::Rect{5, 5, 11, 11}));
    EXPECT_EQ(d.slices.list[1].rect, (geom::Rect{5, 5, 5, 9}));  // empty: unchanged
    EXPECT_EQ(d.notes[0].popup, (std::array<double, 4>{0, 0, 50, 20}));
    const double c = std::cos(0.5), s = std::sin(0.5);
    ops::transform_all_paths(d, geom::Affine{{c, s, -s, c, 0, 0}});
    EXPECT_TRUE(d.guides.horizontal.empty());
}

}  // namespace
}  // namespace lf::commands
