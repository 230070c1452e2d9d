// The preference, page, keyboard shortcut, menu and toolbar commands driven
// through the engine as automation drives them.

#include <gtest/gtest.h>

#include "commands/engine_names.h"
#include "commands/preferences/preference_runs.h"
#include "engine/engine_test_util.h"
#include "engine/preference_values.h"
#include "engine/registry.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;

TEST(PrefsGet, WholeTreeSectionsAndValues) {
    Engine e;
    for (const Json& params : {Json(nullptr), Json::object(), Json{{"path", 5}}}) {
        const Json all = run(e, "prefs.get", params);
        EXPECT_EQ(all.size(), 30u);
        EXPECT_EQ(all["colorSettings"]["workingRgb"], "srgb");
    }
    EXPECT_EQ(run(e, "prefs.get", {{"path", "performance.historyStates"}}), 50);
    EXPECT_EQ(run(e, "prefs.get", {{"path", "colorSettings.intent"}}), "relative");
    EXPECT_EQ(error_of(e, "prefs.get", {{"path", "shortcuts.file.new"}}),
              "invalid parameters for `prefs.get`: unknown preference `shortcuts.file.new`");
}

TEST(PrefsSet, AllOrNothingAndAnswersReadBack) {
    Engine e;
    const Json answer = run(e, "prefs.set",
                            {{"path", "shortcuts.file.new"},
                             {"value", "cmd+n"},
                             {"values", {{"interface.theme", "slate"}, {"colorSettings.workingRgb", "display-p3"}}}});
    EXPECT_EQ(answer, (Json{{"colorSettings.workingRgb", "display-p3"},
                            {"interface.theme", "slate"},
                            {"shortcuts.file.new", "Cmd+N"}}));
    const auto rev = e.prefs_revision;
    EXPECT_EQ(error_of(e, "prefs.set",
                       {{"values", {{"general.beepWhenDone", true}, {"performance.historyStates", 0}}}}),
              "invalid parameters for `prefs.set`: `performance.historyStates` must be within 1..1000 (got 0)");
    EXPECT_FALSE(e.prefs.general.beep_when_done);
    EXPECT_GT(e.prefs_revision, rev);
    // A refused colour setting is put back too.
    EXPECT_FALSE(error_of(e, "prefs.set", {{"values", {{"colorSettings.workingRgb", "sgray"}}}}).empty());
    EXPECT_EQ(e.color_settings.working_rgb, "display-p3");

    EXPECT_EQ(error_of(e, "prefs.set", {{"path", "general.beepWhenDone"}}),
              "invalid parameters for `prefs.set`: missing `value`");
    EXPECT_EQ(error_of(e, "prefs.set", {{"values", Json::object()}}),
              "invalid parameters for `prefs.set`: give `path` and `value`, or `values: {path: value, …}`");
    // null is a value: it unsets the rendering mode.
    run(e, "prefs.set", {{"path", "performance.renderingMode"}, {"value", "cpu"}});
    EXPECT_EQ(run(e, "prefs.set", {{"path", "performance.renderingMode"}, {"value", nullptr}}),
              (Json{{"performance.renderingMode", nullptr}}));
}

TEST(PrefsSet, HistoryLimitsReachOpenDocuments) {
    Engine e;
    run(e, "file.new", {{"width", 8}, {"height", 8}});
    run(e, "prefs.set", {{"path", "performance.historyStates"}, {"value", 7}});
    EXPECT_EQ(e.documents[0].history.state_limit, 7u);
}

TEST(PrefsReset, PathsSectionsAndEverything) {
    Engine e;
    run(e, "prefs.set", {{"values", {{"interface.theme", "slate"}, {"general.beepWhenDone", true},
                                     {"colorSettings.intent", "perceptual"}, {"shortcuts.file.new", "Cmd+N"}}}});
    EXPECT_EQ(run(e, "prefs.reset", {{"path", "interface.theme"}}), "kivalo");
    EXPECT_EQ(run(e, "prefs.reset", {{"section", "general"}})["beepWhenDone"], false);
    EXPECT_EQ(run(e, "prefs.reset", {{"path", "colorSettings.intent"}}), "relative");
    EXPECT_EQ(error_of(e, "prefs.reset", {{"path", "shortcuts.file.new"}}),
              "invalid parameters for `prefs.reset`: unknown preference `shortcuts.file.new`");
    EXPECT_EQ(run(e, "prefs.reset", {{"path", "shortcuts"}}), Json::object());
    run(e, "prefs.set", {{"path", "interface.theme"}, {"value", "ocean"}});
    const Json all = run(e, "prefs.reset");
    EXPECT_EQ(all["interface"]["theme"], "kivalo");
    EXPECT_EQ(e.prefs, Preferences{});
}

