#include "engine/preference_values.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace lf::engine {
namespace {

using Json = nlohmann::json;

TEST(FormatShortcut, CanonicalForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"cmd+shift+n", "Cmd+Shift+N"},
        {"Shift+Cmd+N", "Cmd+Shift+N"},
        {"\u2318+\u21e7+n", "Cmd+Shift+N"},
        {"Control+Option+f12", "Ctrl+Alt+F12"},
        {"meta+super+k", "Cmd+K"},
        {"+", "+"},
        {"Cmd++", "Cmd++"},
        {"Cmd+Shift+++", "Cmd+Shift++"},
        {"Cmd++K", "Cmd+K"},
        {"Cmd+K++", nullptr},
        {"Cmd+Shift", nullptr},
        {"Cmd+", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"Cmd+A+B", nullptr},
        {"Cmd + K", nullptr},
        {"escape", "Escape"},
        {"ESC", "Esc"},
        {"pageUp", "Pageup"},
        {"PAGEDOWN", "Pagedown"},
        {"space", "Space"},
        {"1", "1"},
        {"a", "A"},
        {"\u00df", "SS"},
        {"\u00e9", "\u00c9"},
        {"F012", "F012"},
        {"Cmd+[", "Cmd+["},
        {"Cmd+10", "Cmd+10"},
        {"  ctrl+alt+delete\t", "Ctrl+Alt+Delete"},
        {"shift+shift+x", "Shift+X"},
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        const auto got = format_shortcut(in);
        if (want) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, want);
        } else {
            EXPECT_FALSE(got.has_value()) << *got;
        }
    }
}

TEST(PrefTree, GetAndSetByPath) {
    Json tree = preferences_to_json(Preferences{});
    tree["shortcuts"]["file.open"] = "Cmd+O";
    tree["menus"]["colors"]["filter.blur.smartBlur"] = "red";
    ASSERT_NE(pref_tree_get(tree, "shortcuts.file.open"), nullptr);
    EXPECT_EQ(*pref_tree_get(tree, "shortcuts.file.open"), "Cmd+O");
    EXPECT_EQ(*pref_tree_get(tree, "menus.colors.filter.blur.smartBlur"), "red");
    EXPECT_EQ(*pref_tree_get(tree, "performance.historyStates"), 50);
    EXPECT_EQ(pref_tree_get(tree, ""), &tree);
    EXPECT_EQ(pref_tree_get(tree, "performance.nope"), nullptr);
    EXPECT_EQ(pref_tree_get(tree, "performance.historyStates.x"), nullptr);

    EXPECT_TRUE(pref_tree_set(tree, "shortcuts.edit.undo", "Cmd+Z").has_value());
    EXPECT_EQ(tree["shortcuts"]["edit.undo"], "Cmd+Z");
    EXPECT_TRUE(pref_tree_set(tree, "menus.colors.a.b", "blue").has_value());
    EXPECT_EQ(tree["menus"]["colors"]["a.b"], "blue");

    struct Refusal {
        const char* path;
        const char* message;
    };
    const Refusal refusals[] = {
        {"performance.nope", "unknown preference `performance.nope`"},
        {"nope.key", "unknown preference `nope.key`"},
        {"nope", "unknown preference `nope`"},
        {"", "empty path"},
        {"performance.historyStates.x", "`performance.historyStates.x` is not inside a section"},
    };
    for (const auto& r : refusals) {
        auto got = pref_tree_set(tree, r.path, 1);
        ASSERT_FALSE(got.has_value()) << r.path;
        EXPECT_EQ(got.error(), r.message);
    }
    Json broken = tree;
    broken["shortcuts"] = 5;
    EXPECT_EQ(pref_tree_set(broken, "shortcuts.a", "A").error(), "`shortcuts` is not a map");
    broken.erase("menus");
    EXPECT_EQ(pref_tree_set(broken, "menus.colors.a", "red").error(), "unknown preference `menus.colors.a`");
}

