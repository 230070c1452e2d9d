// The list helpers of single commands, read against the full registry.

#include <gtest/gtest.h>

#include <optional>

#include "commands/edit/keyboard_shortcuts.h"
#include "commands/presets/pattern_lists.h"
#include "commands/web/web_slices.h"
#include "commands/engine_names.h"

namespace lf::commands {
namespace {

TEST(ListHelpers, ShortcutsSlicesAndPatterns) {
    const auto shortcuts = effective_shortcuts({{"file.new", ""}, {"file.close", "Cmd+Q"}},
                                               {{"tools.temporary.hand", ""}, {"tools.temporary.zoomIn", "Cmd+Space"}});
    const auto find = [&](std::string_view id) -> std::optional<std::string> {
        for (const auto& [i, s] : shortcuts) {
            if (i == id) return s;
        }
        return std::nullopt;
    };
    EXPECT_EQ(find("file.new"), std::nullopt);
    EXPECT_EQ(find("file.close"), "Cmd+Q");
    EXPECT_EQ(find("edit.undo"), "Cmd+Z");
    EXPECT_EQ(find("tools.temporary.hand"), "");
    doc::Slice a, b;
    a.id = 1;
    b.id = 2;
    const auto rects = web_slice_rects({{2, {10, 10, 20, 20}}, {1, {0, 0, 5, 5}}, {2, {500, 500, 600, 600}}, {9, {}}},
                                       {a, b}, 1, 0.5, 0.5, 100, 100);
    EXPECT_EQ(rects, (std::vector<std::array<std::int32_t, 4>>{{5, 5, 10, 10}, {0, 0, 0, 0}}));
    doc::DocumentPattern p1{"id1", "Dots", 1, 1, {}}, p2{"id2", "Grid", 1, 1, {}};
    EXPECT_EQ(pattern_ids_for_names({"Grid", "None", "Grid"}, {p1, p2}), (std::vector<std::string>{"id2", "id2"}));
    EXPECT_EQ(patterns_missing_from({p1, p2}, {p2}).size(), 1u);
}

}  // namespace
}  // namespace lf::commands
