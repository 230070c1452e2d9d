#include "geom/rect.h"

#include <gtest/gtest.h>

namespace lf::geom {
namespace {

TEST(Rect, IntersectAndUniteFollowHalfOpenRules) {
    const Rect a{0, 0, 10, 10}, b{5, -5, 20, 5}, far{10, 0, 20, 10}, empty{3, 3, 3, 9};
    EXPECT_EQ(a.intersect(b), (Rect{5, 0, 10, 5}));
    EXPECT_TRUE(a.intersect(far).is_empty()) << "touching edges do not overlap";
    EXPECT_EQ(a.intersect(far), Rect{});
    EXPECT_EQ(a.unite(b), (Rect{0, -5, 20, 10}));
    EXPECT_EQ(a.unite(empty), a);
    EXPECT_EQ(empty.unite(b), b);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ((Rect{-2147483647 - 1, 0, 2147483647, 1}).width(), 4294967295LL);
}

}  // namespace
}  // namespace lf::geom
