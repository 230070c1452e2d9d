// The clipboard commands: what a copy takes, where a paste lands, new
// documents from the clipboard, Layer via Copy / Cut, the system clipboard
// hook, labels and undo.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>

#include "commands/edit/clipboard_commands.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

constexpr std::array<float, 4> kRed{1, 0, 0, 1};
constexpr std::array<float, 4> kBlue{0, 0, 1, 1};

doc::Layer filled(std::string name, const geom::Rect& r, const std::array<float, 4>& c) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(r, std::span<const float>(c.data(), 4));
    return doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
}

// A w x h RGB document holding the layers, the top one active.
void open(Engine& e, std::vector<doc::Layer> layers, std::int32_t w = 100, std::int32_t h = 100) {
    doc::Document d = doc::Document::new_empty("Clip", w, h, color::ColorMode::Rgb, color::SampleType::U8);
    for (auto& l : layers) d.layers.push_back(std::move(l));
    e.add_document(std::move(d), std::nullopt);
}

void set_selection(Engine& e, const geom::Rect& r, float value = 1) {
    doc::Document d = e.active()->doc();
    d.selection = raster::Surface(color::kGray8);
    d.selection->fill_rect(r, std::span<const float>(&value, 1));
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
}

void set_clipboard(Engine& e, const geom::Rect& bounds) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(bounds, std::span<const float>(kBlue.data(), 4));
    e.clipboard = ClipboardImage{bounds, std::move(s)};
}

const raster::Surface& pixels_of(const Engine& e, doc::LayerId id) {
    return e.active()->doc().layer(id)->content_as<doc::RasterContent>()->surface;
}

TEST(Copy, TakesTheSelectedPixelsInsideTheCanvas) {
    Engine e;
    open(e, {filled("Paint", {-20, -20, 50, 50}, kRed)});
    EXPECT_EQ(run(e, "edit.copy"), Json({{"bounds", {0, 0, 50, 50}}}));
    EXPECT_EQ(e.clipboard->surface.content_bounds(), (geom::Rect{0, 0, 50, 50}));

    set_selection(e, {10, 10, 20, 20}, 0.5f);
    EXPECT_EQ(run(e, "edit.copy"), Json({{"bounds", {10, 10, 10, 10}}}));
    std::array<float, 4> p{};
    e.clipboard->surface.pixel_f32(12, 12, p);
    EXPECT_EQ(p[3], 128.0f / 255.0f);

    // An area with nothing to copy keeps the previous image.
    set_selection(e, {60, 60, 70, 70});
    EXPECT_EQ(error_of(e, "edit.copy"), "Could not copy: the selected area is empty");
    EXPECT_EQ(e.clipboard->bounds, (geom::Rect{10, 10, 20, 20}));
    EXPECT_EQ(e.active()->history.undo_states.size(), 0u);
}

