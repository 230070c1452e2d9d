#include "engine/preferences_document.h"

#include <algorithm>
#include <cmath>

#include "compose/psblend.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "records/parse.h"

namespace lf::engine {

using Json = nlohmann::json;

namespace {

// Commands that joined the default hidden menu list, by defaults version.
constexpr std::pair<std::uint32_t, std::string_view> kMenuDefaultsVersions[] = {
    {2, "file.saveACopy"},        {3, "filter.adaptiveWideAngle"}, {4, "type.antiAlias.none"},
    {5, "file.automate.createDroplet"}, {6, "edit.menus"},          {6, "edit.toolbar"},
};
constexpr std::uint32_t kDefaultsVersion = 6;

void append_missing(std::vector<std::string>& list, std::string_view id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.emplace_back(id);
}

void migrate_menus(MenuCustomization& menus) {
    if (menus.defaults_version >= kDefaultsVersion) return;
    if (menus.defaults_version == 0) {
        for (const auto& id : default_hidden_menu_commands()) append_missing(menus.hidden, id);
    } else {
        for (const auto& [version, id] : kMenuDefaultsVersions)
            if (version > menus.defaults_version) append_missing(menus.hidden, id);
    }
    menus.defaults_version = kDefaultsVersion;
}

void migrate_toolbar(ToolbarCustomization& toolbar) {
    if (toolbar.defaults_version >= kDefaultsVersion) return;
    if (toolbar.defaults_version == 0)
        for (const auto& tool : default_hidden_tools()) append_missing(toolbar.hidden, tool);
    toolbar.defaults_version = kDefaultsVersion;
}

}  // namespace

Json preferences_json(const Engine& engine) {
    Json doc = preferences_to_json(engine.prefs);
    doc["colorSettings"] = color_settings_json(engine.color_settings);
    doc["version"] = 1;
    // Kept as it was read until the preset libraries are stored here.
    doc["presets"] = engine.stored_presets;
    return doc;
}

std::expected<void, std::string> apply_preferences_document(Engine& engine, std::string_view bytes) {
    auto parsed = records::parse_json(bytes);
    if (!parsed) return std::unexpected("preferences: " + parsed.error().message());
    Json doc = std::move(*parsed);

    // Documents of earlier releases: the old default theme without a language.
    if (doc.is_object()) {
        auto ui = doc.find("interface");
        if (ui != doc.end() && ui->is_object()) {
            auto theme = ui->find("theme");
            auto language = ui->find("language");
            const bool no_language = language == ui->end() || !language->is_string() ||
                                     language->get_ref<const std::string&>().empty() ||
                                     language->get_ref<const std::string&>() == "auto";
            if (theme != ui->end() && *theme == "slate" && no_language) {
                (*ui)["theme"] = "kivalo";
                (*ui)["language"] = "zh-cn";
            }
        }
    }
    std::optional<Json> colors;
    std::optional<Json> presets;
    if (doc.is_object()) {
        if (auto c = doc.find("colorSettings"); c != doc.end()) colors = *c;
        if (auto p = doc.find("presets"); p != doc.end()) presets = *p;
    }
    auto read = preferences_from_json_value(doc);
    if (!read) return std::unexpected("preferences: " + read.error());
    Preferences prefs = std::move(*read);
    migrate_menus(prefs.menus);
    migrate_toolbar(prefs.toolbar);

    if (colors) {
        engine.color_settings = colors->is_object() ? color_settings_from_json(*colors) : ColorSettings{};
        const float gamma = engine.color_settings.blend_text_gamma;
        compose::psblend::set_text_gamma(std::isfinite(gamma) ? std::clamp(gamma, 1.0f, 2.2f) : 1.45f);
    }
    engine.prefs = std::move(prefs);
    ++engine.prefs_revision;
    if (presets) engine.stored_presets = std::move(*presets);
    engine.apply_performance_prefs();
    return {};
}

}  // namespace lf::engine
