#include "engine/availability.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/targets.h"

namespace lf::engine {

std::expected<void, std::string> run_precondition(const Engine& engine, const CommandDescriptor& descriptor,
                                                  const Json& params) {
    const auto call = [&]() -> std::expected<void, std::string> {
        if (!descriptor.precondition) return {};
        return descriptor.precondition(engine);
    };
    if (parse_target_param(params).kind != TargetKind::Mask) return call();
    if (!descriptor.traits.mask_target_on_layer) return call();
    auto layer = engine.active_layer();
    if (!layer) return std::unexpected(layer.error());
    if (!(*layer)->mask) return std::unexpected(std::string("the active layer has no layer mask"));
    return {};
}

bool busy_exempt(std::string_view id) {
    const CommandDescriptor* d = find_command(id);
    return d && d->traits.busy_exempt;
}

std::expected<void, std::string> Engine::check_busy(std::string_view id, bool changes_document) const {
    const CommandDescriptor* d = find_command(id);
    return check_busy(d ? d->traits.busy_exempt : false, changes_document);
}

std::expected<void, std::string> Engine::check_busy(bool exempt, bool changes_document) const {
    if (!changes_document || exempt) return {};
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
    const Json with_target = apply_default_target(engine, *d, params);
    if (auto ok = run_precondition(engine, *d, with_target); !ok) return ok;
    return engine.check_busy(d->traits.busy_exempt, d->changes_document);
}

bool is_command_enabled(const Engine& engine, std::string_view id, const Json& params) {
    return check_command(engine, id, params).has_value();
}

bool is_command_enabled_default(const Engine& engine, std::string_view id) {
    return is_command_enabled(engine, id, Json(nullptr));
}

}  // namespace lf::engine