TEST(PreferencePages, SectionTitlesAndValues) {
    Engine e;
    const Json raw = run(e, "edit.preferences.rawDefaults");
    EXPECT_EQ(raw["section"], "rawDefaults");
    EXPECT_EQ(raw["title"], "Didori Rir Defaults");
    EXPECT_EQ(raw["values"]["bitDepth"], "16");
    EXPECT_EQ(run(e, "edit.preferences.transparencyAndGamut")["title"], "Transparency & Gamut");
    const Json unknown = *pref_section_page(e, {{"__section", "nope"}});
    EXPECT_EQ(unknown, (Json{{"section", "nope"}, {"title", "General"}, {"values", nullptr}}));
    const Json empty = *pref_section_page(e, {{"__section", ""}});
    EXPECT_EQ(empty["title"], "General");
    EXPECT_EQ(empty["values"], preferences_to_json(e.prefs));
    EXPECT_EQ((*pref_section_page(e, nullptr))["section"], "general");
}

// The registry command whose default shortcut is `shortcut`.
std::string command_with_shortcut(std::string_view shortcut) {
    for (const auto& d : command_registry())
        if (d.shortcut && *d.shortcut == shortcut) return std::string(d.id);
    return {};
}

TEST(KeyboardShortcuts, SetRemovesConflictsUnlessKept) {
    Engine e;
    const std::string holder = command_with_shortcut("Cmd+Shift+N");
    ASSERT_FALSE(holder.empty());
    ASSERT_NE(holder, "file.new");
    Json r = run(e, "edit.keyboardShortcuts", {{"set", {{"file.new", "cmd+shift+n"}}}});
    EXPECT_EQ(r["overrides"], (Json{{"file.new", "Cmd+Shift+N"}, {holder, ""}}));
    bool listed = false;
    for (const auto& c : r["commands"])
        if (c["id"] == holder) {
            listed = true;
            EXPECT_EQ(c["shortcut"], nullptr);
            EXPECT_EQ(c["default"], "Cmd+Shift+N");
        }
    EXPECT_TRUE(listed);

    Engine kept;
    r = run(kept, "edit.keyboardShortcuts", {{"set", {{"file.new", "Cmd+Shift+N"}}}, {"removeConflicts", false}});
    bool reported = false;
    for (const auto& c : r["conflicts"])
        if (c["shortcut"] == "Cmd+Shift+N") {
            reported = true;
            EXPECT_EQ(c["commands"].size(), 2u);
        }
    EXPECT_TRUE(reported);

    // Two members of one set keep each other.
    r = run(kept, "edit.keyboardShortcuts", {{"set", {{"file.openAs", "F9"}, {"file.close", "f9"}}}});
    EXPECT_EQ(r["overrides"]["file.openAs"], "F9");
    EXPECT_EQ(r["overrides"]["file.close"], "F9");
}

