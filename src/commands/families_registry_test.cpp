#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

#include "commands/family_plans_test.h"
#include "engine/registry.h"

namespace lf::commands {
namespace {

using test::Plan;
using test::plans;

TEST(CommandRegistry, HoldsTheFamilyTablesAtTheirPositions) {
    const auto& registry = command_registry();
    ASSERT_EQ(registry.size(), 821u);
    for (const Plan& plan : plans()) {
        SCOPED_TRACE(plan.name);
        const auto rows = plan.table();
        ASSERT_LE(plan.position - 1 + rows.size(), registry.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& placed = registry[plan.position - 1 + i];
            EXPECT_EQ(placed.id, rows[i].id);
            EXPECT_EQ(placed.params_schema, rows[i].params_schema);
        }
    }
    EXPECT_EQ(registry.front().id, "file.new");
    EXPECT_EQ(registry.back().id, "actions.delete");
}

TEST(CommandRegistry, TotalsOfTheWholeTable) {
    const auto& registry = command_registry();
    ASSERT_EQ(registry.size(), 821u);
    std::set<std::string_view> ids;
    std::map<std::string_view, std::string_view> shortcuts;
    std::size_t flag_clear = 0;
    for (const auto& d : registry) {
        EXPECT_TRUE(ids.insert(d.id).second) << "repeated identifier " << d.id;
        if (!d.changes_document) ++flag_clear;
        if (d.shortcut) {
            const auto [it, fresh] = shortcuts.emplace(*d.shortcut, d.id);
            EXPECT_TRUE(fresh) << *d.shortcut << " on " << d.id << " and " << it->second;
        }
    }
    EXPECT_EQ(flag_clear, 100u);
    EXPECT_EQ(shortcuts.size(), 94u);
}

}  // namespace
}  // namespace lf::commands
