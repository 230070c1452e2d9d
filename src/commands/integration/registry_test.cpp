// The command registry: positions of the core rows, exact lookups and
// running one command from another.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "engine/engine_test_util.h"
#include "commands/session/fixed_entry_commands.h"
#include "engine/registry.h"

namespace lf::commands {
namespace {

TEST(Registry, CoreRowsSitAtTheirPositions) {
    const auto& r = command_registry();
    ASSERT_EQ(r.size(), 821u);
    struct Case {
        std::size_t position;  // 1-based
        std::string_view id;
    };
    for (const auto& c : {Case{1, "file.new"}, Case{50, "document.pixel"},
                          Case{51, "layer.newAdjustmentLayer.brightnessContrast"},
                          Case{82, "image.adjustments.colorLookup"}, Case{218, "edit.transform"},
                          Case{220, "select.drop"}, Case{259, "path.moveAnchors"}, Case{271, "layer.removeBackground"},
                          Case{319, "style.presets.importAsl"}, Case{513, "layer.copyToDocument"},
                          Case{635, "image.mode.multichannel"}, Case{768, "layer.pickAt"},
                          Case{799, "jobs.list"}, Case{807, "variables.list"}, Case{815, "view.layerMask"},
                          Case{821, "actions.delete"}}) {
        EXPECT_EQ(r[c.position - 1].id, c.id) << c.position;
    }
    std::set<std::string_view> ids;
    std::set<std::string_view> shortcuts;
    std::size_t unflagged = 0, with_shortcut = 0;
    for (const auto& d : r) {
        EXPECT_TRUE(ids.insert(d.id).second) << d.id;
        if (d.shortcut) {
            ++with_shortcut;
            EXPECT_TRUE(shortcuts.insert(*d.shortcut).second) << d.id;
        }
        if (!d.changes_document) ++unflagged;
    }
    EXPECT_EQ(unflagged, 100u);
    EXPECT_EQ(with_shortcut, 94u);
    const CommandDescriptor& trap = *find_command("image.trap");
    EXPECT_EQ(trap.title, "Trap…");
    EXPECT_EQ(trap.menu_path, std::vector<std::string_view>{"Image"});
    EXPECT_EQ(find_command("layer.videoLayers.rasterize")->params_schema, "{} → {}");
}

TEST(Registry, LookupIsExact) {
    EXPECT_EQ(find_command("file.new"), &command_registry()[0]);
    EXPECT_EQ(find_command("FILE.NEW"), nullptr);
    EXPECT_EQ(find_command("file.ne"), nullptr);
    EXPECT_EQ(find_command(""), nullptr);
}

TEST(Registry, ConcurrentFirstUseSeesOneList) {
    const std::vector<CommandDescriptor>* seen[2] = {};
    std::thread a([&] { seen[0] = &command_registry(); });
    std::thread b([&] { seen[1] = &command_registry(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
}

TEST(RunCommandDirect, LooksUpChecksThePreconditionAndRuns) {
    Engine e;
    EXPECT_EQ(run_command_direct(e, "no.such", nullptr).error().message(), "unknown command `no.such`");
    EXPECT_EQ(run_command_direct(e, "document.inspect", nullptr).error().message(),
              "command `document.inspect` is not available right now: no document open");
    EXPECT_EQ(run_command_direct(e, "file.new", Json{{"name", "D"}}).value(), Json({{"document", 0}}));
    EXPECT_EQ(e.documents[0].doc().name, "D");
    EXPECT_TRUE(e.command_log.empty());  // no bookkeeping
}

TEST(FixedEntries, ClearLayerStyleAndChannelCommands) {
    Engine e;
    EXPECT_EQ(run_channel_list(e, nullptr).value(), nullptr);
    EXPECT_EQ(run_channel_target_composite(e, nullptr).error().message(), "no active document");
    e.add_document(testing::document_with({testing::pixel_layer("P")}), std::nullopt);
    ASSERT_TRUE(run_layer_style_clear(e, Json{{"layer", -1}}));
    EXPECT_EQ(e.active()->history.state_labels(), (std::vector<std::string>{"Open", "Clear Layer Style"}));
    EXPECT_EQ(run_layer_style_clear(e, Json{{"layer", 31337}}).error().message(), "no such layer LayerId(31337)");
    e.active()->channel_view.target = ColorTarget{2};
    e.active()->clean_revision = e.active()->revision;
    const Json list = run_channel_target_composite(e, nullptr).value();
    EXPECT_EQ(list["target"], "composite");
    EXPECT_EQ(list["composite"], "RGB");
    EXPECT_EQ(list["colors"].size(), 3u);
    EXPECT_FALSE(e.active()->is_dirty());
}

}  // namespace
}  // namespace lf::commands