TEST(Copy, MergedCopiesTheCompositeAndAFilledBackgroundCopiesTheCanvas) {
    Engine e;
    doc::Document d = doc::Document::new_empty("Clip", 16, 8, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(doc::Layer::create("Background", doc::RasterContent{raster::Surface::filled(color::kRgba8, {1, 1, 1, 1})}));
    d.layers.push_back(filled("Top", {0, 0, 4, 4}, kRed));
    e.add_document(std::move(d), std::nullopt);
    e.active()->active_layer = e.active()->doc().layers[0].id;
    // The Background's pixels are its default pixel: still the whole canvas.
    EXPECT_EQ(run(e, "edit.copy"), Json({{"bounds", {0, 0, 16, 8}}}));
    EXPECT_EQ(run(e, "edit.copyMerged"), Json({{"bounds", {0, 0, 16, 8}}}));
    std::array<float, 4> p{};
    e.clipboard->surface.pixel_f32(1, 1, p);
    EXPECT_EQ(p, kRed);
    e.clipboard->surface.pixel_f32(10, 1, p);
    EXPECT_EQ(p, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(Paste, PlacementRulesAndNames) {
    struct Case {
        geom::Rect bounds;
        Json params;
        std::array<int, 2> offset;
    };
    const Case cases[] = {
        {{-10, 0, 30, 20}, Json::object(), {40, 40}},
        {{10, 10, 20, 20}, Json::object(), {0, 0}},
        {{10, 10, 20, 20}, {{"center", {0, 0}}}, {-15, -15}},
        {{0, 0, 3, 3}, {{"center", {0, 0}}}, {-2, -2}},
        {{0, 0, 10, 10}, {{"center", 5}}, {45, 45}},
        {{0, 0, 10, 10}, {{"center", {5}}}, {45, 45}},
        {{0, 0, 10, 10}, {{"center", {"x", 20.4}}}, {-5, 15}},
    };
    for (const Case& c : cases) {
        Engine e;
        open(e, {filled("Layer 1", {0, 0, 1, 1}, kRed), filled("Layer 3", {0, 0, 1, 1}, kRed)});
        set_clipboard(e, c.bounds);
        run_and_undo(e, "edit.paste", c.params, "Paste");
        const Json r = run(e, "edit.paste", c.params);
        EXPECT_EQ(r["offset"], Json::array({c.offset[0], c.offset[1]})) << c.params.dump();
        const doc::LayerId id = r["layer"];
        EXPECT_EQ(e.active()->doc().layer(id)->name, "Layer 2");
        EXPECT_EQ(pixels_of(e, id).content_bounds(), c.bounds.translated(c.offset[0], c.offset[1]));
        EXPECT_EQ(e.active()->active_layer, id);
    }
}

TEST(Paste, InPlaceUndoFormatsAndANewDocument) {
    Engine e;
    EXPECT_EQ(error_of(e, "edit.paste"), "command `edit.paste` is not available right now: the clipboard is empty");
    set_clipboard(e, {40, 30, 140, 80});
    // Without a document: New from Clipboard, the image at the origin.
    EXPECT_EQ(run(e, "edit.paste"), Json({{"document", 0}, {"height", 50}, {"width", 100}}));
    EXPECT_EQ(e.active()->doc().size.width, 100);
    EXPECT_EQ(pixels_of(e, e.active()->doc().layers[0].id).content_bounds(), (geom::Rect{0, 0, 100, 50}));
    EXPECT_EQ(e.active()->doc().layers[0].name, "Layer 1");

    set_clipboard(e, {150, -5, 160, 5});
    run(e, "select.all");
    const Json r = run_and_undo(e, "edit.pasteSpecial.pasteInPlace", Json::object(), "Paste");
    EXPECT_EQ(r["offset"], Json::array({0, 0}));
    run(e, "edit.pasteSpecial.pasteInPlace");
    EXPECT_EQ(pixels_of(e, e.active()->active_layer.value()).content_bounds(), (geom::Rect{150, -5, 160, 5}));
    EXPECT_FALSE(e.active()->doc().selection);  // a paste drops the selection

    // Into an Indexed document the layer is RGB with alpha, in the document's depth.
    Engine ix;
    doc::Document d = doc::Document::new_empty("I", 20, 20, color::ColorMode::Indexed, color::SampleType::U8);
    ix.add_document(std::move(d), std::nullopt);
    ix.clipboard = ClipboardImage{{0, 0, 2, 2}, raster::Surface(color::PixelFormat{color::ColorMode::Grayscale, color::SampleType::U16, true})};
    ix.clipboard->surface.fill_rect({0, 0, 2, 2}, std::array<float, 2>{0.5f, 1});
    const doc::LayerId id = run(ix, "edit.paste")["layer"];
    EXPECT_EQ(pixels_of(ix, id).format, (color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U8, true}));
}

TEST(Cut, ClearsOrPaintsAndAnswersTheCopy) {
    Engine e;
    open(e, {filled("Paint", {0, 0, 100, 100}, kRed)});
    const doc::LayerId paint = e.active()->doc().layers[0].id;
    set_selection(e, {0, 0, 10, 10});
    EXPECT_EQ(run_and_undo(e, "edit.cut", Json::object(), "Cut Pixels"), Json({{"bounds", {0, 0, 10, 10}}}));
    run(e, "edit.cut");
    std::array<float, 4> p{};
    pixels_of(e, paint).pixel_f32(5, 5, p);
    EXPECT_EQ(p[3], 0.0f);
    EXPECT_EQ(e.clipboard->bounds, (geom::Rect{0, 0, 10, 10}));

    // On the Background the cut area takes the background colour.
    Engine b;
    doc::Layer bg = doc::Layer::create("Background", doc::RasterContent{raster::Surface::filled(color::kRgba8, {1, 1, 1, 1})});
    bg.locks.transparency = bg.locks.position = true;
    open(b, {std::move(bg)}, 20, 20);
    run(b, "tools.setColors", {{"background", "#0000ff"}});
    set_selection(b, {0, 0, 4, 4});
    run(b, "edit.cut");
    pixels_of(b, b.active()->doc().layers[0].id).pixel_f32(1, 1, p);
    EXPECT_EQ(p, kBlue);

    // A layer without alpha that is not the Background: copied, nothing cleared, still a step.
    Engine n;
    raster::Surface opaque(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U8, false});
    opaque.fill_rect({0, 0, 5, 5}, std::array<float, 3>{0, 1, 0});
    open(n, {doc::Layer::create("Flat", doc::RasterContent{std::move(opaque)})}, 20, 20);
    const std::string before = testing::snapshot(n);
    EXPECT_EQ(run(n, "edit.cut"), Json({{"bounds", {0, 0, 5, 5}}}));
    EXPECT_EQ(n.active()->history.current_label, "Cut Pixels");
    n.undo();
    EXPECT_EQ(testing::snapshot(n), before);
}

// Tile by tile: a source whose default pixel is white with painted tiles
// here and there, a selection of partial values crossing tiles and untouched
// selection tiles; every pixel is the source's with alpha times the selection.
TEST(Copy, ExtractionMatchesEveryPixelAcrossTiles) {
    raster::Surface source = raster::Surface::filled(color::kRgba8, {1, 1, 1, 1});
    source.fill_rect({200, 100, 700, 140}, std::span<const float>(kRed.data(), 4));
    raster::Surface selection(color::kGray8);
    const float half = 0.5f, full = 1.0f;
    selection.fill_rect({0, 0, 800, 600}, std::span<const float>(&full, 1));
    selection.fill_rect({250, 90, 530, 300}, std::span<const float>(&half, 1));
    const geom::Rect canvas{0, 0, 780, 520};
    const auto [bounds, out] = extract_selected_pixels(source, selection, canvas);
    EXPECT_EQ(bounds, (geom::Rect{0, 0, 780, 520}));
    std::array<float, 4> want{}, got{};
    std::array<float, 1> m{};
    for (std::int32_t y = 0; y < 600; y += 7) {
        for (std::int32_t x = 0; x < 820; x += 5) {
            source.pixel_f32(x, y, want);
            selection.pixel_f32(x, y, m);
            const bool inside = x < 780 && y < 520;
            out.pixel_f32(x, y, got);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], inside ? want[c] : 0.0f) << x << "," << y;
            EXPECT_NEAR(got[3], inside ? want[3] * m[0] : 0.0f, 0.5f / 255) << x << "," << y;
        }
    }
    // Without a selection, untouched white tiles share one tile, and the
    // partial ones along an edge one tile per shape.
    const auto [all_bounds, all] = extract_selected_pixels(source, std::nullopt, canvas);
    EXPECT_EQ(all_bounds, canvas);
    EXPECT_EQ(all.tiles.at({0, 1}), all.tiles.at({1, 1}));
    EXPECT_EQ(all.tiles.at({0, 2}), all.tiles.at({1, 2}));
    for (std::int32_t y = 0; y < 600; y += 9) {
        for (std::int32_t x = 0; x < 820; x += 11) {
            source.pixel_f32(x, y, want);
            all.pixel_f32(x, y, got);
            const bool inside = x < 780 && y < 520;
            const std::array<float, 4> expected = inside ? want : std::array<float, 4>{};
            EXPECT_EQ(got, expected) << x << "," << y;
        }
    }
}

