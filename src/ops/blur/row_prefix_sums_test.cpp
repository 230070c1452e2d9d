#include "ops/blur/row_prefix_sums.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/panic.h"

namespace lf::ops {
namespace {

TEST(RowPrefixSums, SpanMeans) {
    // 4 x 3, two channels: channel 0 = x + 10 y, channel 1 = 1.
    std::vector<float> px;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) px.insert(px.end(), {float(x + 10 * y), 1.0f});
    const auto t = row_prefix_sums(px, 4, 3, 2);
    EXPECT_EQ(t.height(), 3u);
    std::array<double, 2> out{};

    t.span_mean({{{0, 0, 0}}, 1.0}, 2, 1, out);  // one pixel
    EXPECT_THAT(out, testing::ElementsAre(12.0, 1.0));

    const SpanKernel cross{{{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}}, 5.0};
    t.span_mean(cross, 1, 1, out);
    EXPECT_THAT(out, testing::ElementsAre((1 + 10 + 11 + 12 + 21) / 5.0, 1.0));
    // At the corner the outside parts add nothing but the divisor stays 5.
    t.span_mean(cross, 0, 0, out);
    EXPECT_THAT(out, testing::ElementsAre((0 + 1 + 10) / 5.0, 3.0 / 5.0));
    // A span wholly right of the image adds 0.
    t.span_mean({{{0, 10, 20}}, 1.0}, 0, 0, out);
    EXPECT_THAT(out, testing::ElementsAre(0.0, 0.0));

    EXPECT_THROW(row_prefix_sums(px, 4, 4, 2), Panic);
    EXPECT_THROW(row_prefix_sums(std::vector<float>(9), 1, 1, 9), Panic);
}

}  // namespace
}  // namespace lf::ops
