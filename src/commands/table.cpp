#include "commands/table.h"

namespace lf::commands::families {

std::vector<std::string_view> menu_names(std::string_view menu) {
    static constexpr std::string_view kSeparator = " › ";
    std::vector<std::string_view> names;
    while (!menu.empty()) {
        const auto at = menu.find(kSeparator);
        names.push_back(menu.substr(0, at));
        if (at == std::string_view::npos) break;
        menu.remove_prefix(at + kSeparator.size());
    }
    return names;
}

namespace {

CommandTraits merged(const CommandTraits& own, const CommandTraits& shared) {
    CommandTraits t = own;
    t.takes_target = own.takes_target || shared.takes_target;
    t.mask_target_on_layer = own.mask_target_on_layer || shared.mask_target_on_layer;
    t.busy_exempt = own.busy_exempt || shared.busy_exempt;
    if (own.floating == FloatingRule::Commit) t.floating = shared.floating;
    if (own.adjustment_kind.empty()) t.adjustment_kind = shared.adjustment_kind;
    t.precondition_on_layer_param = own.precondition_on_layer_param || shared.precondition_on_layer_param;
    return t;
}

}  // namespace

CommandDescriptor descriptor(const Row& row, const CommandTraits& shared) {
    CommandDescriptor d;
    d.id = row.id;
    d.title = row.title;
    d.menu_path = menu_names(row.menu);
    d.params_schema = row.schema;
    d.precondition = row.check && row.run ? row.check : not_implemented_yet;
    d.run = row.check && row.run ? row.run : run_not_implemented;
    if (!row.shortcut.empty()) d.shortcut = row.shortcut;
    d.changes_document = row.changes_document;
    d.traits = merged(row.traits, shared);
    return d;
}

std::vector<CommandDescriptor> build(std::span<const Row> rows, const CommandTraits& shared) {
    std::vector<CommandDescriptor> out;
    out.reserve(rows.size());
    for (const Row& row : rows) out.push_back(descriptor(row, shared));
    return out;
}

}  // namespace lf::commands::families