TEST(KeyboardShortcuts, NullUnknownResetAndListing) {
    Engine e;
    run(e, "edit.keyboardShortcuts", {{"set", {{"file.openAs", "F9"}}}});
    Json r = run(e, "edit.keyboardShortcuts", {{"set", {{"file.openAs", nullptr}}}});
    EXPECT_FALSE(r["overrides"].contains("file.openAs"));

    EXPECT_EQ(error_of(e, "edit.keyboardShortcuts", {{"set", {{"file.openAs", "F8"}, {"no.such", "F7"}}}}),
              "invalid parameters for `edit.keyboardShortcuts`: unknown command `no.such`");
    EXPECT_TRUE(e.prefs.shortcuts.empty());
    EXPECT_EQ(error_of(e, "edit.keyboardShortcuts", {{"set", {{"file.openAs", "Cmd+"}}}}),
              "invalid parameters for `edit.keyboardShortcuts`: `Cmd+` is not a valid shortcut");
    EXPECT_EQ(error_of(e, "edit.keyboardShortcuts", {{"set", {{"file.openAs", 3}}}}),
              "invalid parameters for `edit.keyboardShortcuts`: shortcut for `file.openAs` must be a string");

    r = run(e, "edit.keyboardShortcuts", {{"set", {{"no.such", "F7"}}}, {"allowUnknown", true}});
    EXPECT_EQ(r["overrides"]["no.such"], "F7");
    for (const auto& c : r["commands"]) EXPECT_NE(c["id"], "no.such");

    // A reset stays even when the set is refused.
    error_of(e, "edit.keyboardShortcuts", {{"reset", true}, {"set", {{"no.such", "F7"}}}});
    EXPECT_TRUE(e.prefs.shortcuts.empty());

    r = run(e, "edit.keyboardShortcuts", {{"set", {{"tools.temporary.hand", "H"}}}});
    ASSERT_EQ(r["commands"].size(), 1u);
    EXPECT_EQ(r["commands"][0], (Json{{"default", "Space"},
                                      {"hold", true},
                                      {"id", "tools.temporary.hand"},
                                      {"label", "Hand Tool (hold)"},
                                      {"menu", {"Tools", "Temporary"}},
                                      {"shortcut", "H"}}));
    r = run(e, "edit.keyboardShortcuts", {{"reset", Json::array({"tools.temporary.hand", 5})}});
    EXPECT_EQ(r["overrides"], Json::object());
    EXPECT_TRUE(r["commands"].empty());

    r = run(e, "edit.keyboardShortcuts", {{"filter", "FILE"}});
    ASSERT_FALSE(r["commands"].empty());
    for (const auto& c : r["commands"]) {
        std::string text = c["id"].get<std::string>() + c["label"].get<std::string>();
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(text.find("file"), std::string::npos) << c["id"];
    }
    const auto all = run(e, "edit.keyboardShortcuts", {{"list", true}})["commands"].size();
    EXPECT_EQ(all, command_registry().size() + 3);
    EXPECT_EQ(run(e, "edit.keyboardShortcuts", {{"filter", ""}})["commands"].size(), all);
}

TEST(EditMenus, HideShowColourAndReset) {
    Engine e;
    const auto before = e.prefs.menus.hidden.size();
    Json r = run(e, "edit.menus", {{"hide", {"file.new", "file.new", "edit.menus", 4}}, {"show", {"file.revert"}}});
    EXPECT_EQ(r["hidden"].size(), before);  // file.new added, file.revert shown, edit.menus already there
    EXPECT_EQ(r["hidden"].back(), "file.new");
    r = run(e, "edit.menus", {{"color", {{"file.new", "violet"}}}});
    EXPECT_EQ(r["colors"], (Json{{"file.new", "violet"}}));
    r = run(e, "edit.menus", {{"color", {{"file.new", 5}}}});
    EXPECT_EQ(r["colors"], Json::object());

    const auto hidden = e.prefs.menus.hidden;
    EXPECT_EQ(error_of(e, "edit.menus", {{"hide", {"file.openAs"}}, {"color", {{"file.new", "purple"}}}}),
              "invalid parameters for `edit.menus`: unknown colour `purple` "
              "(none|red|orange|yellow|green|blue|violet|gray)");
    EXPECT_EQ(e.prefs.menus.hidden, hidden);

    r = run(e, "edit.menus", {{"reset", true}, {"hide", {"file.openAs"}}});
    EXPECT_EQ(r["hidden"].size(), default_hidden_menu_commands().size() + 1);
    EXPECT_EQ(r["defaultsVersion"], 6);
}

TEST(EditToolbar, ReplacesListsAndAlwaysRaisesTheRevision) {
    Engine e;
    auto rev = e.prefs_revision;
    Json r = run(e, "edit.toolbar");
    EXPECT_EQ(e.prefs_revision, rev + 1);
    EXPECT_EQ(r["hidden"].size(), 6u);
    r = run(e, "edit.toolbar", {{"hidden", Json::array()}, {"order", {"Brush", 3, "Brush", "Move"}}});
    EXPECT_EQ(r, (Json{{"defaultsVersion", 6}, {"hidden", Json::array()}, {"order", {"Brush", "Brush", "Move"}}}));
    r = run(e, "edit.toolbar", {{"order", "Move"}});
    EXPECT_EQ(r["order"].size(), 3u);
    r = run(e, "edit.toolbar", {{"reset", true}});
    EXPECT_EQ(r["hidden"].size(), 6u);
    EXPECT_TRUE(r["order"].empty());
}

}  // namespace
}  // namespace lf::commands
