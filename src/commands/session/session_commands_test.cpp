// The engine driven with JSON, as automation drives it: the session and
// document commands, file.new, undo and redo, coalescing and the error texts.

#include <gtest/gtest.h>

#include "engine/commit.h"
#include "engine/engine_test_util.h"
#include "engine/history.h"
#include "engine/registry.h"
#include "commands/engine_names.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;

TEST(CommandList, PublishesEveryDescriptorInRegistryOrderWithAvailability) {
    Engine e;
    const Json list = run(e, "command.list");
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), command_registry().size());
    EXPECT_EQ(list.size(), 821u);
    EXPECT_EQ(list[0].dump(),
              R"({"enabled":true,"id":"file.new","label":"New…","menu":["File"],"params":"{\"width\":u32=1920,\"height\":u32=1080,\"mode\":\"rgb|gray|cmyk|lab\"=\"rgb\",\"depth\":8|16|32=8,\"background\":\"white|black|backgroundColor|transparent|#rrggbb\"=\"white\",\"resolution\":ppi=72,\"name\":str}","shortcut":"Cmd+N"})");
    for (std::size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i]["id"], std::string(command_registry()[i].id)) << i;
    const auto entry = [&](std::string_view id) { return list[*command_position(id)]; };
    EXPECT_EQ(entry("document.inspect")["enabled"], false);
    EXPECT_EQ(entry("edit.undo")["enabled"], false);
    EXPECT_EQ(entry("document.pixel")["shortcut"], nullptr);
    EXPECT_EQ(entry("layer.arrange.bringToFront")["menu"], Json({"Layer", "Arrange"}));
    EXPECT_EQ(entry("image.adjustments.levels")["shortcut"], "Cmd+L");
    run(e, "file.new");
    EXPECT_EQ(run(e, "command.list")[*command_position("document.inspect")]["enabled"], true);
}

TEST(FileNew, DefaultsGiveAWhiteBackgroundDocument) {
    Engine e;
    EXPECT_EQ(run(e, "file.new"), Json({{"document", 0}}));
    const Json d = run(e, "document.inspect");
    EXPECT_EQ(d["name"], "Untitled");
    EXPECT_EQ(d["width"], 1920);
    EXPECT_EQ(d["height"], 1080);
    EXPECT_EQ(d["mode"], "Rgb");
    EXPECT_EQ(d["depth"], 8);
    EXPECT_EQ(d["resolution"], 72.0);
    EXPECT_EQ(d["history"], Json({"Open"}));
    EXPECT_EQ(d["revision"], 1);
    ASSERT_EQ(d["layers"].size(), 1u);
    EXPECT_EQ(d["layers"][0]["name"], "Background");
    EXPECT_EQ(d["activeLayer"], d["layers"][0]["id"]);
    EXPECT_EQ(d["selectedLayers"], Json::array({d["layers"][0]["id"]}));
    const doc::Layer* bg = e.active()->doc().background_layer();
    ASSERT_NE(bg, nullptr);
    float px[4];
    bg->content_as<doc::RasterContent>()->surface.pixel_f32(5, 5, px);
    EXPECT_EQ(std::vector<float>(px, px + 4), std::vector<float>({1, 1, 1, 1}));
    // A second document goes after the first and becomes active.
    EXPECT_EQ(run(e, "file.new", {{"name", "Two"}}), Json({{"document", 1}}));
    EXPECT_EQ(run(e, "session.inspect")["active"], 1);
}

TEST(FileNew, ClampsAndFallsBackInsteadOfFailing) {
    struct Case {
        Json params;
        std::string key;
        Json expected;
    };
    const Case cases[] = {
        {{{"width", 0}}, "width", 1},
        {{{"width", 1e9}}, "width", 300000},
        {{{"width", 640.5}}, "width", 641},
        {{{"width", -7}}, "width", 1},
        {{{"width", "640"}}, "width", 1920},
        {{{"height", 2.4}}, "height", 2},
        {{{"mode", "RGB"}}, "mode", "Rgb"},
        {{{"mode", "grey"}}, "mode", "Rgb"},
        {{{"mode", "grayscale"}}, "mode", "Grayscale"},
        {{{"mode", "lab"}}, "mode", "Lab"},
        {{{"depth", 16.0}}, "depth", 8},
        {{{"depth", 16}}, "depth", 16},
        {{{"depth", 32}}, "depth", 32},
        {{{"resolution", 0}}, "resolution", 1.0},
        {{{"resolution", 50000}}, "resolution", 30000.0},
        {{{"name", ""}}, "name", ""},
        {{{"name", 5}}, "name", "Untitled"},
    };
    for (const auto& c : cases) {
        Engine e;
        run(e, "file.new", c.params);
        EXPECT_EQ(run(e, "document.inspect")[c.key], c.expected) << c.params.dump();
    }
}