TEST(PrefTables, RangesChoicesColours) {
    EXPECT_EQ(pref_key_list("guidesGridAndSlices.gridlineEvery")->minimum, 0.001);
    EXPECT_EQ(pref_key_list("integrations.controlPort")->maximum, 65535);
    EXPECT_FALSE(pref_key_list("Performance.historyStates"));
    EXPECT_EQ(pref_enum_values("performance.gpuBackend")->size(), 6u);
    EXPECT_EQ(pref_enum_values("interface.uiScale")->back(), "300");
    EXPECT_FALSE(pref_enum_values("interface.language"));
    EXPECT_TRUE(pref_color_value("guidesGridAndSlices.gridColor"));
    EXPECT_TRUE(pref_color_value("interface.canvasCustomColor"));
    EXPECT_FALSE(pref_color_value("transparencyAndGamut.gridColors"));
    EXPECT_FALSE(pref_color_value("shortcuts.gridColor"));
    EXPECT_FALSE(pref_color_value("menus.colors.x.gridColor"));

    using Rgb = std::array<std::uint8_t, 3>;
    EXPECT_EQ(parse_hex_color("#4affff"), (Rgb{0x4a, 0xff, 0xff}));
    EXPECT_EQ(parse_hex_color("  ##FF0080 "), (Rgb{0xff, 0x00, 0x80}));
    EXPECT_EQ(parse_hex_color("ff0080"), (Rgb{0xff, 0x00, 0x80}));
    for (const char* bad : {"#fff", "#ff00800", "#gg0000", "", "#+f0000", "# ff0000"})
        EXPECT_FALSE(parse_hex_color(bad)) << bad;
}

TEST(SetPrefValue, RefusalsInCheckOrder) {
    struct Case {
        const char* path;
        Json value;
        const char* message;
    };
    const Case cases[] = {
        {"shortcuts.file.open", "Cmd+", "`Cmd+` is not a valid shortcut"},
        {"shortcuts.file.open", 5, "shortcut for `file.open` must be a string"},
        {"performance.gpuBackend", nullptr, "`performance.gpuBackend` must be one of auto|vulkan|dx12|metal|gl|cpu"},
        {"general.colorPicker", "Adobe", "`general.colorPicker` must be one of adobe|system (got `Adobe`)"},
        {"interface.uiScale", 100,
         "`interface.uiScale` must be one of auto|75|100|125|150|175|200|250|300"},
        {"interface.language", "", "`interface.language` must be `auto` or a language code such as `en` or `ja`"},
        {"interface.language", "en_US", "`interface.language` must be `auto` or a language code such as `en` or `ja`"},
        {"interface.language", "abcdefghijklmnopq",
         "`interface.language` must be `auto` or a language code such as `en` or `ja`"},
        {"interface.language", "fran\u00e7ais",
         "`interface.language` must be `auto` or a language code such as `en` or `ja`"},
        {"performance.historyStates", "50", "`performance.historyStates` must be a number"},
        {"performance.historyStates", 0, "`performance.historyStates` must be within 1..1000 (got 0)"},
        {"guidesGridAndSlices.gridlineEvery", 0.0001,
         "`guidesGridAndSlices.gridlineEvery` must be within 0.001..10000 (got 0.0001)"},
        {"integrations.controlPort", 65536, "`integrations.controlPort` must be within 0..65535 (got 65536)"},
        {"performance.historyStates", 2.5,
         "invalid value for `performance.historyStates`: invalid type: floating point `2.5`, expected u32"},
        {"cursors.brushPreviewColor", "red", "`cursors.brushPreviewColor` must be a #rrggbb colour"},
        {"cursors.brushPreviewColor", 5, "`cursors.brushPreviewColor` must be a #rrggbb colour"},
        {"general.beepWhenDone", "yes",
         "invalid value for `general.beepWhenDone`: invalid type: string \"yes\", expected a boolean"},
        {"general.nope", true, "unknown preference `general.nope`"},
        {"nope", true, "unknown preference `nope`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Preferences p;
        auto r = set_pref_value(p, c.path, c.value);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), c.message);
        EXPECT_EQ(p, Preferences{});
    }
}

TEST(SetPrefValue, AcceptedValuesReadBack) {
    Preferences p;
    ASSERT_TRUE(set_pref_value(p, "shortcuts.file.open", "cmd+shift+o").has_value());
    EXPECT_EQ(p.shortcuts.at("file.open"), "Cmd+Shift+O");
    EXPECT_EQ(shortcut_override(p, "file.open", "Cmd+O"), "Cmd+Shift+O");
    ASSERT_TRUE(set_pref_value(p, "shortcuts.file.open", "").has_value());
    EXPECT_EQ(shortcut_override(p, "file.open", "Cmd+O"), std::nullopt);
    ASSERT_TRUE(set_pref_value(p, "shortcuts.file.open", nullptr).has_value());
    EXPECT_EQ(shortcut_override(p, "file.open", "Cmd+O"), "Cmd+O");

    ASSERT_TRUE(set_pref_value(p, "performance.renderingMode", "gpu").has_value());
    EXPECT_EQ(p.performance.rendering_mode, RenderingMode::Gpu);
    ASSERT_TRUE(set_pref_value(p, "performance.renderingMode", nullptr).has_value());
    EXPECT_FALSE(p.performance.rendering_mode.has_value());
    for (const char* lang : {"auto", "en", "ja", "zh-cn", "pt-BR"})
        EXPECT_TRUE(set_pref_value(p, "interface.language", lang).has_value()) << lang;
    ASSERT_TRUE(set_pref_value(p, "integrations.controlPort", 65535).has_value());
    EXPECT_EQ(p.integrations.control_port, 65535u);
    ASSERT_TRUE(set_pref_value(p, "menus.colors.filter.blur.smartBlur", "red").has_value());
    EXPECT_EQ(p.menus.colors.at("filter.blur.smartBlur"), "red");
    ASSERT_TRUE(set_pref_value(p, "guidesGridAndSlices.gridColor", "#00ff00").has_value());
    EXPECT_EQ(p.guides_grid_and_slices.grid_color, "#00ff00");
}

