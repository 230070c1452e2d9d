#include "engine/preferences_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "compose/effects_cache.h"
#include "compose/psblend.h"
#include "engine/engine.h"

namespace lf::engine {
namespace {

using Json = nlohmann::json;

TEST(PreferencesDocument, FileEngineFileUnchanged) {
    Engine first;
    first.prefs.interface.theme = Theme::Ocean;
    first.prefs.shortcuts["file.new"] = "Cmd+Alt+N";
    first.color_settings.working_rgb = "display-p3";
    first.stored_presets = Json{{"gradients", Json::array({{{"name", "Mine"}}})}};
    const Json doc = preferences_json(first);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc.size(), 32u);

    Engine second;
    ASSERT_TRUE(apply_preferences_document(second, doc.dump()).has_value());
    EXPECT_EQ(preferences_json(second), doc);
    EXPECT_EQ(second.prefs, first.prefs);
    EXPECT_EQ(second.stored_presets, first.stored_presets);
    EXPECT_EQ(second.prefs_revision, 1u);
}

TEST(PreferencesDocument, FailedLoadKeepsTheDefaults) {
    const std::pair<const char*, const char*> cases[] = {
        {"{", "preferences: EOF while parsing an object at line 1 column 1"},
        {R"({"interface":{"theme":"pink"}})",
         "preferences: unknown variant `pink`, expected one of `kivalo`, `midnight`, `anthracite`, `slate`, `pearl`, "
         "`aubergine`, `ocean`"},
        {"[1]", "preferences: invalid type: integer `1`, expected struct General"},
    };
    for (const auto& [text, message] : cases) {
        Engine e;
        auto r = apply_preferences_document(e, text);
        ASSERT_FALSE(r.has_value()) << text;
        EXPECT_EQ(r.error(), message);
        EXPECT_EQ(e.prefs, Preferences{});
        EXPECT_EQ(e.prefs_revision, 0u);
    }
}

TEST(PreferencesDocument, Migrations) {
    struct Case {
        const char* name;
        const char* json;
        std::function<void(const Engine&)> check;
    };
    const auto& defaults = default_hidden_menu_commands();
    const Case cases[] = {
        {"old theme without language", R"({"interface":{"theme":"slate"}})",
         [](const Engine& e) {
             EXPECT_EQ(e.prefs.interface.theme, Theme::Kivalo);
             EXPECT_EQ(e.prefs.interface.language, "zh-cn");
         }},
        {"old theme with auto language", R"({"interface":{"theme":"slate","language":"auto"}})",
         [](const Engine& e) { EXPECT_EQ(e.prefs.interface.theme, Theme::Kivalo); }},
        {"chosen theme and language kept", R"({"interface":{"theme":"slate","language":"en"}})",
         [](const Engine& e) {
             EXPECT_EQ(e.prefs.interface.theme, Theme::Slate);
             EXPECT_EQ(e.prefs.interface.language, "en");
         }},
        {"menus without version get the whole default list", R"({"menus":{"hidden":["my.cmd"]}})",
         [&](const Engine& e) {
             ASSERT_EQ(e.prefs.menus.hidden.size(), defaults.size() + 1);
             EXPECT_EQ(e.prefs.menus.hidden[0], "my.cmd");
             EXPECT_EQ(e.prefs.menus.defaults_version, 6u);
         }},
        {"menus at version 3 get the later rows", R"({"menus":{"hidden":["edit.menus"],"defaultsVersion":3}})",
         [](const Engine& e) {
             EXPECT_EQ(e.prefs.menus.hidden, (std::vector<std::string>{"edit.menus", "type.antiAlias.none",
                                                                        "file.automate.createDroplet", "edit.toolbar"}));
             EXPECT_EQ(e.prefs.menus.defaults_version, 6u);
         }},
        {"menus at version 7 left alone", R"({"menus":{"hidden":[],"defaultsVersion":7}})",
         [](const Engine& e) {
             EXPECT_TRUE(e.prefs.menus.hidden.empty());
             EXPECT_EQ(e.prefs.menus.defaults_version, 7u);
         }},
        {"toolbar without version", R"({"toolbar":{"hidden":["Note","Brush"]}})",
         [](const Engine& e) {
             EXPECT_EQ(e.prefs.toolbar.hidden,
                       (std::vector<std::string>{"Note", "Brush", "Count", "HistoryBrush", "MagicEraser", "Polygon",
                                                 "Triangle"}));
             EXPECT_EQ(e.prefs.toolbar.defaults_version, 6u);
         }},
        {"toolbar at version 2 only versioned", R"({"toolbar":{"hidden":[],"defaultsVersion":2}})",
         [](const Engine& e) {
             EXPECT_TRUE(e.prefs.toolbar.hidden.empty());
             EXPECT_EQ(e.prefs.toolbar.defaults_version, 6u);
         }},
        {"unreadable colour settings fall back to the defaults", R"({"colorSettings":5})",
         [](const Engine& e) { EXPECT_EQ(e.color_settings, ColorSettings{}); }},
        {"text gamma clamped", R"({"colorSettings":{"blendTextGamma":9}})",
         [](const Engine&) { EXPECT_EQ(compose::psblend::text_gamma(), 2.2f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        e.color_settings.working_rgb = "display-p3";
        ASSERT_TRUE(apply_preferences_document(e, c.json).has_value());
        c.check(e);
    }
    compose::psblend::set_text_gamma(compose::psblend::kDefaultTextGamma);
}

TEST(PreferencesDocument, WithoutColorSettingsTheEnginesStay) {
    Engine e;
    e.color_settings.intent = "perceptual";
    ASSERT_TRUE(apply_preferences_document(e, "{}").has_value());
    EXPECT_EQ(e.color_settings.intent, "perceptual");
    EXPECT_TRUE(preferences_json(e)["presets"].is_null());
}

}  // namespace
}  // namespace lf::engine

namespace lf::engine {
namespace {

TEST(ApplyPerformancePrefs, EffectsCacheBudget) {
    Engine e;
    e.prefs.performance.effect_cache_mb = 0;
    e.apply_performance_prefs();
    EXPECT_EQ(compose::effects_cache_budget_bytes(), 1048576u);
    e.prefs = Preferences{};
    e.apply_performance_prefs();
    EXPECT_EQ(compose::effects_cache_budget_bytes(), 768ull << 20);
}

}  // namespace
}  // namespace lf::engine
