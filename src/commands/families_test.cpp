#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/families.h"
#include "commands/family_plans_test.h"

namespace lf::commands {
namespace {

using test::Plan;
using test::plans;
using test::TableFn;

std::vector<CommandDescriptor> all_family_rows() {
    std::vector<CommandDescriptor> all;
    for (const Plan& plan : plans()) {
        auto rows = plan.table();
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

const CommandDescriptor& row(const std::vector<CommandDescriptor>& rows, std::string_view id) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const CommandDescriptor& d) { return d.id == id; });
    if (it == rows.end()) throw std::runtime_error("no row " + std::string(id));
    return *it;
}

// Length in Unicode scalar values of valid UTF-8 text; -1 when it is not valid.
long utf8_length(std::string_view text) {
    long count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (lead < 0x80) extra = 0;
        else if ((lead & 0xE0) == 0xC0) extra = 1;
        else if ((lead & 0xF0) == 0xE0) extra = 2;
        else if ((lead & 0xF8) == 0xF0) extra = 3;
        else return -1;
        if (extra > text.size() - i - 1) return -1;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
        i += extra + 1;
        ++count;
    }
    return count;
}

// True when every `{` and `[` of the text is closed in order.
bool brackets_balance(std::string_view text) {
    std::string open;
    for (char c : text) {
        if (c == '{' || c == '[') {
            open.push_back(c);
        } else if (c == '}' || c == ']') {
            if (open.empty() || open.back() != (c == '}' ? '{' : '[')) return false;
            open.pop_back();
        }
    }
    return open.empty();
}

TEST(FamilyTables, SizesAndEndsFollowTheRegistryPlan) {
    for (const Plan& plan : plans()) {
        SCOPED_TRACE(plan.name);
        const auto rows = plan.table();
        ASSERT_EQ(rows.size(), plan.count);
        EXPECT_EQ(rows.front().id, plan.first);
        EXPECT_EQ(rows.back().id, plan.last);
    }
    // The preset library joins its six tables in order.
    const std::vector<std::pair<TableFn, std::size_t>> presets = {
        {gradient_preset_commands, 6}, {pattern_preset_commands, 5}, {style_preset_commands, 5},
        {shape_preset_commands, 6},    {tool_preset_commands, 5},    {clone_source_commands, 5}};
    const auto library = preset_library_commands();
    std::size_t at = 0;
    for (const auto& [table, count] : presets) {
        const auto rows = table();
        ASSERT_EQ(rows.size(), count);
        for (const auto& d : rows) EXPECT_EQ(library.at(at++).id, d.id);
    }
    EXPECT_EQ(at, library.size());
}

TEST(FamilyTables, IdentifiersAndShortcutsAreUnique) {
    const auto rows = all_family_rows();
    ASSERT_EQ(rows.size(), 700u);
    const std::regex id_form(R"([A-Za-z0-9]+(\.[A-Za-z0-9]+)+)");
    // Modifiers in the order Cmd, Alt, Shift, then exactly one key.
    const std::regex shortcut_form(R"((Cmd\+)?(Alt\+)?(Shift\+)?[^+]+)");
    std::map<std::string_view, std::string_view> ids, shortcuts;
    for (const auto& d : rows) {
        SCOPED_TRACE(std::string(d.id));
        EXPECT_TRUE(std::regex_match(d.id.begin(), d.id.end(), id_form));
        EXPECT_TRUE(ids.emplace(d.id, d.title).second) << "repeated identifier";
        if (d.shortcut) {
            EXPECT_TRUE(std::regex_match(d.shortcut->begin(), d.shortcut->end(), shortcut_form)) << *d.shortcut;
            const auto [it, fresh] = shortcuts.emplace(*d.shortcut, d.id);
            EXPECT_TRUE(fresh) << *d.shortcut << " also on " << it->second;
        }
    }
}

TEST(FamilyTables, TextsFollowTheNotation) {
    const std::set<std::string_view> top_menus = {"File", "Edit", "Image", "Layer", "Type", "Select", "Filter", "View"};
    for (const auto& d : all_family_rows()) {
        SCOPED_TRACE(std::string(d.id));
        EXPECT_GT(utf8_length(d.title), 0);
        // A dialog title ends in the ellipsis character, never in three dots.
        EXPECT_EQ(d.title.find("..."), std::string_view::npos);
        EXPECT_FALSE(d.title.starts_with(' ') || d.title.ends_with(' '));
        ASSERT_LE(d.menu_path.size(), 3u);
        if (!d.menu_path.empty()) {
            EXPECT_TRUE(top_menus.contains(d.menu_path.front())) << d.menu_path.front();
        }
        for (auto name : d.menu_path) EXPECT_GT(utf8_length(name), 0);
        EXPECT_GT(utf8_length(d.params_schema), 1);
        EXPECT_TRUE(d.params_schema.starts_with("{")) << d.params_schema;
        EXPECT_TRUE(brackets_balance(d.params_schema)) << d.params_schema;
        EXPECT_NE(d.precondition, nullptr);
        EXPECT_NE(d.run, nullptr);
    }
}