TEST(ResetPrefValue, PathsAndWhole) {
    Preferences p;
    p.performance.history_states = 7;
    p.shortcuts["a"] = "A";
    ASSERT_TRUE(reset_pref_value(p, "performance.historyStates").has_value());
    EXPECT_EQ(p.performance.history_states, 50u);
    EXPECT_EQ(reset_pref_value(p, "shortcuts.a").error(), "unknown preference `shortcuts.a`");
    ASSERT_TRUE(reset_pref_value(p, "shortcuts").has_value());
    EXPECT_TRUE(p.shortcuts.empty());
    p.interface.theme = Theme::Slate;
    ASSERT_TRUE(reset_pref_value(p, "interface").has_value());
    EXPECT_EQ(p.interface.theme, Theme::Kivalo);
    p.general.beep_when_done = true;
    ASSERT_TRUE(reset_pref_value(p, "").has_value());
    EXPECT_EQ(p, Preferences{});
}

TEST(ApplyPrefValue, PatchesAreAllOrNothing) {
    Engine e;
    const auto rev = e.prefs_revision;
    ASSERT_TRUE(apply_pref_value(e, "interface", Json{{"theme", "ocean"}, {"uiScale", "300"}}).has_value());
    EXPECT_EQ(e.prefs.interface.theme, Theme::Ocean);
    EXPECT_EQ(e.prefs.interface.ui_scale, UiScale::V300);
    EXPECT_EQ(e.prefs_revision, rev + 1);

    auto bad = apply_pref_value(e, "interface", Json{{"theme", "slate"}, {"uiScale", "301"}});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(e.prefs.interface.theme, Theme::Ocean);
    EXPECT_EQ(e.prefs_revision, rev + 1);

    // At the root every member goes under its own key.
    ASSERT_TRUE(apply_pref_value(e, "", Json{{"general", {{"beepWhenDone", true}}},
                                             {"performance", {{"historyStates", 20}}}})
                    .has_value());
    EXPECT_TRUE(e.prefs.general.beep_when_done);
    EXPECT_EQ(e.prefs.performance.history_states, 20u);

    EXPECT_EQ(apply_pref_value(e, "", Json{{"version", 3}, {"presets", {}}}).error(),
              "unknown preference `presets`");
    EXPECT_EQ(apply_pref_value(e, "general", 5).error(), "`general` needs an object");
    // A shortcut map is stored whole.
    ASSERT_TRUE(apply_pref_value(e, "", Json{{"shortcuts", {{"file.open", "Cmd+O"}}}}).has_value());
    EXPECT_EQ(e.prefs.shortcuts.size(), 1u);
}

TEST(ApplyPrefValue, ColorSettings) {
    Engine e;
    ASSERT_TRUE(apply_pref_value(e, "colorSettings.workingRgb", "display-p3").has_value());
    EXPECT_EQ(e.color_settings.working_rgb, "display-p3");
    ASSERT_TRUE(apply_pref_value(e, "colorSettingsintent", "perceptual").has_value());
    EXPECT_EQ(e.color_settings.intent, "perceptual");
    EXPECT_EQ(apply_pref_value(e, "colorSettings.workingRgb", "coated-cmyk").error(),
              "working space `coated-cmyk` is Cmyk, not Rgb");
    // A failed check leaves the new settings in place; callers restore their copy.
    EXPECT_EQ(e.color_settings.working_rgb, "coated-cmyk");
    e.color_settings = ColorSettings{};
    EXPECT_EQ(apply_pref_value(e, "colorSettings.intent", "vivid").error(),
              "unknown intent `vivid` (perceptual|relative|saturation|absolute)");
    e.color_settings = ColorSettings{};
    EXPECT_EQ(apply_pref_value(e, "colorSettings.monitorProfile", "sgray").error(),
              "monitor profile `sgray` is Gray, not RGB");
    EXPECT_FALSE(validate_color_settings({.working_rgb = "/nonexistent/profile.icc"}).has_value());
    EXPECT_TRUE(validate_color_settings(ColorSettings{}).has_value());
}

}  // namespace
}  // namespace lf::engine
