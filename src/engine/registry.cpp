#include "engine/registry.h"

#include <atomic>

#include "core/panic.h"
#include "engine/engine.h"

namespace lf::engine {

namespace {

std::atomic<CommandTableSource> g_source{nullptr};

std::vector<CommandDescriptor> build_installed_registry() {
    const CommandTableSource source = g_source.load();
    if (!source) lf::panic("the command registry was used before the command tables were installed");
    return source();
}

}  // namespace

void install_command_tables(CommandTableSource source) {
    CommandTableSource none = nullptr;
    if (g_source.compare_exchange_strong(none, source) || none == source) return;
    lf::panic("a second, different set of command tables was installed");
}

bool command_tables_installed() { return g_source.load() != nullptr; }

const std::vector<CommandDescriptor>& command_registry() {
    // A function-local static: built once, concurrent first callers wait.
    static const std::vector<CommandDescriptor> registry = build_installed_registry();
    return registry;
}

const CommandDescriptor* find_command(std::string_view id) {
    for (const auto& d : command_registry()) {
        if (d.id.size() == id.size() && d.id == id) return &d;
    }
    return nullptr;
}

std::optional<std::size_t> command_position(std::string_view id) {
    const auto& r = command_registry();
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i].id == id) return i;
    }
    return std::nullopt;
}

CommandResult run_command_direct(Engine& engine, std::string_view id, Json params) {
    const CommandDescriptor* d = find_command(id);
    if (!d) return std::unexpected(CommandError::unknown_command(std::string(id)));
    if (d->precondition) {
        if (auto ok = d->precondition(engine); !ok) {
            return std::unexpected(CommandError::not_available(std::string(id), std::move(ok.error())));
        }
    }
    if (!d->run) return std::unexpected(CommandError::failed("not implemented yet"));
    return d->run(engine, params);
}

}  // namespace lf::engine
