#include "doc/layer_mask.h"

#include <gtest/gtest.h>

#include "core/describe.h"

namespace lf::doc {
namespace {

TEST(LayerMask, ValuesHonourEnabledAndDensity) {
    std::vector<float> out{9, 9};
    LayerMask hide = LayerMask::hide_all();
    hide.values_in({0, 0, 3, 2}, out);
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
    LayerMask::reveal_all().values_in({-600, -600, -597, -598}, out);
    EXPECT_EQ(out, std::vector<float>(6, 1.0f));

    LayerMask painted = LayerMask::reveal_all();
    const float black[] = {0};
    painted.surface.fill_rect({0, 0, 3, 2}, black);
    painted.values_in({0, 0, 3, 2}, out);
    EXPECT_EQ(out, std::vector<float>(6, 0.0f));
    painted.density = 0.25f;
    painted.values_in({0, 0, 3, 2}, out);
    EXPECT_EQ(out, std::vector<float>(6, 0.75f));
    // White stays white at any density; the row order is kept.
    painted.values_in({2, 1, 5, 2}, out);
    EXPECT_EQ(out, (std::vector<float>{0.75f, 1.0f, 1.0f}));

    painted.enabled = false;  // disabled: 1 everywhere, density not applied
    painted.values_in({0, 0, 3, 2}, out);
    EXPECT_EQ(out, std::vector<float>(6, 1.0f));
    painted.values_in({0, 0, 0, 5}, out);
    EXPECT_TRUE(out.empty());
}

TEST(LayerMask, SurfacesOfOtherFormatsUseTheirFirstChannel) {
    LayerMask m;
    m.surface = raster::Surface::filled(color::kRgba8, {0.2f, 0.9f, 0.9f, 1.0f});
    std::vector<float> out;
    m.values_in({0, 0, 2, 2}, out);
    ASSERT_EQ(out.size(), 4u);
    for (float v : out) EXPECT_NEAR(v, 0.2f, 1.0f / 255);
}

TEST(LayerMask, DescriptionFollowsContent) {
    LayerMask a = LayerMask::reveal_all();
    LayerMask b = LayerMask::reveal_all();
    EXPECT_EQ(core::describe(a), core::describe(b));
    const float v[] = {0.5f};
    b.surface.set_pixel_f32(1, 1, v);
    EXPECT_NE(core::describe(a), core::describe(b));
    EXPECT_NE(a, b);
    b = a;
    b.feather = 1;
    EXPECT_NE(core::describe(a), core::describe(b));
}

}  // namespace
}  // namespace lf::doc
