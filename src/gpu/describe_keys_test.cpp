// The descriptions the GPU caches key on: checked here against the rules the
// keys rely on (equal exactly when the values are equal, self-delimiting).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/describe.h"
#include "doc/effects.h"
#include "doc/fill.h"
#include "doc/layer.h"
#include "doc/path.h"
#include "geom/rect.h"
#include "gpu/plan.h"

namespace lf::gpu {
namespace {

using core::describe;

TEST(DescribeKeys, RectHasItsPrintedForm) {
    EXPECT_EQ(describe(geom::Rect{-12, 0, 256, 128}), "Rect { x0: -12, y0: 0, x1: 256, y1: 128 }");
}

TEST(DescribeKeys, FloatsEqualExactlyWhenEqual) {
    EXPECT_NE(describe(0.0f), describe(-0.0f));
    EXPECT_NE(describe(0.0), describe(-0.0));
    const float nan1 = std::numeric_limits<float>::quiet_NaN();
    const float nan2 = -std::numeric_limits<float>::signaling_NaN();
    EXPECT_EQ(describe(nan1), describe(nan2));
    EXPECT_NE(describe(1.0f), describe(std::nextafter(1.0f, 2.0f)));
}

TEST(DescribeKeys, EnumerationsByName) {
    EXPECT_NE(describe(PassKind::MBevelTex).find("MBevelTex"), std::string::npos);
    EXPECT_NE(describe(PassKind::Clear).find("Clear"), std::string::npos);
    EXPECT_NE(describe(color::kRgba8).find("Rgb"), std::string::npos);
    EXPECT_NE(describe(color::kRgba8).find("U8"), std::string::npos);
    EXPECT_NE(describe(color::BlendMode::PassThrough).find("PassThrough"), std::string::npos);
    EXPECT_NE(describe(doc::StrokePosition::Center).find("Center"), std::string::npos);
}

TEST(DescribeKeys, TextsCannotBeSplitDifferently) {
    doc::PatternFill a, b;
    a.name = "x\", id: \"y";
    a.id = "";
    b.name = "x";
    b.id = "y";
    EXPECT_NE(describe(doc::Fill(a)), describe(doc::Fill(b)));
    doc::PatternFill c = a, d = a;
    c.name = "a,b";
    c.id = "c";
    d.name = "a";
    d.id = "b,c";
    EXPECT_NE(describe(doc::Fill(c)), describe(doc::Fill(d)));
    EXPECT_NE(describe(std::string("a}")), describe(std::string("a")));
}

TEST(DescribeKeys, ListsOptionalsAndPairs) {
    doc::GradientFill one, two, swapped;
    const doc::ColorStop a{0.0f, color::Color::rgb(1, 0, 0)}, b{1.0f, color::Color::rgb(0, 0, 1)};
    one.stops = {a};
    two.stops = {a, a};
    EXPECT_NE(describe(doc::Fill(one)), describe(doc::Fill(two)));
    one.stops = {a, b};
    swapped.stops = {b, a};
    EXPECT_NE(describe(doc::Fill(one)), describe(doc::Fill(swapped)));

    std::optional<doc::VectorMask> none;
    doc::VectorMask off;
    off.enabled = false;
    EXPECT_NE(describe(none), describe(std::optional(off)));

    doc::Effects empty, disabled_only;
    disabled_only.items.push_back(doc::DropShadow{});
    doc::set_effect_enabled(disabled_only.items[0], false);
    EXPECT_NE(describe(empty), describe(disabled_only));

    // Two descriptions hashed back to back never equal another pair.
    const std::string p1 = describe(std::optional<doc::VectorMask>{}) + describe(disabled_only);
    const std::string p2 = describe(std::optional(off)) + describe(empty);
    EXPECT_NE(p1, p2);
    const std::string q1 = describe(color::kRgba8) + describe(std::vector<float>{0, 0});
    const std::string q2 = describe(color::kRgbaF32) + describe(std::vector<float>{0, 0});
    EXPECT_NE(q1, q2);
    EXPECT_NE(describe(std::vector<float>{1}) + describe(std::vector<float>{}),
              describe(std::vector<float>{}) + describe(std::vector<float>{1}));
}

TEST(DescribeKeys, ANestedFieldChangesTheDescription) {
    doc::ChannelMixer m1, m2;
    m2.matrix[1][2] = 0.01f;
    EXPECT_NE(describe(doc::Adjustment(m1)), describe(doc::Adjustment(m2)));
    doc::DropShadow s1, s2;
    s2.shadow.contour = doc::CustomContour{"c", {{0, 0}, {0.5f, 0.6f}, {1, 1}}};
    doc::DropShadow s3 = s2;
    std::get<doc::CustomContour>(s3.shadow.contour).points[1].output = 0.61f;
    EXPECT_NE(describe(doc::Effect(s1)), describe(doc::Effect(s2)));
    EXPECT_NE(describe(doc::Effect(s2)), describe(doc::Effect(s3)));
}

}  // namespace
}  // namespace lf::gpu
