// Symmetry paths and the mirroring of stroke points.

#include <gtest/gtest.h>

#include "engine/live_stroke.h"

namespace lf::engine {
namespace {

doc::Subpath open_path(std::vector<doc::Knot> knots) { return doc::Subpath{false, std::move(knots), {}}; }

doc::Knot corner(double x, double y) { return doc::Knot::corner({x, y}); }

doc::Knot smooth(double x, double y) { return doc::Knot{{x, y}, {x - 5, y + 3}, {x + 5, y - 3}, true}; }

TEST(SymmetryPath, StraightAndCurvedSegments) {
    EXPECT_EQ(validate_symmetry_path("work", {open_path({corner(0, 0), corner(0, 10)})})->pieces.size(), 1u);
    EXPECT_EQ(validate_symmetry_path("work", {open_path({smooth(0, 0), smooth(20, 10)})})->pieces.size(), 12u);
    EXPECT_EQ(validate_symmetry_path("work", {open_path({corner(1, 1), corner(1, 1)})}).error().message(),
              "symmetry path needs at least one nonzero segment");
}

TEST(SymmetryPath, LimitsOnSizeAndCoordinates) {
    std::vector<doc::Knot> knots;
    for (int i = 0; i <= 86; ++i) knots.push_back(smooth(i * 10.0, (i % 2) * 10.0));
    EXPECT_EQ(validate_symmetry_path("work", {open_path(knots)}).error().message(), "symmetry path is too complex");
    EXPECT_EQ(validate_symmetry_path("work", {open_path({corner(0, 0), corner(2000000, 0)})}).error().message(),
              "symmetry path coordinates must be finite and within canvas limits");
}

TEST(MirrorPoint, ReflectsAcrossTheNearestPiecesLine) {
    const SymmetryPath path{"work", {{0, 0, 0, 10}}};
    const StrokePoint p{10, 0, {0.7}};
    const StrokePoint m = mirror_point(path, p);
    EXPECT_EQ(m.x, -10);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.rest, std::vector<double>{0.7});
    EXPECT_EQ(mirror_point(path, {0, 5, {}}), (StrokePoint{0, 5, {}}));
    // Beyond the piece's end: still its infinite line.
    const StrokePoint far = mirror_point(path, {4, 30, {}});
    EXPECT_EQ(far.x, -4);
    EXPECT_EQ(far.y, 30);
    EXPECT_EQ(mirror_point(SymmetryPath{"work", {{1, 1, 1, 1}}}, {3, 4, {}}), (StrokePoint{3, 4, {}}));
}

}  // namespace
}  // namespace lf::engine
