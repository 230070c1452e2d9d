// Merge Down, Flatten Image, Merge Visible and Merge Layers, checked against
// the layer compositor's own composite of what was on screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "color/convert.h"
#include "compose/composite.h"
#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::filled_layer;
using testing::id_of;
using testing::layer_named;
using testing::run;
using testing::top_names;

using Names = std::vector<std::string>;

constexpr std::int32_t W = 40, H = 24;

doc::Document doc_of(std::vector<doc::Layer> layers, color::ColorMode mode = color::ColorMode::Rgb) {
    doc::Document d = doc::Document::new_empty("Doc", W, H, mode, color::SampleType::U8);
    for (auto& l : layers) d.layers.push_back(std::move(l));
    return d;
}

// A layer's stored pixels, as sRGB, match a composite to within the rounding
// of 8-bit storage (colours only where something is there).
void expect_pixels(const doc::Layer& layer, const compose::RgbaF32Buffer& expected, const std::string& what) {
    const auto* r = layer.content_as<doc::RasterContent>();
    ASSERT_NE(r, nullptr) << what;
    const std::size_t n = r->surface.channel_count();
    std::vector<float> px(n);
    int bad = 0;
    for (std::size_t i = 0; i < expected.pixels.size() && bad < 5; ++i) {
        const auto x = static_cast<std::int32_t>(expected.column_of(i)), y = static_cast<std::int32_t>(expected.row_of(i));
        r->surface.pixel_f32(x, y, px);
        const auto got = color::pixel_to_srgb(r->surface.format, px);
        const auto& want = expected.pixels[i];
        constexpr float tol = 0.6f / 255;
        bool ok = std::abs(got[3] - std::clamp(want[3], 0.0f, 1.0f)) <= tol;
        if (want[3] > 2.0f / 255) {
            for (int c = 0; c < 3; ++c) ok = ok && std::abs(got[c] - std::clamp(want[c], 0.0f, 1.0f)) <= 1.5f / 255;
        }
        if (!ok) {
            ++bad;
            ADD_FAILURE() << what << " at (" << x << ", " << y << "): got " << got[0] << " " << got[1] << " " << got[2]
                          << " " << got[3] << ", composite " << want[0] << " " << want[1] << " " << want[2] << " "
                          << want[3];
        }
    }
}

compose::RgbaF32Buffer canvas_of(const doc::Document& d) { return compose::composite_document_full(d); }

doc::Layer blended(doc::Layer l, color::BlendMode mode, float opacity) {
    l.blend = mode;
    l.opacity = opacity;
    return l;
}

TEST(MergeDown, TheMergedPixelsAreTheTwoLayersCompositedOverTransparency) {
    Engine e;
    doc::Layer low = blended(filled_layer("Low", {0, 0, 24, 24}, {0.9f, 0.2f, 0.1f, 1}), color::BlendMode::Screen, 0.8f);
    doc::Layer up = blended(filled_layer("Up", {12, 4, 40, 20}, {0.2f, 0.5f, 0.9f, 0.7f}), color::BlendMode::Multiply, 0.5f);
    up.fill_opacity = 0.6f;
    const doc::LayerId low_id = low.id;
    doc::Document d = doc_of({std::move(low), std::move(up)});
    const compose::RgbaF32Buffer before = canvas_of(d);
    testing::open(e, std::move(d));
    run(e, "layer.mergeDown");
    ASSERT_EQ(top_names(e), Names({"Low"}));
    const doc::Layer& merged = e.active()->doc().layers[0];
    EXPECT_EQ(merged.id, low_id);
    EXPECT_EQ(merged.blend, color::BlendMode::Screen);
    EXPECT_EQ(merged.opacity, 1.0f);
    EXPECT_EQ(merged.fill_opacity, 1.0f);
    EXPECT_EQ(e.active()->active_layer, low_id);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Merge Down"}));
    // Composited alone, the Screen layer at full opacity over nothing is its
    // own pixels: the merged layer equals the two composited.
    doc::Layer alone = merged;
    alone.blend = color::BlendMode::Normal;
    expect_pixels(merged, before, "merge down");
}