TEST(FileNew, BackgroundChoices) {
    const auto background_pixel = [](Engine& e) {
        const doc::Layer& l = e.active()->doc().layers[0];
        std::vector<float> px(4);
        l.content_as<doc::RasterContent>()->surface.pixel_f32(0, 0, px);
        return px;
    };
    Engine e;
    e.tools.background = {0.2f, 0.4f, 0.6f, 0.5f};
    run(e, "file.new", {{"background", "#ff000080"}});
    EXPECT_EQ(background_pixel(e), std::vector<float>({1, 0, 0, 128 / 255.0f}));
    run(e, "file.new", {{"background", "White"}});
    EXPECT_EQ(background_pixel(e), std::vector<float>({1, 1, 1, 1}));
    run(e, "file.new", {{"background", "black"}});
    EXPECT_EQ(background_pixel(e), std::vector<float>({0, 0, 0, 1}));
    run(e, "file.new", {{"background", "backgroundColor"}});
    EXPECT_EQ(background_pixel(e), std::vector<float>({51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}));
    run(e, "file.new", {{"background", "transparent"}});
    const Json d = run(e, "document.inspect");
    ASSERT_EQ(d["layers"].size(), 1u);
    EXPECT_EQ(d["layers"][0]["name"], "Layer 1");
    EXPECT_EQ(e.active()->doc().background_layer(), nullptr);
    EXPECT_EQ(background_pixel(e), std::vector<float>({0, 0, 0, 0}));
}

TEST(FileNew, HugeCanvasCostsNoPixelMemory) {
    Engine e;
    run(e, "file.new", {{"width", 300000}, {"height", 300000}});
    const doc::Document& d = e.active()->doc();
    EXPECT_EQ(d.size.width, 300000);
    EXPECT_EQ(document_pixel_bytes(d), 0u);
    std::vector<float> px(4);
    d.layers[0].content_as<doc::RasterContent>()->surface.pixel_f32(299999, 299999, px);
    EXPECT_EQ(px, std::vector<float>({1, 1, 1, 1}));
}

TEST(SessionInspect, ListsDocumentsAndColours) {
    Engine e;
    EXPECT_EQ(run(e, "session.inspect"),
              Json::parse(R"({"active":null,"background":[1.0,1.0,1.0,1.0],"documents":[],"foreground":[0.0,0.0,0.0,1.0]})"));
    run(e, "file.new", {{"name", "A"}, {"width", 10}, {"height", 20}});
    EXPECT_EQ(run(e, "session.inspect")["documents"],
              Json::parse(R"([{"dirty":false,"height":20,"index":0,"name":"A","path":null,"revision":1,"width":10}])"));
}

// Edits the active document as a run operation would, through the shared commit.
void edit_active(Engine& e, std::string label, const std::function<void(doc::Document&)>& fn) {
    DocState& s = *e.active();
    doc::Document copy = s.doc();
    fn(copy);
    commit_document_edit(e, s, std::move(copy), s.active_layer, std::move(label));
}

