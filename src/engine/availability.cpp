#include "engine/availability.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/targets.h"

namespace lf::engine {

bool is_adjustment_kind(std::string_view kind) {
    static constexpr std::string_view kinds[] = {
        "brightnessContrast", "levels",      "curves",   "exposure",  "vibrance",    "hueSaturation",
        "colorBalance",       "blackWhite",  "photoFilter", "channelMixer", "invert", "posterize",
        "threshold",          "gradientMap", "selectiveColor", "colorLookup"};
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

namespace {

// Filter commands: the registered commands under "filter.".
bool is_filter_command(std::string_view id) { return id.starts_with("filter.") && find_command(id) != nullptr; }

}  // namespace

std::expected<void, std::string> run_precondition(const Engine& engine, const CommandDescriptor& descriptor,
                                                  const Json& params) {
    const auto call = [&]() -> std::expected<void, std::string> {
        if (!descriptor.precondition) return {};
        return descriptor.precondition(engine);
    };
    if (parse_target_param(params).kind != TargetKind::Mask) return call();
    const std::string_view id = descriptor.id;
    constexpr std::string_view prefix = "image.adjustments.";
    const bool adjustment = id.starts_with(prefix) && is_adjustment_kind(id.substr(prefix.size()));
    if (!adjustment && !is_filter_command(id)) return call();
    auto layer = engine.active_layer();
    if (!layer) return std::unexpected(layer.error());
    if (!(*layer)->mask) return std::unexpected(std::string("the active layer has no layer mask"));
    return {};
}

bool busy_exempt(std::string_view id) {
    static constexpr std::string_view prefixes[] = {"jobs.", "view.", "tools.", "window.", "help.", "brush.presets.",
                                                    "gradient.presets."};
    static constexpr std::string_view exact[] = {"file.new",       "file.close",       "file.closeAll",
                                                 "edit.menus",     "edit.preferences", "edit.colorSettings",
                                                 "edit.keyboardShortcuts"};
    for (auto p : prefixes) {
        if (id.starts_with(p)) return true;
    }
    return std::find(std::begin(exact), std::end(exact), id) != std::end(exact);
}

std::expected<void, std::string> Engine::check_busy(std::string_view id, bool changes_document) const {
    if (!changes_document || busy_exempt(id)) return {};
    const DocState* d = active();
    if (!d) return {};
    for (const auto& job : jobs) {
        if (job->document == d->id()) {
            return std::unexpected(fmt::format(
                "\u201c{}\u201d is still running on this document; wait for it to finish or cancel it (Esc)", job->label));
        }
    }
    return {};
}

std::expected<void, std::string> check_command(const Engine& engine, std::string_view id, const Json& params) {
    const CommandDescriptor* d = find_command(id);
    if (!d) return std::unexpected(fmt::format("unknown command `{}`", id));
    const Json with_target = apply_default_target(engine, id, params);
    if (auto ok = run_precondition(engine, *d, with_target); !ok) return ok;
    return engine.check_busy(id, d->changes_document);
}

bool is_command_enabled(const Engine& engine, std::string_view id, const Json& params) {
    return check_command(engine, id, params).has_value();
}

bool is_command_enabled_default(const Engine& engine, std::string_view id) {
    return is_command_enabled(engine, id, Json(nullptr));
}

}  // namespace lf::engine
