#include "geom/warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/describe.h"

namespace lf::geom {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expect_near(Point a, Point b, double tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

Warp preset(WarpStyle style, double bend, Bounds box = {10, 20, 210, 120}, double dh = 0, double dv = 0,
            bool vertical = false) {
    Warp w;
    w.style = style;
    w.bend = bend;
    w.h_distort = dh;
    w.v_distort = dv;
    w.vertical = vertical;
    w.bounds = box;
    return w;
}

TEST(WarpStyle, NamesMatchLenientlyInValueOrder) {
    struct Case {
        std::string text;
        std::optional<WarpStyle> want;
    };
    const Case cases[] = {
        {" Shell Upper ", WarpStyle::ShellUpper},
        {"WARPTWIST", WarpStyle::Twist},
        {"warp custom", WarpStyle::Custom},
        {"Arc Lower", WarpStyle::ArcLower},
        {"ARCLOWER", WarpStyle::ArcLower},
        {"warp arcLower", WarpStyle::ArcLower},
        {"warpNone", WarpStyle::None},
        {"fish\teye", WarpStyle::Fisheye},
        {"arc\u3000upper\u00a0", WarpStyle::ArcUpper},  // ideographic and no-break spaces
        {"\u2003squeeze\u2028", WarpStyle::Squeeze},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"arc2", std::nullopt},
        {"warp", std::nullopt},
        {"\xff\xfe", std::nullopt},
        {"\xc3\x84rc", std::nullopt},  // non-ASCII capitals are not folded
    };
    for (const auto& c : cases) EXPECT_EQ(warp_style_from_name(c.text), c.want) << c.text;

    for (std::size_t i = 0; i < kWarpStyleCount; ++i) {
        const auto s = static_cast<WarpStyle>(i);
        std::string expected(descriptor_name(s).substr(4));
        expected[0] = static_cast<char>(std::tolower(expected[0]));
        EXPECT_EQ(name(s), expected);
        EXPECT_EQ(warp_style_from_name(name(s)), s);
        EXPECT_EQ(warp_style_from_name(descriptor_name(s)), s);
    }
}

TEST(Warp, NeutralPresetsHaveNoPatchAndMapPointsToThemselves) {
    const Bounds box{0, 0, 100, 50};
    EXPECT_FALSE(warp_style_mesh(WarpStyle::Arc, 0, 0, 0, false, box));
    EXPECT_FALSE(warp_style_mesh(WarpStyle::Arc, kNaN, 0, 0, false, box));
    EXPECT_FALSE(warp_style_mesh(WarpStyle::None, 50, 0, 0, false, box));
    EXPECT_FALSE(warp_style_mesh(WarpStyle::Custom, 50, 0, 0, false, box));
    EXPECT_TRUE(warp_style_mesh(WarpStyle::Arc, 0, 10, 0, false, box)) << "a distortion alone bends the box";
    for (const Bounds bad : {Bounds{0, 0, 0, 50}, Bounds{10, 0, 5, 50}, Bounds{0, 0, kNaN, 50},
                             Bounds{0, 0, std::numeric_limits<double>::infinity(), 50}}) {
        EXPECT_FALSE(warp_style_mesh(WarpStyle::Bulge, 50, 0, 0, false, bad));
        const Warp w = preset(WarpStyle::Bulge, 50, bad);
        EXPECT_TRUE(w.is_identity());
        EXPECT_EQ(w.map_point({3, 4}), (Point{3, 4}));
    }
    EXPECT_TRUE(preset(WarpStyle::Wave, 0).is_identity());
    EXPECT_TRUE(Warp{}.is_identity());
    EXPECT_FALSE(preset(WarpStyle::Wave, 1).is_identity());

    // Amounts beyond 100 % act as 100 %; NaN acts as 0.
    EXPECT_EQ(warp_style_mesh(WarpStyle::Flag, 250, -400, 0, false, box),
              warp_style_mesh(WarpStyle::Flag, 100, -100, 0, false, box));
    EXPECT_EQ(warp_style_mesh(WarpStyle::Flag, 30, kNaN, 0, false, box),
              warp_style_mesh(WarpStyle::Flag, 30, 0, 0, false, box));
}

TEST(Warp, ArcAtFullBendIsTwoConcentricHalfCircles) {
    const ControlGrid g = preset_control_grid(WarpStyle::Arc, 1.0, 200, 100);
    ASSERT_EQ(g.columns, 4u);
    ASSERT_EQ(g.rows, 2u);
    const Point top[] = {{-100, 100}, {-100, -500.0 / 3}, {300, -500.0 / 3}, {300, 100}};
    const Point bottom[] = {{0, 100}, {0, -100.0 / 3}, {200, -100.0 / 3}, {200, 100}};
    for (int c = 0; c < 4; ++c) {
        expect_near(g.points[c], top[c], 1e-9, "top");
        expect_near(g.points[4 + c], bottom[c], 1e-9, "bottom");
    }
    // The patch's bottom edge passes through the top of the circle of radius 100.
    const auto patch = warp_style_mesh(WarpStyle::Arc, 100, 0, 0, false, {0, 0, 200, 100});
    ASSERT_TRUE(patch);
    expect_near(bezier_patch_eval(*patch, {100, 100}), {100, 0}, 1e-9);
    expect_near(bezier_patch_eval(*patch, {100, 0}), {100, -100}, 1e-9);
}

TEST(Warp, PresetGridsKeepTheirDocumentedPoints) {
    const double w = 90, h = 60;
    const ControlGrid flag = preset_control_grid(WarpStyle::Flag, 1.0, w, h);
    expect_near(flag.points[1], {30, -2 * h}, 1e-12);
    expect_near(flag.points[2], {60, 2 * h}, 1e-12);
    const ControlGrid fish = preset_control_grid(WarpStyle::Fish, 0.5, w, h);
    expect_near(fish.points[5], {30, h + h}, 1e-12);
    expect_near(fish.points[6], {60, h - h}, 1e-12);
    const ControlGrid rise = preset_control_grid(WarpStyle::Rise, 0.25, w, h);
    expect_near(rise.points[0], {0, 30}, 1e-12);
    expect_near(rise.points[7], {90, 60}, 1e-12);

    // Inflate's quadratic top edge bulges up by b H / 4 at its middle once raised to a cubic.
    const auto inflate = warp_style_mesh(WarpStyle::Inflate, 40, 0, 0, false, {0, 0, w, h});
    ASSERT_TRUE(inflate);
    expect_near(bezier_patch_eval(*inflate, {45, 0}), {45, -0.4 * h / 4}, 1e-9);
    expect_near(bezier_patch_eval(*inflate, {0, 30}), {-0.4 * w / 4, 30}, 1e-9);
    const auto squeeze = warp_style_mesh(WarpStyle::Squeeze, 40, 0, 0, false, {0, 0, w, h});
    expect_near(bezier_patch_eval(*squeeze, {0, 30}), {0.4 * w / 4, 30}, 1e-9);
    expect_near(bezier_patch_eval(*squeeze, {45, h}), {45, h + 0.4 * h / 4}, 1e-9);

    // Twist turns the inner square: clockwise for a positive bend, back for a negative one.
    const ControlGrid cw = preset_control_grid(WarpStyle::Twist, 0.5, w, h);
    expect_near(cw.points[5], {30 + 45, 20}, 1e-12);
    expect_near(cw.points[9], {30, 40 - 30}, 1e-12);
    const ControlGrid ccw = preset_control_grid(WarpStyle::Twist, -0.5, w, h);
    expect_near(ccw.points[5], {30, 20 + 30}, 1e-12);
    expect_near(ccw.points[6], {60 - 45, 20}, 1e-12);
    const ControlGrid eye = preset_control_grid(WarpStyle::Fisheye, 0.25, w, h);
    expect_near(eye.points[10], {60 + 0.5 * 30, 40 + 0.5 * 20}, 1e-12);
}

TEST(Warp, CornersStayFixedWhereTheStyleKeepsThem) {
    const Bounds box{10, 20, 210, 120};
    const Point corners[] = {{10, 20}, {210, 20}, {10, 120}, {210, 120}};
    const WarpStyle fixed[] = {WarpStyle::ArcLower, WarpStyle::ArcUpper, WarpStyle::Arch,    WarpStyle::Bulge,
                               WarpStyle::Flag,     WarpStyle::Wave,     WarpStyle::Fish,    WarpStyle::Fisheye,
                               WarpStyle::Inflate,  WarpStyle::Squeeze,  WarpStyle::Twist};
    for (WarpStyle s : fixed)
        for (double bend : {-70.0, 35.0})
            for (bool vertical : {false, true}) {
                const Warp w = preset(s, bend, box, 0, 0, vertical);
                for (Point c : corners) expect_near(w.map_point(c), c, 1e-9, std::string(name(s)));
            }
    // Arc with a positive bend keeps the bottom corners and spreads the top ones.
    const Warp arc = preset(WarpStyle::Arc, 50, box);
    expect_near(arc.map_point({10, 120}), {10, 120}, 1e-9);
    EXPECT_LT(arc.map_point({10, 20}).x, 10);
    // ShellUpper keeps the bottom corners for a positive bend.
    expect_near(preset(WarpStyle::ShellUpper, 50, box).map_point({210, 120}), {210, 120}, 1e-9);
}

TEST(Warp, ShellLowerMirrorsShellUpperAndVerticalReflectsAcrossTheDiagonal) {
    const Bounds box{0, 0, 160, 100};
    for (double bend : {-60.0, 45.0}) {
        const Warp up = preset(WarpStyle::ShellUpper, bend, box);
        const Warp low = preset(WarpStyle::ShellLower, bend, box);
        for (Point p : {Point{0, 0}, Point{40, 30}, Point{80, 50}, Point{160, 90}}) {
            const Point a = up.map_point({p.x, 100 - p.y});
            expect_near(low.map_point(p), {a.x, 100 - a.y}, 1e-9);
        }
    }
    // A horizontal Arc bows upwards; a vertical one bows to the left.
    const Bounds square{0, 0, 100, 100};
    EXPECT_LT(preset(WarpStyle::Arc, 50, square).map_point({50, 50}).y, 50 - 1);
    const Point v = preset(WarpStyle::Arc, 50, square, 0, 0, true).map_point({50, 50});
    EXPECT_LT(v.x, 50 - 1);
    EXPECT_NEAR(v.y, 50, 1e-9);
    // On a square box the vertical warp is the horizontal one with x and y exchanged.
    const Point h = preset(WarpStyle::Arc, 50, square).map_point({30, 80});
    expect_near(preset(WarpStyle::Arc, 50, square, 0, 0, true).map_point({80, 30}), {h.y, h.x}, 1e-9);
    // Twist ignores the orientation.
    EXPECT_EQ(warp_style_mesh(WarpStyle::Twist, 40, 0, 0, true, box),
              warp_style_mesh(WarpStyle::Twist, 40, 0, 0, false, box));
}

TEST(Warp, DistortionsScaleTheSidesAboutTheCentre) {
    const Bounds box{0, 0, 100, 100};
    // Positive horizontal distortion: right side 1.5 x taller, left side 0.5 x.
    const Warp dh = preset(WarpStyle::Flag, 0, box, 50, 0);
    expect_near(dh.map_point({100, 0}), {100, -25}, 1e-9);
    expect_near(dh.map_point({100, 100}), {100, 125}, 1e-9);
    expect_near(dh.map_point({0, 0}), {0, 25}, 1e-9);
    // Positive vertical distortion: top narrower, bottom wider.
    const Warp dv = preset(WarpStyle::Flag, 0, box, 0, 50);
    expect_near(dv.map_point({0, 0}), {25, 0}, 1e-9);
    expect_near(dv.map_point({100, 100}), {125, 100}, 1e-9);
    expect_near(dv.map_point({50, 50}), {50, 50}, 1e-9);
    // With a bend the corners, which the preset leaves in place, follow the distorted box.
    const Warp both = preset(WarpStyle::Bulge, 50, box, 40, 0);
    expect_near(both.map_point({100, 0}), {100, -20}, 1e-9);
    expect_near(both.map_point({0, 0}), {0, 20}, 1e-9);
    EXPECT_LT(both.map_point({50, 0}).y, preset(WarpStyle::Flag, 0, box, 40, 0).map_point({50, 0}).y - 1);
}

TEST(Warp, PatchEvaluationExtrapolatesWhileCustomMeshesClamp) {
    const auto patch = warp_style_mesh(WarpStyle::Bulge, 60, 0, 0, false, {10, 20, 110, 70});
    ASSERT_TRUE(patch);
    expect_near(bezier_patch_eval(*patch, {10, 20}), patch->points[0], 1e-12);
    expect_near(bezier_patch_eval(*patch, {110, 20}), patch->points[3], 1e-12);
    expect_near(bezier_patch_eval(*patch, {10, 70}), patch->points[12], 1e-12);
    expect_near(bezier_patch_eval(*patch, {110, 70}), patch->points[15], 1e-12);
    const Point outside = bezier_patch_eval(*patch, {140, 45});
    EXPECT_GT(outside.x, 115);

    Warp custom;
    custom.style = WarpStyle::Custom;
    custom.bounds = {10, 20, 110, 70};
    EXPECT_EQ(custom.map_point({500, 500}), (Point{500, 500})) << "no mesh: identity";
    custom.mesh = preset(WarpStyle::Bulge, 60, custom.bounds).to_mesh(2, 2);
    expect_near(custom.map_point({140, 45}), custom.map_point({110, 45}), 1e-12);
    expect_near(custom.map_point({60, 30}), bezier_patch_eval(*patch, {60, 30}), 1e-9);
}

TEST(Warp, ToMeshReproducesPresetsAndIdentity) {
    const Bounds box{-30, 5, 170, 105};
    for (WarpStyle s : {WarpStyle::Arc, WarpStyle::ShellLower, WarpStyle::Wave, WarpStyle::Twist, WarpStyle::Squeeze}) {
        const Warp w = preset(s, 45, box, -20, 30, s == WarpStyle::Wave);
        const BezierMesh m = w.to_mesh(3, 2);
        EXPECT_EQ(m.patch_columns(), 3u);
        EXPECT_EQ(m.patch_rows(), 2u);
        for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
            for (double v : {0.0, 0.4, 1.0})
                expect_near(m.eval(u, v), w.map_point({-30 + 200 * u, 5 + 100 * v}), 1e-8, std::string(name(s)));
    }

    Warp none;
    none.bounds = box;
    const BezierMesh grid = none.to_mesh(0, 100);
    EXPECT_EQ(grid.patch_columns(), 1u);
    EXPECT_EQ(grid.patch_rows(), 64u);
    EXPECT_EQ(grid.vs.back(), 1.0);

    Warp custom = none;
    custom.style = WarpStyle::Custom;
    custom.mesh = none.to_mesh(4, 3);
    EXPECT_TRUE(custom.is_identity());
    EXPECT_EQ(custom.to_mesh(1, 1), *custom.mesh) << "a custom mesh is returned whatever counts are asked";
    custom.mesh->points[5].x += 1e-6;
    EXPECT_FALSE(custom.is_identity());
    custom.mesh->points.clear();
    EXPECT_TRUE(custom.is_identity());
}

TEST(Warp, DescriptiveTextNamesEveryField) {
    Warp w = preset(WarpStyle::Arc, 50, {0, 0, 1, 2});
    w.mesh = BezierMesh{{0, 1}, {0, 1}, {}};
    EXPECT_EQ(core::describe(w),
              "Warp { style: Arc, bend: 50, h_distort: 0, v_distort: 0, vertical: false, bounds: [0, 0, 1, 2], "
              "mesh: Some(BezierMesh { us: [0, 1], vs: [0, 1], points: [] }) }");
}

}  // namespace
}  // namespace lf::geom