TEST(DocumentInspect, WidensFloatsExactlyAndTagsAdjustments) {
    Engine e;
    doc::Document d = testing::document_with({testing::pixel_layer("P", 3, 4)});
    d.layers.push_back(doc::Layer::create("Inv", doc::AdjustmentContent{doc::Invert{}}));
    d.layers.push_back(doc::Layer::create("Post", doc::AdjustmentContent{doc::Posterize{4}}));
    doc::ChannelMixer mixer;
    d.layers.push_back(doc::Layer::create("Mix", doc::AdjustmentContent{mixer}));
    doc::Layer group = doc::Layer::create_group("G");
    group.edit_children([](doc::LayerList& c) {
        c.push_back(testing::pixel_layer("A"));
        c.push_back(testing::pixel_layer("B"));
    });
    d.layers.push_back(std::move(group));
    d.layers.edit(0, [](doc::Layer& l) { l.opacity = 0.3f; });
    e.add_document(std::move(d), std::nullopt);
    const Json j = run(e, "document.inspect");
    const std::string text = j.dump();
    EXPECT_NE(text.find("\"opacity\":0.30000001192092896"), std::string::npos);
    const Json& layers = j["layers"];
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0]["name"], "G");
    EXPECT_EQ(layers[0]["children"][0]["name"], "B");  // topmost first
    EXPECT_EQ(layers[0]["children"][1]["name"], "A");
    EXPECT_EQ(layers[1]["adjustment"]["ChannelMixer"].contains("cmyk"), false);
    EXPECT_EQ(layers[2]["adjustment"], Json({{"Posterize", {{"levels", 4}}}}));
    EXPECT_EQ(layers[3]["adjustment"], "Invert");
    EXPECT_EQ(layers[4]["bounds"], Json({3, 4, 1, 1}));
    EXPECT_EQ(layers[4]["kind"], "Pixel");
    EXPECT_FALSE(layers[4].contains("blendIf"));
    EXPECT_FALSE(layers[4].contains("blendClipped"));
    EXPECT_EQ(j["hasSelection"], false);
    EXPECT_EQ(j["selectionBounds"], nullptr);
    EXPECT_EQ(j["variables"], nullptr);
}

TEST(DocumentInspect, KeysOnlyPresentWhenNotDefault) {
    Engine e;
    doc::Layer l = testing::pixel_layer("P");
    l.blend_clipped = false;
    l.knockout = doc::Knockout::Deep;
    l.excluded_channels = 0b010;
    l.blend_if.set_channel(1, std::array<std::uint8_t, 8>{10, 20, 255, 255, 0, 0, 255, 255});
    doc::Document d = testing::document_with({std::move(l)});
    d.selection = raster::Surface(color::kGray8);
    d.variables.data_sets.push_back(doc::DataSet{"Set 1", {}});
    e.add_document(std::move(d), std::nullopt);
    const Json j = run(e, "document.inspect");
    const Json& layer = j["layers"][0];
    EXPECT_EQ(layer["blendClipped"], false);
    EXPECT_EQ(layer["knockout"], "deep");
    EXPECT_EQ(layer["channels"], Json({true, false, true, true}));
    EXPECT_EQ(layer["blendIf"], Json::parse(R"([{"channel":1,"thisLayer":[10,20,255,255],"underlying":[0,0,255,255]}])"));
    EXPECT_EQ(j["selectionBounds"], Json({0, 0, 0, 0}));
    EXPECT_EQ(j["variables"], Json::parse(R"({"active":null,"dataSets":["Set 1"],"defs":[]})"));
}

TEST(DocumentMove, KeepsTheActiveDocumentActive) {
    Engine e;
    for (const char* n : {"A", "B", "C"}) run(e, "file.new", {{"name", n}});
    EXPECT_EQ(run(e, "document.move", {{"document", 2}, {"to", 0}}), Json({{"document", 0}}));
    const auto names = [&] {
        std::string s;
        for (const auto& d : e.documents) s += d.doc().name;
        return s;
    };
    EXPECT_EQ(names(), "CAB");
    EXPECT_EQ(e.active_document, 0u);
    EXPECT_EQ(run(e, "document.move", {{"to", 99}}), Json({{"document", 2}}));
    EXPECT_EQ(names(), "ABC");
    EXPECT_EQ(e.active_document, 2u);
    EXPECT_EQ(error_of(e, "document.move", {{"to", 1.0}}),
              "invalid parameters for `document.move`: `to` must be a tab index");
    EXPECT_EQ(error_of(e, "document.move", {{"to", -1}}),
              "invalid parameters for `document.move`: `to` must be a tab index");
    EXPECT_EQ(error_of(e, "document.move", {{"document", "x"}, {"to", 0}}),
              "invalid parameters for `document.move`: `document` must be a tab index");
    EXPECT_EQ(error_of(e, "document.move", Json::object()), "invalid parameters for `document.move`: missing `to`");
    EXPECT_EQ(error_of(e, "document.move", {{"document", 3}, {"to", 0}}), "no active document");
}

