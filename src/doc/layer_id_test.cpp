#include "doc/layer_id.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>
#include <vector>


namespace lf::doc {
namespace {

TEST(LayerId, FreshIdsAreUniqueAcrossThreads) {
    std::vector<std::vector<LayerId>> taken(8);
    std::vector<std::thread> threads;
    for (auto& t : taken)
        threads.emplace_back([&t] {
            for (int i = 0; i < 2000; ++i) t.push_back(new_layer_id());
        });
    for (auto& t : threads) t.join();
    std::unordered_set<LayerId> all;
    for (const auto& t : taken) all.insert(t.begin(), t.end());
    EXPECT_EQ(all.size(), 16000u);
    EXPECT_EQ(all.count(0), 0u);
}

TEST(LayerId, RaisingNeverLowers) {
    const LayerId now = peek_next_layer_id();
    raise_layer_ids_past(5);
    EXPECT_GE(peek_next_layer_id(), now);
    raise_layer_ids_past(now + 10);
    EXPECT_EQ(peek_next_layer_id(), now + 11);
    EXPECT_EQ(new_layer_id(), now + 11);
}

}  // namespace
}  // namespace lf::doc