TEST(MergeDown, BakesClippingHiddenLayersAdjustmentsGroupsAndEffects) {
    struct Case {
        std::string what;
        std::function<std::vector<doc::Layer>()> layers;
    };
    const Case cases[] = {
        {"clipped upper",
         [] {
             doc::Layer up = filled_layer("Up", {0, 0, 40, 24}, {0, 1, 0, 1});
             up.clipped = true;
             return std::vector<doc::Layer>{filled_layer("Low", {5, 5, 15, 15}, {1, 0, 0, 1}), std::move(up)};
         }},
        {"hidden upper",
         [] {
             doc::Layer up = filled_layer("Up", {0, 0, 40, 24}, {0, 1, 0, 1});
             up.visible = false;
             return std::vector<doc::Layer>{filled_layer("Low", {5, 5, 15, 15}, {1, 0, 0, 1}), std::move(up)};
         }},
        {"hidden lower",
         [] {
             doc::Layer low = filled_layer("Low", {5, 5, 15, 15}, {1, 0, 0, 1});
             low.visible = false;
             return std::vector<doc::Layer>{std::move(low), filled_layer("Up", {10, 0, 20, 10}, {0, 1, 0, 1})};
         }},
        {"adjustment",
         [] {
             return std::vector<doc::Layer>{filled_layer("Low", {0, 0, 40, 24}, {0.2f, 0.4f, 0.6f, 1}),
                                            doc::Layer::create("Inv", doc::AdjustmentContent{doc::Invert{}})};
         }},
        {"group",
         [] {
             doc::Layer g = doc::Layer::create_group(
                 "G", doc::LayerList{filled_layer("g1", {0, 0, 20, 24}, {1, 1, 0, 1}),
                                     blended(filled_layer("g2", {10, 0, 30, 24}, {0, 0, 1, 1}), color::BlendMode::Difference, 1)});
             g.blend = color::BlendMode::Multiply;
             g.opacity = 0.7f;
             return std::vector<doc::Layer>{filled_layer("Low", {0, 0, 40, 24}, {0.9f, 0.8f, 0.7f, 1}), std::move(g)};
         }},
        {"drop shadow beyond the pixels",
         [] {
             doc::Layer up = filled_layer("Up", {20, 8, 26, 14}, {1, 1, 1, 1});
             doc::DropShadow shadow;
             shadow.shadow.common.blend = color::BlendMode::Normal;
             shadow.shadow.common.opacity = 1;
             shadow.shadow.distance = 6;
             shadow.shadow.size = 0;
             shadow.shadow.angle = 180;
             shadow.shadow.use_global_light = false;
             up.effects.items.push_back(shadow);
             return std::vector<doc::Layer>{filled_layer("Low", {0, 0, 4, 4}, {1, 0, 0, 1}), std::move(up)};
         }},
    };
    for (const auto& c : cases) {
        Engine e;
        doc::Document d = doc_of(c.layers());
        const compose::RgbaF32Buffer before = canvas_of(d);
        testing::open(e, std::move(d));
        run(e, "layer.mergeDown");
        ASSERT_EQ(e.active()->doc().layers.size(), 1u) << c.what;
        const doc::Layer& merged = e.active()->doc().layers[0];
        EXPECT_EQ(merged.name, "Low") << c.what;
        EXPECT_TRUE(merged.visible) << c.what;
        EXPECT_FALSE(merged.clipped) << c.what;
        expect_pixels(merged, before, c.what);
    }
}

