#include "format/manifest/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace lf::format::manifest {
namespace {

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(JsonNesting, CountsOpenLevelsOutsideStrings) {
    EXPECT_TRUE(json_nesting_within(nested(367)));
    EXPECT_FALSE(json_nesting_within(nested(368)));
    // Unbalanced and invalid text is bounded all the same.
    EXPECT_FALSE(json_nesting_within(std::string(368, '{')));
    EXPECT_TRUE(json_nesting_within(std::string(367, '{') + "x"));
    // Stray closers at depth 0 do not go below 0.
    EXPECT_FALSE(json_nesting_within("]]]]" + nested(3), 2));
    EXPECT_TRUE(json_nesting_within("]]]]" + nested(3), 3));
    // Brackets in strings, also after an escaped quote or backslash, do not count.
    EXPECT_TRUE(json_nesting_within(R"(["[[[[", "\"[[[[", "\\", "{{{{"])", 1));
    EXPECT_FALSE(json_nesting_within(R"(["\\"[[])", 2));
    EXPECT_TRUE(json_nesting_within("", 0));
    EXPECT_FALSE(json_nesting_within("{}", 0));
}

}  // namespace
}  // namespace lf::format::manifest
