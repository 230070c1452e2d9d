// Every registered command carries, as traits of its descriptor, exactly what
// the command lists of the engine's road say of it.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "commands/integration/command_lists_test_util.h"
#include "engine/availability.h"
#include "engine/registry.h"
#include "engine/targets.h"

namespace lf::commands {
namespace {

std::string describe(const engine::CommandTraits& t) {
    return fmt::format("target={} maskOnLayer={} busyExempt={} floating={} kind='{}' layerParam={}", t.takes_target,
                       t.mask_target_on_layer, t.busy_exempt, static_cast<int>(t.floating), t.adjustment_kind,
                       t.precondition_on_layer_param);
}

TEST(CommandTraits, EveryDescriptorMatchesTheCommandLists) {
    for (const auto& d : engine::command_registry()) {
        const engine::CommandTraits expected = test::listed_traits(d.id, true);
        EXPECT_EQ(describe(d.traits), describe(expected)) << d.id;
    }
}

TEST(CommandTraits, LookupsByIdReadTheTraits) {
    EXPECT_TRUE(engine::command_takes_target("paint.burn"));
    EXPECT_FALSE(engine::command_takes_target("paint.unknown"));
    EXPECT_TRUE(engine::busy_exempt("gradient.presets.list") == (engine::find_command("gradient.presets.list") != nullptr));
    EXPECT_FALSE(engine::busy_exempt("jobs.unknown"));
}

}  // namespace
}  // namespace lf::commands