TEST(MergeDown, KeepsTilesOnlyWhereTheMergeLeftPixels) {
    Engine e;
    doc::Document d = doc::Document::new_empty("Big", 8192, 8192, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(filled_layer("Low", {5000, 5000, 5010, 5010}, {1, 0, 0, 1}));
    d.layers.push_back(filled_layer("Up", {5005, 5005, 5020, 5020}, {0, 0, 1, 0.5f}));
    testing::open(e, std::move(d));
    run(e, "layer.mergeDown");
    const raster::Surface& s = e.active()->doc().layers[0].content_as<doc::RasterContent>()->surface;
    EXPECT_EQ(s.tiles.size(), 1u);
    EXPECT_EQ(s.content_bounds(), (geom::Rect{5000, 5000, 5020, 5020}));
}

TEST(MergeDown, StaysInsideItsListAndRefusesTheBottomLayer) {
    Engine e;
    doc::Layer g = doc::Layer::create_group("G", doc::LayerList{testing::pixel_layer("g1")});
    testing::open(e, doc_of({testing::pixel_layer("below"), std::move(g)}));
    e.select_layer(id_of(e, "g1"));
    const std::string before = testing::fingerprint(e);
    EXPECT_EQ(error_of(e, "layer.mergeDown"), "no layer below to merge into");
    EXPECT_EQ(error_of(e, "layer.mergeDown", {{"layer", 77777777}}), "no such layer LayerId(77777777)");
    EXPECT_EQ(testing::fingerprint(e), before);
}

TEST(MergeDown, OntoTheBackgroundKeepsItsNameAndIdWithoutLocks) {
    Engine e;
    run(e, "file.new", {{"width", W}, {"height", H}});
    run(e, "layer.new.layer");
    const doc::LayerId bg = id_of(e, "Background");
    run(e, "layer.mergeDown");
    const doc::Layer& merged = e.active()->doc().layers[0];
    EXPECT_EQ(merged.name, "Background");
    EXPECT_EQ(merged.id, bg);
    EXPECT_FALSE(merged.locks.any());
    EXPECT_EQ(e.active()->doc().background_layer(), nullptr);
}

TEST(Flatten, CompositesOntoWhiteIntoOneBackgroundLayer) {
    Engine e;
    doc::Layer hidden = filled_layer("Hidden", {0, 0, 40, 24}, {0, 0, 0, 1});
    hidden.visible = false;
    doc::Document d = doc_of({filled_layer("A", {0, 0, 20, 24}, {1, 0, 0, 0.5f}), std::move(hidden),
                              blended(filled_layer("B", {10, 0, 40, 12}, {0, 0, 1, 1}), color::BlendMode::Multiply, 0.6f)});
    const compose::RgbaF32Buffer expected = compose::flatten_onto_color(canvas_of(d), {1, 1, 1});
    testing::open(e, std::move(d));
    run(e, "layer.flattenImage");
    ASSERT_EQ(top_names(e), Names({"Background"}));
    const doc::Layer& l = e.active()->doc().layers[0];
    EXPECT_EQ(e.active()->doc().background_layer(), &l);
    EXPECT_TRUE(l.locks.transparency && l.locks.position && !l.locks.pixels && !l.locks.all);
    EXPECT_EQ(e.active()->active_layer, l.id);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Flatten Image"}));
    expect_pixels(l, expected, "flatten");
    float px[4];
    l.content_as<doc::RasterContent>()->surface.pixel_f32(30, 20, px);
    EXPECT_EQ(std::vector<float>(px, px + 4), std::vector<float>({1, 1, 1, 1}));
}

TEST(Flatten, WorkingFormatFollowsTheDocumentMode) {
    struct Case {
        color::ColorMode mode;
        color::ColorMode layer_mode;
    };
    const Case cases[] = {{color::ColorMode::Bitmap, color::ColorMode::Grayscale},
                          {color::ColorMode::Indexed, color::ColorMode::Rgb},
                          {color::ColorMode::Duotone, color::ColorMode::Grayscale}};
    for (const auto& c : cases) {
        Engine e;
        testing::open(e, doc_of({}, c.mode));
        run(e, "layer.flattenImage");
        const auto& s = e.active()->doc().layers[0].content_as<doc::RasterContent>()->surface;
        EXPECT_EQ(s.format, (color::PixelFormat{c.layer_mode, color::SampleType::U8, true}));
    }
}

TEST(MergeVisible, MergesTheVisibleTopLevelLayersInPlaceOfTheBottomOne) {
    struct Case {
        std::vector<bool> visible;  // of L0, L1, L2 (bottom first)
        Names after;
        std::size_t merged_at;
    };
    const Case cases[] = {
        {{true, false, true}, {"L0", "L1"}, 0},
        {{false, true, true}, {"L0", "L1"}, 1},
        {{true, true, false}, {"L0", "L2"}, 0},
    };
    for (const auto& c : cases) {
        Engine e;
        std::vector<doc::Layer> layers;
        const std::array<float, 4> colors[] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}, {0, 0, 1, 1}};
        for (int i = 0; i < 3; ++i) {
            layers.push_back(blended(filled_layer(fmt::format("L{}", i), {i * 10, 0, i * 10 + 15, 20}, colors[i]),
                                     i == 2 ? color::BlendMode::Multiply : color::BlendMode::Normal, 0.9f));
            layers.back().visible = c.visible[static_cast<std::size_t>(i)];
            layers.back().locks.pixels = i == 1;
        }
        doc::Document d = doc_of(std::move(layers));
        const compose::RgbaF32Buffer before = canvas_of(d);
        testing::open(e, std::move(d));
        run(e, "layer.mergeVisible");
        ASSERT_EQ(top_names(e), c.after);
        const doc::Layer& merged = e.active()->doc().layers[c.merged_at];
        EXPECT_EQ(e.active()->active_layer, merged.id);
        EXPECT_TRUE(merged.is_raster());
        EXPECT_EQ(merged.locks.pixels, c.merged_at == 1);  // the bottom visible layer's locks
        EXPECT_EQ(merged.opacity, 1.0f);
        EXPECT_EQ(testing::history_of(e), Names({"Open", "Merge Visible"}));
        expect_pixels(merged, before, "merge visible");
    }
}

