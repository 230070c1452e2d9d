// Apply Image and Calculations blending.

#include <gtest/gtest.h>

#include "engine/apply_image.h"

namespace lf::engine {
namespace {

ops::CalcBlending parse(Json p) { return parse_calc_blending("image.applyImage", p).value(); }

TEST(CalcBlending, ParsesNamesScaleAndOffset) {
    EXPECT_EQ(parse(Json::object()).mode, color::BlendMode::Multiply);
    EXPECT_EQ(parse(Json{{"blending", "Subtract"}}).kind, ops::CalcKind::Subtract);
    EXPECT_EQ(parse(Json{{"blending", "Overlay"}}).mode, color::BlendMode::Overlay);
    EXPECT_EQ(parse_calc_blending("image.applyImage", Json{{"blending", "hue"}}).error().message(),
              "invalid parameters for `image.applyImage`: unsupported blending `hue`");
    EXPECT_FALSE(parse_calc_blending("c", Json{{"blending", "Dissolve"}}));
    EXPECT_EQ(parse(Json{{"scale", 5}}).scale, 2.0f);
    EXPECT_EQ(parse(Json{{"scale", 0.5}}).scale, 1.0f);
    EXPECT_EQ(parse(Json{{"offset", -300}}).offset, -1.0f);
    EXPECT_FLOAT_EQ(parse(Json{{"offset", 51}}).offset, 0.2f);
}

}  // namespace
}  // namespace lf::engine
