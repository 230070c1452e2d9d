#include "core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace lf::core {
namespace {

TEST(Parallel, ChunksCoverEveryIndexOnceWhateverTheThreadCount) {
    for (int threads : {1, 3, 16}) {
        std::vector<int> hits(10007, 0);
        std::vector<std::size_t> chunk_begin(11, 0);
        with_thread_count(threads, [&] {
            parallel_chunks(hits.size(), 1000, [&](std::size_t c, std::size_t b, std::size_t e) {
                chunk_begin[c] = b;
                for (std::size_t i = b; i < e; ++i) ++hits[i];
            });
        });
        for (int h : hits) ASSERT_EQ(h, 1);
        for (std::size_t c = 0; c < chunk_begin.size(); ++c) EXPECT_EQ(chunk_begin[c], c * 1000);
    }
}

TEST(Parallel, ZeroChunkSizeIsAnInvariantFailure) {
    EXPECT_THROW(parallel_chunks(10, 0, [](std::size_t, std::size_t, std::size_t) {}), Panic);
}

TEST(Parallel, NestedLoopsKeepThreadLocalStateOfTheOuterBody) {
    thread_local int current = -1;
    std::atomic<int> clobbered{0};
    parallel_for(64, [&](std::size_t i) {
        const int saved = current;
        current = static_cast<int>(i);
        parallel_for(64, [&](std::size_t) {});
        if (current != static_cast<int>(i)) ++clobbered;
        current = saved;
    });
    EXPECT_EQ(clobbered.load(), 0);
}

TEST(Parallel, PanicInsideABodyReachesTheCaller) {
    EXPECT_THROW(parallel_for(100, [](std::size_t i) {
                     if (i == 57) panic("boom");
                 }),
                 Panic);
}

}  // namespace
}  // namespace lf::core
