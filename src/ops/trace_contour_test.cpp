#include "ops/trace_contour.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lf::ops {
namespace {

TEST(TraceContour, MarksTheSideOfTheStep) {
    // 4 x 1 grey: a step from 0 to 1 between columns 1 and 2.
    FloatImage step{{0, 0, 1, 1}, {0, 0, 4, 1}, 1};
    const FilterEnv env{step.rect, color::ColorMode::Grayscale, false};
    EXPECT_THAT(trace_contour(step, step.rect, env, 128.0f, true), testing::ElementsAre(1, 1, 0, 1));
    EXPECT_THAT(trace_contour(step, step.rect, env, 128.0f, false), testing::ElementsAre(1, 0, 1, 1));
    FloatImage flat{{0.5f, 0.7f, 0.5f, 0.7f}, {0, 0, 2, 1}, 2};  // grey + alpha
    const FilterEnv ea{flat.rect, color::ColorMode::Grayscale, true};
    EXPECT_THAT(trace_contour(flat, flat.rect, ea, 10.0f, true), testing::ElementsAre(1, 0.7f, 1, 0.7f));
    // A value exactly at the level counts as below it.
    FloatImage at{{128.0f / 255.0f}, {0, 0, 1, 1}, 1};
    EXPECT_THAT(trace_contour(at, at.rect, {at.rect, color::ColorMode::Grayscale, false}, 128.0f, false),
                testing::ElementsAre(1));
}

}  // namespace
}  // namespace lf::ops