TEST(MergeVisible, FlattensOntoWhiteOnlyOverAVisibleBackground) {
    for (const bool background_visible : {true, false}) {
        Engine e;
        run(e, "file.new", {{"width", W}, {"height", H}, {"background", "transparent"}});
        // Make the transparent bottom layer a Background layer with a hole.
        doc::Document d = e.active()->doc();
        d.layers.edit(0, [&](doc::Layer& l) {
            l.locks.transparency = l.locks.position = true;
            l.visible = background_visible;
            l.content_as<doc::RasterContent>()->surface.fill_rect({0, 0, 10, 24}, std::vector<float>{0, 0, 0, 1});
        });
        d.layers.push_back(filled_layer("Half", {20, 0, 40, 24}, {1, 0, 0, 0.5f}));
        d.layers.push_back(filled_layer("Top", {0, 0, 5, 5}, {0, 1, 0, 1}));
        compose::RgbaF32Buffer expected = canvas_of(d);
        if (background_visible) expected = compose::flatten_onto_color(expected, {1, 1, 1});
        e.documents.clear();
        testing::open(e, std::move(d));
        run(e, "layer.mergeVisible");
        const doc::Layer& merged = background_visible ? e.active()->doc().layers[0] : e.active()->doc().layers[1];
        EXPECT_EQ(merged.name, background_visible ? "Layer 1" : "Half");
        EXPECT_EQ(e.active()->doc().background_layer() == &merged, background_visible);
        expect_pixels(merged, expected, background_visible ? "onto white" : "kept transparent");
    }
}

TEST(MergeVisible, AVisibleGroupAloneBecomesAPixelLayerAndOneLayerIsRefused) {
    Engine e;
    doc::Layer g = doc::Layer::create_group("G", doc::LayerList{filled_layer("g", {0, 0, 8, 8}, {1, 0, 0, 1})});
    g.opacity = 0.5f;
    doc::Layer hidden = filled_layer("H", {0, 0, 40, 24}, {0, 0, 1, 1});
    hidden.visible = false;
    doc::Document d = doc_of({std::move(hidden), std::move(g)});
    const compose::RgbaF32Buffer before = canvas_of(d);
    testing::open(e, std::move(d));
    run(e, "layer.mergeVisible");
    ASSERT_EQ(top_names(e), Names({"H", "G"}));
    EXPECT_TRUE(e.active()->doc().layers[1].is_raster());
    expect_pixels(e.active()->doc().layers[1], before, "group");
    const std::string fp = testing::fingerprint(e);
    EXPECT_EQ(error_of(e, "layer.mergeVisible"), "there are not enough visible layers to merge");
    EXPECT_EQ(testing::fingerprint(e), fp);
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Merge Visible"}));
}