// A cut of a whole 300,000 pixels wide white Background works over its tiles:
// no canvas-sized buffer, the clipboard shares one white tile, and the
// Background stays white (the background colour) without tiles.
TEST(Cut, ACanvasWideCutStaysInBoundedMemory) {
    Engine e;
    run(e, "file.new", {{"width", 300000}, {"height", 1080}, {"background", "white"}});
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    run(e, "tools.setColors", {{"background", "#ffffff"}});
    EXPECT_EQ(run(e, "edit.cut"), Json({{"bounds", {0, 0, 300000, 1080}}}));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double grown_mb = static_cast<double>(after.ru_maxrss - before.ru_maxrss) / 1024.0;
    std::printf("edit.cut of a 300000 x 1080 canvas: peak RSS %.1f MB, %.1f MB above the peak before\n",
                static_cast<double>(after.ru_maxrss) / 1024.0, grown_mb);
    EXPECT_LT(grown_mb, 256.0);
    std::array<float, 4> p{};
    e.clipboard->surface.pixel_f32(299999, 1079, p);
    EXPECT_EQ(p, (std::array<float, 4>{1, 1, 1, 1}));
    const raster::Surface& bg = pixels_of(e, e.active()->doc().layers[0].id);
    EXPECT_TRUE(bg.tiles.empty());
    bg.pixel_f32(150000, 500, p);
    EXPECT_EQ(p[0], 1.0f);
}

