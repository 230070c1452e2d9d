// edit.keyboardShortcuts, edit.menus and edit.toolbar.

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/preferences/preference_runs.h"
#include "commands/table.h"
#include "engine/engine.h"
#include "engine/preference_values.h"
#include "engine/preferences_json.h"
#include "engine/registry.h"
#include "records/value.h"

namespace lf::commands {

namespace {

// One command that can carry a shortcut: a registry command or a temporary tool.
struct ShortcutCommand {
    std::string_view id;
    std::string_view label;
    std::vector<std::string_view> menu;
    std::optional<std::string_view> default_shortcut;
    bool hold = false;
};

std::vector<ShortcutCommand> shortcut_commands() {
    std::vector<ShortcutCommand> list;
    for (const auto& d : command_registry())
        list.push_back({d.id, d.title, d.menu_path, d.shortcut, false});
    for (const auto& t : kTemporaryToolCommands)
        list.push_back({t.id, t.label, {"Tools", "Temporary"}, t.shortcut, true});
    return list;
}

std::string ascii_lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::vector<std::string> string_members(const Json& array) {
    std::vector<std::string> out;
    if (!array.is_array()) return out;
    for (const auto& v : array)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

const Json& member(const Json& params, const char* key) {
    static const Json null_value;
    if (!params.is_object()) return null_value;
    auto it = params.find(key);
    return it == params.end() ? null_value : *it;
}

}  // namespace

CommandResult run_keyboard_shortcuts(Engine& engine, const Json& params) {
    constexpr const char* kId = "edit.keyboardShortcuts";
    const std::vector<ShortcutCommand> commands = shortcut_commands();
    const auto known = [&](std::string_view id) {
        return std::any_of(commands.begin(), commands.end(), [&](const ShortcutCommand& c) { return c.id == id; });
    };

    // 1. Reset: in force even when the set below is refused.
    if (const Json& reset = member(params, "reset"); reset.is_boolean() && reset.get<bool>()) {
        ++engine.prefs_revision;
        engine.prefs.shortcuts.clear();
        engine.apply_performance_prefs();
    } else if (reset.is_array()) {
        ++engine.prefs_revision;
        for (const auto& id : string_members(reset)) engine.prefs.shortcuts.erase(id);
        engine.apply_performance_prefs();
    }

    // 2-4. Set on a working copy, free the new shortcuts of conflicts, commit.
    if (const Json& set = member(params, "set"); set.is_object()) {
        const bool allow_unknown = member(params, "allowUnknown") == Json(true);
        Preferences copy = engine.prefs;
        for (const auto& [id, value] : set.items()) {
            if (!allow_unknown && !known(id))
                return std::unexpected(CommandError::invalid_params(kId, fmt::format("unknown command `{}`", id)));
            if (auto r = set_pref_value(copy, "shortcuts." + id, value); !r)
                return std::unexpected(CommandError::invalid_params(kId, r.error()));
        }
        if (member(params, "removeConflicts") != Json(false)) {
            for (const auto& [id, value] : set.items()) {
                if (!value.is_string() || value.get_ref<const std::string&>().empty()) continue;
                const auto wanted = format_shortcut(value.get_ref<const std::string&>());
                if (!wanted) continue;
                for (const auto& c : commands) {
                    if (c.id == id || set.contains(c.id)) continue;
                    const auto effective = shortcut_override(copy, c.id, c.default_shortcut);
                    if (!effective) continue;
                    const auto canonical = format_shortcut(*effective);
                    if (canonical && *canonical == *wanted) copy.shortcuts[std::string(c.id)] = "";
                }
            }
        }
        engine.prefs = std::move(copy);
        ++engine.prefs_revision;
        engine.apply_performance_prefs();
    }

    // 5. Listing.
    std::optional<std::string> filter;
    if (const Json& f = member(params, "filter"); f.is_string()) filter = ascii_lower(f.get_ref<const std::string&>());
    const bool list_all = member(params, "list") == Json(true);
    Json listed = Json::array();
    std::map<std::string, std::vector<std::string_view>> by_shortcut;
    for (const auto& c : commands) {
        const auto effective = shortcut_override(engine.prefs, c.id, c.default_shortcut);
        if (effective)
            if (auto canonical = format_shortcut(*effective)) by_shortcut[*canonical].push_back(c.id);
        if (filter && ascii_lower(c.id).find(*filter) == std::string::npos &&
            ascii_lower(c.label).find(*filter) == std::string::npos)
            continue;
        if (!list_all && !filter && !engine.prefs.shortcuts.contains(std::string(c.id))) continue;
        Json entry{{"default", c.default_shortcut ? Json(*c.default_shortcut) : Json(nullptr)},
                   {"id", c.id},
                   {"label", c.label},
                   {"menu", c.menu},
                   {"shortcut", effective ? Json(*effective) : Json(nullptr)}};
        if (c.hold) entry["hold"] = true;
        listed.push_back(std::move(entry));
    }
    Json conflicts = Json::array();
    for (const auto& [shortcut, ids] : by_shortcut)
        if (ids.size() >= 2) conflicts.push_back(Json{{"commands", ids}, {"shortcut", shortcut}});
    return Json{{"commands", std::move(listed)}, {"conflicts", std::move(conflicts)},
                {"overrides", engine.prefs.shortcuts}};
}

CommandResult run_edit_menus(Engine& engine, const Json& params) {
    static constexpr std::string_view kColors[] = {"none", "red", "orange", "yellow", "green", "blue", "violet", "gray"};
    const Json& color = member(params, "color");
    if (color.is_object())
        for (const auto& [id, value] : color.items()) {
            if (!value.is_string()) continue;
            const auto& name = value.get_ref<const std::string&>();
            if (std::find(std::begin(kColors), std::end(kColors), name) == std::end(kColors))
                return std::unexpected(CommandError::invalid_params(
                    "edit.menus",
                    fmt::format("unknown colour `{}` (none|red|orange|yellow|green|blue|violet|gray)", name)));
        }
    ++engine.prefs_revision;
    MenuCustomization& menus = engine.prefs.menus;
    if (member(params, "reset") == Json(true)) menus = MenuCustomization{};
    for (const auto& id : string_members(member(params, "hide")))
        if (std::find(menus.hidden.begin(), menus.hidden.end(), id) == menus.hidden.end()) menus.hidden.push_back(id);
    const std::vector<std::string> show = string_members(member(params, "show"));
    std::erase_if(menus.hidden,
                  [&](const std::string& id) { return std::find(show.begin(), show.end(), id) != show.end(); });
    if (color.is_object())
        for (const auto& [id, value] : color.items()) {
            if (value.is_string() && value.get_ref<const std::string&>() != "none")
                menus.colors[id] = value.get<std::string>();
            else
                menus.colors.erase(id);
        }
    engine.apply_performance_prefs();
    return records::to_value(engine.prefs.menus);
}

CommandResult run_edit_toolbar(Engine& engine, const Json& params) {
    ++engine.prefs_revision;
    ToolbarCustomization& toolbar = engine.prefs.toolbar;
    if (member(params, "reset") == Json(true)) toolbar = ToolbarCustomization{};
    if (const Json& hidden = member(params, "hidden"); hidden.is_array()) toolbar.hidden = string_members(hidden);
    if (const Json& order = member(params, "order"); order.is_array()) toolbar.order = string_members(order);
    engine.apply_performance_prefs();
    return records::to_value(engine.prefs.toolbar);
}

}  // namespace lf::commands