TEST(MergeVisible, WorkingFormatOfOddModes) {
    for (const auto& [mode, layer_mode] : {std::pair{color::ColorMode::Duotone, color::ColorMode::Grayscale},
                                           std::pair{color::ColorMode::Indexed, color::ColorMode::Rgb}}) {
        Engine e;
        doc::Document d = doc::Document::new_empty("Doc", 8, 8, mode, color::SampleType::U16);
        d.layers.push_back(testing::pixel_layer("A"));
        d.layers.push_back(testing::pixel_layer("B", 2, 2));
        testing::open(e, std::move(d));
        run(e, "layer.mergeVisible");
        EXPECT_EQ(e.active()->doc().layers[0].content_as<doc::RasterContent>()->surface.format,
                  (color::PixelFormat{layer_mode, color::SampleType::U16, true}));
    }
}

// Group G (half opacity, Multiply, a mask hiding its left part) holding a
// and b, and c above G at the top level.
doc::Document grouped_document() {
    doc::Layer a = filled_layer("a", {0, 0, 30, 24}, {1, 0.5f, 0, 1});
    doc::Layer b = blended(filled_layer("b", {10, 4, 40, 20}, {0, 0.3f, 1, 0.8f}), color::BlendMode::Screen, 0.9f);
    doc::Layer g = doc::Layer::create_group("G", doc::LayerList{std::move(a), std::move(b)});
    g.opacity = 0.5f;
    g.blend = color::BlendMode::Multiply;
    g.mask = doc::LayerMask::reveal_all();
    g.mask->surface.fill_rect({0, 0, 12, 24}, std::vector<float>{0.0f});
    doc::Layer c = filled_layer("c", {20, 10, 40, 24}, {0.2f, 1, 0.2f, 1});
    c.locks.position = true;
    return doc_of({std::move(g), std::move(c)});
}

TEST(MergeLayers, LayersInsideGroupsKeepTheirGroupsLookOnScreen) {
    Engine e;
    doc::Document d = grouped_document();
    const compose::RgbaF32Buffer before = canvas_of(d);
    testing::open(e, std::move(d));
    testing::select_layers(e, {id_of(e, "a"), id_of(e, "b"), id_of(e, "c")}, id_of(e, "a"));
    const Json r = run(e, "layer.mergeLayers");
    ASSERT_EQ(top_names(e), Names({"G", "c"}));
    EXPECT_TRUE(layer_named(e, "G")->children().empty());
    const doc::Layer& merged = e.active()->doc().layers[1];
    EXPECT_EQ(r, Json({{"layer", merged.id}}));
    EXPECT_TRUE(merged.is_raster());
    EXPECT_TRUE(merged.locks.position);
    EXPECT_EQ(e.active()->selected_layers, std::vector<doc::LayerId>{merged.id});
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Merge Layers"}));
    // Nothing else is visible, so the merged layer is what the canvas showed.
    expect_pixels(merged, before, "merge layers");
    run(e, "edit.undo");
    run(e, "edit.redo");
    EXPECT_EQ(e.active()->selected_layers, std::vector<doc::LayerId>{merged.id});
}

// The merged layer stays in G, which goes on giving it G's opacity, blend
// and mask: the canvas is what it was, G's look applied once.
TEST(MergeLayers, LayersOfOneGroupMergeWithoutTheGroupsLookTwice) {
    Engine e;
    doc::Document d = grouped_document();
    d.layers.erase(1);  // c
    const compose::RgbaF32Buffer before = canvas_of(d);
    testing::open(e, std::move(d));
    testing::select_layers(e, {id_of(e, "a"), id_of(e, "b")}, id_of(e, "a"));
    run(e, "layer.mergeLayers");
    ASSERT_EQ(top_names(e), Names({"G"}));
    ASSERT_EQ(testing::names_of(layer_named(e, "G")->children()), Names({"b"}));
    const compose::RgbaF32Buffer after = canvas_of(e.active()->doc());
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < after.pixels.size(); ++i)
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(after.pixels[i][c] - before.pixels[i][c]));
    EXPECT_LE(worst, 2.0f / 255.0f);
}

