#include "engine/preferences.h"

#include <gtest/gtest.h>

namespace lf::engine {
namespace {

using Json = nlohmann::json;

TEST(PreferencesRecord, FreshRecordRoundTripsThroughItsTree) {
    const Preferences fresh;
    const Json tree = preferences_to_json(fresh);
    EXPECT_EQ(tree.size(), 29u);
    EXPECT_TRUE(tree["performance"]["renderingMode"].is_null());
    EXPECT_EQ(tree["performance"]["gpuBackend"], "auto");
    EXPECT_EQ(tree["interface"]["uiScale"], "auto");
    EXPECT_EQ(tree["rawDefaults"]["bitDepth"], "16");
    EXPECT_EQ(tree["menus"]["hidden"].size(), 143u);
    EXPECT_EQ(tree["menus"]["hidden"].back(), "window.workspace.pixelArt");
    EXPECT_EQ(tree["menus"]["defaultsVersion"], 6);
    EXPECT_EQ(tree["scratchDisks"]["disks"][0]["path"], "(system temp)");
    auto back = preferences_from_json_value(tree);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, fresh);
}

TEST(PreferencesRecord, ChangedValuesSurviveTheTree) {
    Preferences p;
    p.interface.theme = Theme::Ocean;
    p.interface.ui_scale = UiScale::V150;
    p.performance.rendering_mode = RenderingMode::Gpu;
    p.shortcuts["file.open"] = "Cmd+O";
    p.recent_opened["/a.png"] = 18446744073709551615ull;
    p.panel_layout = Json::array({1, {{"x", 2}}});
    p.dialogs["d"] = Json::object({{"k", true}});
    p.script_events.bindings.push_back({"everything", std::nullopt, Json::array(), "n"});
    const Json tree = preferences_to_json(p);
    EXPECT_EQ(tree["interface"]["uiScale"], "150");
    EXPECT_EQ(tree["scriptEvents"]["bindings"][0]["script"], nullptr);
    auto back = preferences_from_json_value(tree);
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(*back, p);
}

struct ReadCase {
    const char* name;
    const char* json;
    const char* error;  // empty: reads as the default record (after `check`)
};

TEST(PreferencesRecord, ReadingRules) {
    const ReadCase cases[] = {
        {"empty object", "{}", ""},
        {"unknown keys skipped", R"({"general":{},"foo":1,"colorSettings":{"x":1}})", ""},
        {"wrong case skipped", R"({"Interface":{"theme":"pink"}})", ""},
        {"empty array", "[]", ""},
        {"bool in quotes", R"({"workspaceLocked":"true"})",
         "invalid type: string \"true\", expected a boolean"},
        {"unlisted theme", R"({"interface":{"theme":"pink"}})",
         "unknown variant `pink`, expected one of `kivalo`, `midnight`, `anthracite`, `slate`, `pearl`, "
         "`aubergine`, `ocean`"},
        {"first failure in key order", R"({"general":{"colorPicker":1},"cursors":{"painting":"x"}})",
         "unknown variant `x`, expected one of `standard`, `precise`, `normalTip`, `fullSizeTip`"},
        {"root null", "null", "invalid type: null, expected struct Preferences"},
        {"root number", "5", "invalid type: integer `5`, expected struct Preferences"},
        {"uiScale as number", R"({"interface":{"uiScale":100}})",
         "invalid type: integer `100`, expected string or map"},
        {"whole number as float", R"({"performance":{"historyStates":2.5}})",
         "invalid type: floating point `2.5`, expected u32"},
        {"whole number too large", R"({"performance":{"historyStates":4294967296}})",
         "invalid value: integer `4294967296`, expected u32"},
        {"workspaces not a map", R"({"workspaces":[]})", "invalid type: sequence, expected a map"},
        {"binding name null", R"({"scriptEvents":{"bindings":[{"name":null}]}})",
         "invalid type: null, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = preferences_from_json_value(Json::parse(c.json));
        if (*c.error) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error(), c.error);
        } else {
            ASSERT_TRUE(r.has_value()) << r.error();
            EXPECT_EQ(*r, Preferences{});
        }
    }
}

TEST(PreferencesRecord, ArrayFormAndItsLengthLimit) {
    Preferences p;
    p.workspace_locked = true;
    p.general.beep_when_done = true;
    const Json tree = preferences_to_json(p);
    Json arr = Json::array();
    for (const char* k : {"general", "interface", "workspace", "tools", "historyLog", "fileHandling", "export",
                          "performance", "scratchDisks", "cursors", "transparencyAndGamut", "unitsAndRulers",
                          "guidesGridAndSlices", "plugIns", "type", "enhancedControls", "rawDefaults",
                          "integrations", "shortcuts", "recentOpened", "menus", "toolbar", "userDictionary",
                          "workspaces", "workspaceLocked", "panelLayout", "dialogs", "scriptEvents",
                          "recentNewDocuments"})
        arr.push_back(tree.at(k));
    auto r = preferences_from_json_value(arr);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, p);
    arr.push_back(1);
    r = preferences_from_json_value(arr);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "invalid length 30, expected fewer elements in array");
}

TEST(PreferencesRecord, StoredCustomisationWithoutVersionReadsZero) {
    auto r = preferences_from_json_value(Json::parse(R"({"menus":{"colors":{"a.b":"red"}},"toolbar":{}})"));
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->menus.defaults_version, 0u);
    EXPECT_EQ(r->menus.hidden, default_hidden_menu_commands());
    EXPECT_EQ(r->toolbar.defaults_version, 0u);
    EXPECT_EQ(r->toolbar.hidden.size(), 6u);
    EXPECT_EQ(Preferences{}.toolbar.defaults_version, 6u);
}

}  // namespace
}  // namespace lf::engine