TEST(FamilyTables, SchemaTextsHaveTheirPublishedLengths) {
    const auto rows = all_family_rows();
    const std::vector<std::pair<std::string_view, long>> lengths = {
        {"type.create", 239}, {"type.edit", 547}, {"type.setStyle", 876},
        {"type.rasterize", 13}, {"type.info", 212}, {"type.fonts", 37},
        {"shape.presets.edit", 281}, {"style.presets.edit", 281},
        {"gradient.presets.edit", 281}, {"pattern.presets.edit", 281},
    };
    for (const auto& [id, length] : lengths) EXPECT_EQ(utf8_length(row(rows, id).params_schema), length) << id;
    EXPECT_EQ(row(rows, "shape.presets.edit").params_schema, row(rows, "pattern.presets.edit").params_schema);
}

TEST(FamilyTables, AssembledSchemasJoinTheirFragments) {
    const auto rows = all_family_rows();
    const auto create = row(rows, "shape.create").params_schema;
    // The fill and stroke defaults follow their fragments directly.
    EXPECT_NE(create.find(R"({"pattern":name}|null (no fill)=foreground,"stroke":{"width":px,)"), std::string_view::npos);
    EXPECT_NE(create.find(R"("dashOffset":n}|null=none,"name":str?,)"), std::string_view::npos);
    EXPECT_TRUE(create.ends_with(R"("fillRule":"nonzero|evenodd","inverted":bool})"));
    EXPECT_NE(row(rows, "path.set").params_schema.find(R"(instead of replacing)}. path: {"subpaths":)"), std::string_view::npos);
    EXPECT_EQ(row(rows, "gradient.presets.new").params_schema,
              R"({"name":str="Custom","group":name?=first,"stops":[[t 0..1,"#rrggbb"|"foreground"|"background"],…],"transparency":[[t,opacity 0..100],…]? (default: the current gradient)})");
    EXPECT_NE(row(rows, "type.setStyle").params_schema.find(R"((default all), "font":str,)"), std::string_view::npos);
}

TEST(FamilyTables, FlagsAndShortcutsOfKnownRows) {
    const auto rows = all_family_rows();
    struct Expect {
        std::string_view id;
        std::optional<std::string_view> shortcut;
        bool changes;
        std::vector<std::string_view> menu;
    };
    const std::vector<Expect> cases = {
        {"filter.lastFilter", "Cmd+Alt+F", true, {"Filter"}},
        {"filter.blur.gaussianBlur", std::nullopt, true, {"Filter", "Blur"}},
        {"path.toSelection", "Cmd+Enter", true, {}},
        {"shape.rasterize", std::nullopt, true, {"Layer", "Rasterize"}},
        {"layer.rasterize.shape", std::nullopt, true, {}},
        {"view.proofColors", "Cmd+Y", false, {"View"}},
        {"channel.target.slot9", "Cmd+9", true, {}},
        {"select.editInQuickMaskMode", "Q", true, {"Select"}},
        {"tools.increaseBrushHardness", "Shift+]", true, {}},
        {"layer.addBelowToSelection", "Alt+Shift+[", true, {}},
        {"layer.hideLayers", "Cmd+,", true, {"Layer"}},
        {"layer.smartObjects.stackMode.none", std::nullopt, true, {"Layer", "Smart Objects", "Stack Mode"}},
        {"layer.layerStyle.makeDefault", std::nullopt, false, {}},
        {"edit.preferences.rawDefaults", std::nullopt, false, {"Edit", "Preferences"}},
        {"edit.keyboardShortcuts", "Cmd+Alt+Shift+K", true, {"Edit"}},
        {"shape.presets.importCsh", std::nullopt, false, {}},
        {"actions.play", std::nullopt, false, {}},
        {"plugin.install", std::nullopt, false, {"Filter", "Plug-ins"}},
        {"plugin.run", std::nullopt, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        const auto& d = row(rows, c.id);
        EXPECT_EQ(d.shortcut, c.shortcut);
        EXPECT_EQ(d.changes_document, c.changes);
        EXPECT_EQ(d.menu_path, c.menu);
    }
    // Dialog titles keep the ellipsis character; texts keep their symbols.
    EXPECT_EQ(row(rows, "view.proofSetup.colorBlindnessProtanopia").title, "Color Blindness — Protanopia-type");
    EXPECT_EQ(row(rows, "edit.transform.rotate180").title, "Rotate 180°");
    EXPECT_EQ(row(rows, "type.warpText").title, "Warp Text…");
    EXPECT_NE(row(rows, "layer.showOnly").params_schema.find("(⌥-click a layer's eye;"), std::string_view::npos);
}

TEST(GeneratedAdjustments, TwoCommandsPerKind) {
    const auto rows = generated_adjustment_commands();
    ASSERT_EQ(rows.size(), 2 * ADJUSTMENT_KINDS.size());
    for (std::size_t i = 0; i < ADJUSTMENT_KINDS.size(); ++i) {
        const auto& kind = ADJUSTMENT_KINDS[i];
        const auto& layer = rows[2 * i];
        const auto& image = rows[2 * i + 1];
        SCOPED_TRACE(std::string(kind.key));
        EXPECT_EQ(layer.id, "layer.newAdjustmentLayer." + std::string(kind.key));
        EXPECT_EQ(image.id, "image.adjustments." + std::string(kind.key));
        EXPECT_EQ(layer.menu_path, (std::vector<std::string_view>{"Layer", "New Adjustment Layer"}));
        EXPECT_EQ(image.menu_path, (std::vector<std::string_view>{"Image", "Adjustments"}));
        EXPECT_EQ(layer.title, image.title);
        EXPECT_EQ(layer.params_schema, image.params_schema);
        EXPECT_EQ(layer.shortcut, std::nullopt);
        EXPECT_TRUE(layer.changes_document && image.changes_document);
    }
    const std::map<std::string_view, std::optional<std::string_view>> shortcuts = {
        {"image.adjustments.levels", "Cmd+L"},        {"image.adjustments.curves", "Cmd+M"},
        {"image.adjustments.hueSaturation", "Cmd+U"}, {"image.adjustments.colorBalance", "Cmd+B"},
        {"image.adjustments.blackWhite", "Cmd+Alt+Shift+B"}, {"image.adjustments.invert", "Cmd+I"},
        {"image.adjustments.channelMixer", std::nullopt}, {"image.adjustments.exposure", std::nullopt},
    };
    for (const auto& [id, shortcut] : shortcuts) EXPECT_EQ(row(rows, id).shortcut, shortcut) << id;
    EXPECT_EQ(row(rows, "image.adjustments.invert").title, "Invert");
    EXPECT_EQ(row(rows, "image.adjustments.invert").params_schema, "{}");
}

TEST(GeneratedAdjustments, IdentifiersAreMadeOnceAndKept) {
    const auto first = generated_adjustment_commands();
    const auto second = generated_adjustment_commands();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].id.data(), second[i].id.data());
    EXPECT_EQ(first.front().id, "layer.newAdjustmentLayer.brightnessContrast");
}

TEST(PathEditCommands, SchemaTextsShareTheCommonHead) {
    const auto rows = path_edit_commands();
    const std::string_view head = R"({"name":str|"work"|"layer"="work","layer":id? (with "layer": a shape layer's path or a vector mask),)";
    for (const auto& d : rows) {
        SCOPED_TRACE(std::string(d.id));
        EXPECT_TRUE(d.params_schema.starts_with(head));
        EXPECT_TRUE(d.params_schema.ends_with("} → {name,path}"));
        EXPECT_TRUE(d.menu_path.empty());
        EXPECT_EQ(d.shortcut, std::nullopt);
        EXPECT_TRUE(d.changes_document);
    }
    EXPECT_EQ(row(rows, "path.deleteAnchor").params_schema,
              R"({"name":str|"work"|"layer"="work","layer":id? (with "layer": a shape layer's path or a vector mask),"subpath":i,"knot":j (its segments join; an emptied subpath goes)} → {name,path})");
    EXPECT_EQ(row(rows, "path.moveHandle").title, "Drag Direction Point");
    EXPECT_EQ(path_edit_commands().front().params_schema.data(), rows.front().params_schema.data());
}

}  // namespace
}  // namespace lf::commands
