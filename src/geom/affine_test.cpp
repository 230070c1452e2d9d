#include "geom/affine.h"

#include <gtest/gtest.h>

namespace lf::geom {
namespace {

TEST(Affine, ThenAppliesTheFirstTransformFirst) {
    const Affine t = Affine::translate(10, 0).then(Affine::scale(2, 2));
    EXPECT_EQ(t.apply({1, 1}), (Point{22, 2}));
    EXPECT_EQ((Affine{{2, 0, 0, 2, 10, 0}}).apply({1, 1}), (Point{12, 2}));
    EXPECT_EQ(Affine::identity().apply({3.5, -2}), (Point{3.5, -2}));
}

}  // namespace
}  // namespace lf::geom
