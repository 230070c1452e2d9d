#include "gpu/page_grid.h"

#include <gtest/gtest.h>

#include "core/panic.h"
#include "gpu/lut_pages.h"
#include "gpu/texture_sizes.h"

namespace lf::gpu {
namespace {

using geom::Rect;

TEST(PageGrid, Cells) {
    EXPECT_EQ(page_grid({10, 10, 600, 300}, 256),
              (std::vector<Rect>{{10, 10, 256, 256}, {256, 10, 512, 256}, {512, 10, 600, 256},
                                 {10, 256, 256, 300}, {256, 256, 512, 300}, {512, 256, 600, 300}}));
    EXPECT_EQ(page_grid({0, 0, 3, 2}, 0).size(), 6u);
    EXPECT_EQ(page_grid({0, 0, 3, 2}, 0)[4], (Rect{1, 1, 2, 2}));
    EXPECT_EQ(page_grid({-300, 0, 10, 10}, 256),
              (std::vector<Rect>{{-300, 0, -256, 10}, {-256, 0, 0, 10}, {0, 0, 10, 10}}));
    EXPECT_TRUE(page_grid({}, 256).empty());
    // The far edge of the 32-bit plane ends the walk instead of wrapping.
    const auto edge = page_grid({INT32_MAX - 300, 0, INT32_MAX, 1}, 256);
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(edge.back().x1, INT32_MAX);
    EXPECT_LE(edge.size(), 3u);
}

TEST(PageGrid, PriorityOrder) {
    std::vector<Rect> pages{{0, 0, 256, 256}, {256, 0, 512, 256}, {512, 0, 768, 256}};
    order_pages_by_priority(pages, 256, {300, 10, 310, 20});
    EXPECT_EQ(pages, (std::vector<Rect>{{0, 0, 256, 256}, {512, 0, 768, 256}, {256, 0, 512, 256}}));
    // The cell is the whole page square, not the clipped page rectangle.
    EXPECT_TRUE(page_in_priority_rect({-10, -10, -5, -5}, 256, {-200, -200, -199, -199}));
    EXPECT_FALSE(page_in_priority_rect({0, 0, 256, 256}, 256, {256, 0, 300, 10}));
    EXPECT_THROW(page_in_priority_rect({0, 0, 1, 1}, 0, {0, 0, 1, 1}), Panic);
}

TEST(LutPages, Splits) {
    struct Case {
        std::size_t count, pages, last_used;
    };
    for (const Case c : {Case{0, 0, 0}, Case{4096, 1, 4096}, Case{4097, 2, 1}, Case{24, 1, 24},
                         Case{107811, 27, 1315}, Case{98304, 24, 4096}}) {
        std::vector<float> values(c.count);
        for (std::size_t i = 0; i < c.count; ++i) values[i] = static_cast<float>(i + 1);
        const auto pages = lut_pages(values);
        ASSERT_EQ(pages.size(), c.pages) << c.count;
        if (pages.empty()) continue;
        for (const auto& p : pages) ASSERT_EQ(p.size(), 4096u);
        const auto& last = pages.back();
        EXPECT_EQ(last[c.last_used - 1], static_cast<float>(c.count));
        for (std::size_t i = c.last_used; i < 4096; ++i) ASSERT_EQ(last[i], 0.0f);
        EXPECT_EQ(pages[0][0], 1.0f);
    }
}

TEST(TextureSizes, FromLimit) {
    struct Case {
        std::uint32_t max, limit, texture, page, chunk;
    };
    for (const Case c : {Case{8192, 8192, 8192, 2048, 1024}, Case{16384, 16384, 16384, 2048, 1024},
                         Case{8192, 600, 600, 512, 512}, Case{8192, 100, 256, 256, 256},
                         Case{8192, 0, 256, 256, 256}, Case{1000, 4096, 1000, 512, 512},
                         Case{8192, 1024, 1024, 1024, 1024}}) {
        const auto s = texture_sizes_for_limit(c.max, c.limit);
        EXPECT_EQ(s.texture_limit, c.texture) << c.limit;
        EXPECT_EQ(s.page_size, c.page) << c.limit;
        EXPECT_EQ(s.chunk_size, c.chunk) << c.limit;
    }
}

}  // namespace
}  // namespace lf::gpu