TEST(LayerVia, CopyDuplicatesCutMovesAndPreconditionsRefuse) {
    Engine e;
    doc::Layer child = filled("Inner", {0, 0, 5, 5}, kRed);
    doc::Layer group = doc::Layer::create_group("Header");
    group.edit_children([&](doc::LayerList& children) { children.push_back(std::move(child)); });
    group.locks.all = true;
    open(e, {std::move(group)}, 20, 20);
    const doc::LayerId header = e.active()->doc().layers[0].id;
    run_and_undo(e, "layer.new.layerViaCopy", Json::object(), "Layer Via Copy");
    const doc::LayerId copy = run(e, "layer.new.layerViaCopy")["layer"];
    const doc::Layer& dup = *e.active()->doc().layer(copy);
    EXPECT_EQ(dup.name, "Header copy");
    EXPECT_FALSE(dup.locks.any());
    ASSERT_EQ(dup.children().size(), 1u);
    EXPECT_NE(dup.children()[0].id, e.active()->doc().layer(header)->children()[0].id);
    EXPECT_EQ(e.active()->doc().layers[1].id, copy);

    Engine t;
    doc::TextContent text;
    text.text = "A";
    text.cache = raster::Surface(color::kRgba8);
    text.cache->fill_rect({2, 2, 6, 6}, std::span<const float>(kRed.data(), 4));
    open(t, {doc::Layer::create("A", std::move(text))}, 20, 20);
    set_selection(t, {0, 0, 4, 4});
    const doc::LayerId px = run(t, "layer.new.layerViaCopy")["layer"];
    EXPECT_EQ(t.active()->doc().layer(px)->name, "Layer 1");
    EXPECT_EQ(pixels_of(t, px).content_bounds(), (geom::Rect{2, 2, 4, 4}));
    t.active()->active_layer = t.active()->doc().layers[0].id;  // the type layer again
    EXPECT_EQ(error_of(t, "layer.new.layerViaCut"),
              "command `layer.new.layerViaCut` is not available right now: the active layer has no pixels");

    Engine c;
    open(c, {filled("Paint", {0, 0, 20, 20}, kRed)}, 20, 20);
    const doc::LayerId paint = c.active()->doc().layers[0].id;
    set_selection(c, {0, 0, 10, 20});
    run_and_undo(c, "layer.new.layerViaCut", Json::object(), "Layer Via Cut");
    const doc::LayerId cut = run(c, "layer.new.layerViaCut")["layer"];
    EXPECT_EQ(pixels_of(c, cut).content_bounds(), (geom::Rect{0, 0, 10, 20}));
    EXPECT_EQ(pixels_of(c, paint).content_bounds(), (geom::Rect{10, 0, 20, 20}));
    EXPECT_EQ(c.active()->active_layer, cut);
    set_selection(c, {40, 40, 50, 50});
    EXPECT_EQ(error_of(c, "layer.new.layerViaCopy"), "Could not complete the command: the selected area is empty");

    Engine s;
    open(s, {doc::Layer::create("Smart", doc::SmartContent{})}, 20, 20);
    EXPECT_EQ(error_of(s, "edit.cut"), "command `edit.cut` is not available right now: the smart object is not directly editable");
}

// A system clipboard that offers one image and records what it is given.
struct FakeSystemClipboard : SystemClipboard {
    std::optional<ClipboardImage> offered;
    int published = 0;
    bool has_new_image() const override { return offered.has_value(); }
    std::optional<ClipboardImage> take_new_image() override { return std::exchange(offered, std::nullopt); }
    void publish(const ClipboardImage&) override { ++published; }
};

TEST(SystemClipboard, OfferedImagesArePastedAndCopiesPublished) {
    Engine e;
    auto fake = std::make_shared<FakeSystemClipboard>();
    e.system_clipboard = fake;
    raster::Surface s(color::kRgba8);
    s.fill_rect({0, 0, 8, 6}, std::span<const float>(kRed.data(), 4));
    fake->offered = ClipboardImage{{0, 0, 8, 6}, std::move(s)};
    EXPECT_EQ(run(e, "file.newFromClipboard"), Json({{"document", 0}, {"height", 6}, {"width", 8}}));
    EXPECT_FALSE(fake->offered);
    run(e, "edit.copy");
    EXPECT_EQ(fake->published, 1);
    // A copy followed by Paste in Place puts the pixels back where they were.
    const doc::LayerId id = run(e, "edit.pasteSpecial.pasteInPlace")["layer"];
    EXPECT_EQ(pixels_of(e, id).content_bounds(), (geom::Rect{0, 0, 8, 6}));
}

}  // namespace
}  // namespace lf::commands
