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

CommandDescriptor descriptor(const Row& row) {
    CommandDescriptor d;
    d.id = row.id;
    d.title = row.title;
    d.menu_path = menu_names(row.menu);
    d.params_schema = row.schema;
    d.precondition = row.check && row.run ? row.check : not_implemented_yet;
    d.run = row.check && row.run ? row.run : run_not_implemented;
    if (!row.shortcut.empty()) d.shortcut = row.shortcut;
    d.changes_document = row.changes_document;
    return d;
}

std::vector<CommandDescriptor> build(std::span<const Row> rows) {
    std::vector<CommandDescriptor> out;
    out.reserve(rows.size());
    for (const Row& row : rows) out.push_back(descriptor(row));
    return out;
}

}  // namespace lf::commands::families