TEST(DocumentActivate, ChoosesByIndexAndRefusesOthers) {
    Engine e;
    run(e, "file.new");
    run(e, "file.new");
    EXPECT_EQ(run(e, "document.activate", {{"document", 0}}), nullptr);
    EXPECT_EQ(e.active_document, 0u);
    EXPECT_EQ(error_of(e, "document.activate", {{"document", 5}}), "no active document");
    EXPECT_EQ(e.active_document, 0u);
    EXPECT_EQ(error_of(e, "document.activate", Json::object()),
              "invalid parameters for `document.activate`: missing `document`");
}

TEST(FileClose, ActiveDocumentFollowsTheClosedPosition) {
    Engine e;
    for (const char* n : {"A", "B", "C"}) run(e, "file.new", {{"name", n}});
    run(e, "file.close", {{"document", 0}});  // C was active
    EXPECT_EQ(e.active()->doc().name, "B");
    run(e, "file.close");  // closes B, the last becomes active
    EXPECT_EQ(e.active()->doc().name, "C");
    run(e, "file.close");
    EXPECT_EQ(e.active_document, std::nullopt);
    EXPECT_EQ(error_of(e, "file.close"), "command `file.close` is not available right now: no document open");
}

TEST(FileClose, AFailedSmartObjectWriteBackKeepsTheDocumentOpen) {
    Engine e;
    run(e, "file.new", {{"name", "Parent"}});
    run(e, "file.new", {{"name", "Contents"}});
    const std::uint64_t parent = e.documents[0].id();
    const std::uint64_t contents = e.documents[1].id();
    e.smart_object_links.push_back({contents, parent, 1});
    int writes = 0;
    e.hooks.update_smart_object_contents = [&](Engine&, std::size_t) -> std::expected<void, CommandError> {
        ++writes;
        return std::unexpected(CommandError::failed("the linked file `x.psb` is missing"));
    };
    // Unchanged contents are not written back.
    run(e, "file.new");
    run(e, "document.activate", {{"document", 1}});
    edit_active(e, "Edit", [](doc::Document& d) { d.name = "Contents*"; });
    EXPECT_EQ(error_of(e, "file.close"), "the linked file `x.psb` is missing");
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(e.documents.size(), 3u);
    EXPECT_EQ(e.documents[1].doc().name, "Contents*");
    EXPECT_EQ(e.smart_object_links.size(), 1u);
    // Once the write-back succeeds the document closes and its link goes.
    e.hooks.update_smart_object_contents = [&](Engine&, std::size_t) -> std::expected<void, CommandError> { return {}; };
    run(e, "file.close");
    EXPECT_EQ(e.documents.size(), 2u);
    EXPECT_TRUE(e.smart_object_links.empty());
}

TEST(UndoRedo, StepsThroughHistoryAndRestoresTheLayerSelection) {
    Engine e;
    e.add_document(testing::document_with({testing::pixel_layer("A"), testing::pixel_layer("B")}), std::nullopt);
    const doc::LayerId a = e.active()->doc().layers[0].id;
    const doc::LayerId b = e.active()->doc().layers[1].id;
    EXPECT_EQ(error_of(e, "edit.undo"), "command `edit.undo` is not available right now: nothing to undo");
    DocState& s = *e.active();
    s.active_layer = a;
    edit_active(e, "First", [](doc::Document& d) { d.name = "1"; });
    s.active_layer = b;
    edit_active(e, "Second", [](doc::Document& d) { d.name = "2"; });
    EXPECT_EQ(run(e, "document.inspect")["history"], Json({"Open", "First", "Second"}));
    EXPECT_EQ(run(e, "edit.undo"), true);
    EXPECT_EQ(s.doc().name, "1");
    EXPECT_EQ(s.active_layer, a);
    EXPECT_EQ(run(e, "edit.undo"), true);
    EXPECT_EQ(s.doc().name, "Doc");
    EXPECT_EQ(s.history.redo_states.size(), 2u);
    EXPECT_EQ(run(e, "edit.redo"), true);
    EXPECT_EQ(s.doc().name, "1");
    EXPECT_EQ(s.revision, 6u);
    EXPECT_TRUE(s.is_dirty());
    // A new edit after an undo empties the redo list.
    edit_active(e, "Third", [](doc::Document& d) { d.name = "3"; });
    EXPECT_EQ(error_of(e, "edit.redo"), "command `edit.redo` is not available right now: nothing to redo");
}

