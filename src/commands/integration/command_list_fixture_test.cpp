// The command list as automation reads it: every descriptor's id, label, menu,
// shortcut, parameter text and availability with no document open, compared
// byte for byte with tests/data/command_list.jsonl (one entry a line).
// After a deliberate change to the list, rewrite the fixture by running this
// test with LF_WRITE_COMMAND_LIST=1 and review the diff.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_test_util.h"
#include "commands/engine_names.h"

namespace lf::commands {
namespace {

const std::string kFixture = std::string(LF_TEST_DATA) + "/command_list.jsonl";

std::vector<std::string> fixture_lines() {
    std::ifstream in(kFixture, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CommandListFixture, AnswerIsByteIdenticalToTheFixture) {
    Engine e;
    const Json list = testing::run(e, "command.list");
    ASSERT_TRUE(list.is_array());
    if (std::getenv("LF_WRITE_COMMAND_LIST")) {
        std::ofstream out(kFixture, std::ios::binary | std::ios::trunc);
        for (const Json& entry : list) out << entry.dump() << '\n';
    }
    const std::vector<std::string> expected = fixture_lines();
    ASSERT_FALSE(expected.empty()) << "missing fixture " << kFixture;
    ASSERT_EQ(list.size(), expected.size());
    std::string joined = "[";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i].dump(), expected[i]) << "entry " << i;
        joined += (i ? "," : "") + expected[i];
    }
    EXPECT_EQ(list.dump(), joined + "]");
}

}  // namespace
}  // namespace lf::commands
