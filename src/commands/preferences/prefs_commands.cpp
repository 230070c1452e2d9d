// prefs.get, prefs.set, prefs.reset and the preferences pages.

#include <fmt/format.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/preferences/preference_runs.h"
#include "engine/engine.h"
#include "engine/preference_values.h"

namespace lf::commands {

namespace {

std::string_view string_member(const Json& params, const char* key) {
    if (!params.is_object()) return {};
    auto it = params.find(key);
    if (it == params.end() || !it->is_string()) return {};
    return it->get_ref<const std::string&>();
}

CommandResult refuse(const char* id, std::string message) {
    return std::unexpected(CommandError::invalid_params(id, std::move(message)));
}

CommandResult value_at(const Engine& engine, std::string_view path, const char* id) {
    const Json view = preferences_view_json(engine);
    const Json* v = pref_tree_get(view, path);
    if (!v) return refuse(id, fmt::format("unknown preference `{}`", path));
    return *v;
}

constexpr std::pair<std::string_view, std::string_view> kSectionTitles[] = {
    {"general", "General"},
    {"interface", "Interface"},
    {"workspace", "Workspace"},
    {"tools", "Tools"},
    {"historyLog", "History Log"},
    {"fileHandling", "File Handling"},
    {"export", "Export"},
    {"performance", "Performance"},
    {"scratchDisks", "Scratch Disks"},
    {"cursors", "Cursors"},
    {"transparencyAndGamut", "Transparency & Gamut"},
    {"unitsAndRulers", "Units & Rulers"},
    {"guidesGridAndSlices", "Guides, Grid & Slices"},
    {"plugIns", "Plug-ins"},
    {"type", "Type"},
    {"enhancedControls", "Enhanced Controls"},
    {"rawDefaults", "Didori Rir Defaults"},
    {"integrations", "Integrations"},
};

}  // namespace

CommandResult run_prefs_get(Engine& engine, const Json& params) {
    return value_at(engine, string_member(params, "path"), "prefs.get");
}

CommandResult run_prefs_set(Engine& engine, const Json& params) {
    constexpr const char* kId = "prefs.set";
    std::vector<std::pair<std::string, Json>> pairs;
    if (params.is_object()) {
        if (auto p = params.find("path"); p != params.end() && p->is_string()) {
            auto v = params.find("value");
            if (v == params.end()) return refuse(kId, "missing `value`");
            pairs.emplace_back(p->get<std::string>(), *v);
        }
        if (auto values = params.find("values"); values != params.end() && values->is_object())
            for (const auto& [k, v] : values->items()) pairs.emplace_back(k, v);
    }
    if (pairs.empty()) return refuse(kId, "give `path` and `value`, or `values: {path: value, …}`");
    const Preferences saved_prefs = engine.prefs;
    const ColorSettings saved_colors = engine.color_settings;
    for (const auto& [path, value] : pairs) {
        if (auto r = apply_pref_value(engine, path, value); !r) {
            engine.prefs = saved_prefs;
            engine.color_settings = saved_colors;
            ++engine.prefs_revision;
            return refuse(kId, r.error());
        }
    }
    engine.apply_performance_prefs();
    const Json view = preferences_view_json(engine);
    Json answer = Json::object();
    for (const auto& [path, value] : pairs) {
        const Json* now = pref_tree_get(view, path);
        answer[path] = now ? *now : Json(nullptr);
    }
    return answer;
}

CommandResult run_prefs_reset(Engine& engine, const Json& params) {
    constexpr const char* kId = "prefs.reset";
    std::string_view path = string_member(params, "path");
    if (path.empty()) path = string_member(params, "section");
    if (path.empty()) {
        engine.color_settings = ColorSettings{};
        engine.prefs = Preferences{};
    } else if (path == "colorSettings") {
        engine.color_settings = ColorSettings{};
    } else if (path.starts_with("colorSettings")) {
        std::string_view key = path.substr(std::string_view("colorSettings").size());
        while (key.starts_with('.')) key.remove_prefix(1);
        const Json defaults = color_settings_json(ColorSettings{});
        auto it = defaults.find(key);
        if (key.empty() || it == defaults.end()) return refuse(kId, fmt::format("unknown preference `{}`", path));
        const ColorSettings saved = engine.color_settings;
        if (auto r = apply_pref_value(engine, path, *it); !r) {
            engine.color_settings = saved;
            return refuse(kId, r.error());
        }
    } else if (auto r = reset_pref_value(engine.prefs, path); !r) {
        return refuse(kId, r.error());
    }
    ++engine.prefs_revision;
    engine.apply_performance_prefs();
    return value_at(engine, path, kId);
}

CommandResult pref_section_page(Engine& engine, const Json& params) {
    std::string section = "general";
    if (params.is_object())
        if (auto s = params.find("__section"); s != params.end() && s->is_string()) section = s->get<std::string>();
    std::string_view title = "General";
    for (const auto& [id, t] : kSectionTitles)
        if (id == section) title = t;
    auto values = pref_value_json(engine.prefs, section);
    return Json{{"section", section}, {"title", title}, {"values", values ? std::move(*values) : Json(nullptr)}};
}

}  // namespace lf::commands
