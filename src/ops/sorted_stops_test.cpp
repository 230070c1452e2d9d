#include "ops/sorted_stops.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace lf::ops {
namespace {

// A stop at `at` of RGB (r, g, b).
ColorStop stop(float at, float r, float g, float b) { return {at, color::Color::rgb(r, g, b)}; }

TEST(SortedStops, OrderedInputIsUsedWithoutACopy) {
    const std::vector<ColorStop> in{stop(0.2f, 1, 0, 0), stop(0.2f, 0, 1, 0), stop(0.8f, 0, 0, 1)};
    const SortedStops s = sorted_stops(in);
    EXPECT_FALSE(s.is_copy());
    EXPECT_EQ(s.stops().data(), in.data());
    const std::vector<ColorStop> equal{stop(0.5f, 1, 0, 0), stop(0.5f, 0, 1, 0)};
    EXPECT_EQ(sorted_stops(equal).stops().data(), equal.data());
    EXPECT_TRUE(sorted_stops({}).stops().empty());
}

TEST(SortedStops, DisorderedInputIsSortedStablyUnderTotalOrder) {
    const std::vector<ColorStop> in{stop(0.8f, 1, 0, 0), stop(0.2f, 0, 1, 0)};
    const SortedStops s = sorted_stops(in);
    EXPECT_TRUE(s.is_copy());
    EXPECT_THAT(s.stops(), testing::ElementsAre(stop(0.2f, 0, 1, 0), stop(0.8f, 1, 0, 0)));
    EXPECT_THAT(in[0].position, 0.8f);  // the input is untouched

    const float nan = std::nanf("");
    const std::vector<ColorStop> mixed{stop(0.9f, 1, 0, 0), stop(0.5f, 2, 0, 0), stop(nan, 3, 0, 0),
                                       stop(-nan, 4, 0, 0), stop(0.5f, 5, 0, 0), stop(-INFINITY, 6, 0, 0)};
    SortedStops m = sorted_stops(mixed);
    const SortedStops copied = m;  // copies keep their own view
    std::vector<float> tags;
    for (const ColorStop& c : copied.stops()) tags.push_back(c.color.c[0]);
    EXPECT_THAT(tags, testing::ElementsAre(4, 6, 2, 5, 1, 3));
}

}  // namespace
}  // namespace lf::ops