TEST(MergeLayers, AGroupWithItsOwnChildMergesTheGroupOnce) {
    Engine e;
    doc::Document d = grouped_document();
    const compose::RgbaF32Buffer before = canvas_of(d);
    testing::open(e, std::move(d));
    testing::select_layers(e, {id_of(e, "G"), id_of(e, "b"), id_of(e, "c")}, id_of(e, "b"));
    run(e, "layer.mergeLayers");
    ASSERT_EQ(top_names(e), Names({"c"}));
    expect_pixels(e.active()->doc().layers[0], before, "group and child");
}

TEST(MergeLayers, HiddenLayersGoAndAllHiddenIsRefused) {
    Engine e;
    doc::Layer hidden = filled_layer("hidden", {0, 0, 40, 24}, {0, 0, 1, 1});
    hidden.visible = false;
    doc::Layer shown = filled_layer("shown", {4, 4, 8, 8}, {1, 0, 0, 1});
    doc::Document d = doc_of({std::move(shown), std::move(hidden)});
    testing::open(e, d);
    testing::select_layers(e, {id_of(e, "shown"), id_of(e, "hidden")}, id_of(e, "shown"));
    run(e, "layer.mergeLayers");
    ASSERT_EQ(top_names(e), Names({"hidden"}));
    const doc::Layer& merged = e.active()->doc().layers[0];
    EXPECT_TRUE(merged.visible);
    EXPECT_EQ(merged.content_as<doc::RasterContent>()->surface.content_bounds(), (geom::Rect{4, 4, 8, 8}));

    Engine all_hidden;
    d.layers.edit(0, [](doc::Layer& l) { l.visible = false; });
    testing::open(all_hidden, d);
    testing::select_layers(all_hidden, {d.layers[0].id, d.layers[1].id}, d.layers[0].id);
    EXPECT_EQ(error_of(all_hidden, "layer.mergeLayers"), "the selected layers are all hidden");
}

TEST(MergeLayers, OneSelectedLayerIsMergeDown) {
    Engine e;
    testing::open(e, doc_of({testing::pixel_layer("A"), testing::pixel_layer("B", 3, 3)}));
    EXPECT_EQ(run(e, "layer.mergeLayers"), nullptr);
    EXPECT_EQ(top_names(e), Names({"A"}));
    EXPECT_EQ(testing::history_of(e), Names({"Open", "Merge Down"}));
    EXPECT_EQ(error_of(e, "layer.mergeLayers"), "no layer below to merge into");
}

TEST(MergeLayers, CmykPixelsAreConvertedFromTheComposite) {
    Engine e;
    doc::Document d = doc::Document::new_empty("Doc", 8, 8, color::ColorMode::Cmyk, color::SampleType::U8);
    const color::PixelFormat cmyk{color::ColorMode::Cmyk, color::SampleType::U8, true};
    for (int i = 0; i < 2; ++i) {
        raster::Surface s(cmyk);
        s.fill_rect({i * 4, 0, i * 4 + 4, 8}, std::vector<float>{0.1f + 0.5f * static_cast<float>(i), 0.7f, 0.2f, 0.1f, 1});
        d.layers.push_back(doc::Layer::create(fmt::format("L{}", i), doc::RasterContent{std::move(s)}));
    }
    const compose::RgbaF32Buffer before = canvas_of(d);
    testing::open(e, std::move(d));
    testing::select_layers(e, {id_of(e, "L0"), id_of(e, "L1")}, id_of(e, "L1"));
    run(e, "layer.mergeLayers");
    const doc::Layer& merged = e.active()->doc().layers[0];
    EXPECT_EQ(merged.content_as<doc::RasterContent>()->surface.format, cmyk);
    expect_pixels(merged, before, "cmyk");
}

}  // namespace
}  // namespace lf::commands