TEST(Coalesce, RepeatedKeysMergeIntoOneStepUntilUndo) {
    Engine e;
    e.add_document(testing::document_with({testing::pixel_layer("A")}), std::nullopt);
    DocState& s = *e.active();
    const auto edit_with_key = [&](const char* key, const char* name) {
        e.coalesce = key ? std::optional<std::string>(key) : std::nullopt;
        edit_active(e, "Drag", [&](doc::Document& d) { d.name = name; });
        e.coalesce.reset();
    };
    edit_with_key("k", "a");
    edit_with_key("k", "b");
    edit_with_key("k", "c");
    EXPECT_EQ(s.history.undo_states.size(), 1u);
    EXPECT_EQ(s.doc().name, "c");
    edit_with_key("j", "d");
    EXPECT_EQ(s.history.undo_states.size(), 2u);
    e.undo();
    edit_with_key("j", "e");  // undo forgot the key: a new step
    EXPECT_EQ(s.history.undo_states.size(), 2u);
    EXPECT_EQ(s.history.state_labels(), (std::vector<std::string>{"Open", "Drag", "Drag"}));
    e.undo();
    EXPECT_EQ(s.doc().name, "c");
    e.undo();
    EXPECT_EQ(s.doc().name, "Doc");
}

TEST(CommandErrors, DisplayTexts) {
    Engine e;
    EXPECT_EQ(error_of(e, "foo.bar", Json::array()), "unknown command `foo.bar`");
    EXPECT_EQ(error_of(e, "session.inspect", Json::array()),
              "invalid parameters for `session.inspect`: params must be a JSON object");
    EXPECT_EQ(error_of(e, "document.inspect"), "command `document.inspect` is not available right now: no document open");
    EXPECT_EQ(error_of(e, "filter.vanishingPoint"),
              "command `filter.vanishingPoint` is not available right now: not implemented yet");
    EXPECT_EQ(CommandError::no_such_layer(7).message(), "no such layer LayerId(7)");
    EXPECT_EQ(CommandError::failed("").message(), "");
    EXPECT_EQ(CommandError::cancelled().message(), "cancelled");
    EXPECT_EQ(CommandError::no_active_document().message(), "no active document");
    // Null params are accepted.
    EXPECT_TRUE(e.execute("session.inspect", nullptr).has_value());
}

}  // namespace
}  // namespace lf::commands

namespace lf::commands {
namespace {

TEST(DocumentPixel, ReadsOneCompositePixel) {
    Engine e;
    EXPECT_EQ(testing::error_of(e, "document.pixel"),
              "command `document.pixel` is not available right now: no document open");
    e.add_document(testing::document_with({testing::pixel_layer("P", 0, 0, {1, 0, 0, 1}),
                                           testing::pixel_layer("Q", 3, 2, {0, 0, 1, 0.5f})}),
                   std::nullopt);
    EXPECT_EQ(testing::run(e, "document.pixel"), Json({1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(testing::run(e, "document.pixel", {{"x", -5}}), Json({0.0, 0.0, 0.0, 0.0}));
    const Json half = testing::run(e, "document.pixel", {{"x", 2.6}, {"y", 2}});
    EXPECT_NEAR(half[3].get<double>(), 128 / 255.0, 1e-6);
    EXPECT_EQ(testing::error_of(e, "document.pixel", {{"x", 2147483648ll}}),
              "invalid parameters for `document.pixel`: x must fit in 32 bits");
}

}  // namespace
}  // namespace lf::commands
