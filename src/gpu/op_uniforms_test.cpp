#include "gpu/op_uniforms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace lf::gpu {
namespace {

std::uint32_t u32_at(const std::array<std::uint8_t, kOpBytes>& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::int32_t i32_at(const std::array<std::uint8_t, kOpBytes>& b, std::size_t at) {
    return static_cast<std::int32_t>(u32_at(b, at));
}
float f32_at(const std::array<std::uint8_t, kOpBytes>& b, std::size_t at) { return std::bit_cast<float>(u32_at(b, at)); }

PlanStep sample_step() {
    PlanStep s;
    s.mode = 4;
    s.op_kind = -3;
    s.flags = F_LAB | F_TEXT_GAMMA;
    s.opacity = 0.25f;
    s.color = {0.1f, 0.2f, 0.3f, 0.4f};
    s.p0 = {1, 2, 3, 4};
    s.p1 = {5, 6, 7, 8};
    s.p2 = {9, 10, 11, 12};
    s.p3 = {13, 14, 15, 16};
    s.p4 = {17, 18, 19, 1.45f};
    return s;
}

TEST(OpUniforms, BareStepLayout) {
    PlanStep s = sample_step();
    s.gradient = 1;
    const auto b = pack_op_uniforms(s, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(i32_at(b, 0), 4);
    EXPECT_EQ(i32_at(b, 4), -3);
    EXPECT_EQ(u32_at(b, 8), F_LAB | F_TEXT_GAMMA | F_GRADIENT);
    EXPECT_EQ(u32_at(b, 12), 0u);
    EXPECT_EQ(f32_at(b, 16), 0.25f);
    EXPECT_EQ(f32_at(b, 20), 0.0f);  // no mask: density 0, default 1
    EXPECT_EQ(f32_at(b, 24), 1.0f);
    EXPECT_EQ(u32_at(b, 28), 0u);
    for (std::size_t at = 32; at < 64; at += 4) EXPECT_EQ(u32_at(b, at), 0u) << at;
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(f32_at(b, 64 + 4 * i), expected[i]) << i;
    for (std::size_t at = 144; at < 160; at += 4) EXPECT_EQ(u32_at(b, at), 0u) << at;
    EXPECT_EQ(f32_at(b, 160), 17.0f);
    EXPECT_EQ(f32_at(b, 172), 1.45f);
}

TEST(OpUniforms, SourcesAndMapRectangle) {
    PlanStep s = sample_step();
    s.flags = 0;
    s.mask = MaskSource{static_cast<const raster::Surface*>(nullptr), false, 7, 0.5f, 0.75f};
    struct Case {
        bool layer, mask_page;
        std::uint32_t flags;
    };
    for (const Case c : {Case{false, false, F_MASK}, Case{false, true, F_MASK | F_MASK_TEX},
                         Case{true, true, F_TEX | F_MASK | F_MASK_TEX}}) {
        const auto b = pack_op_uniforms(s, c.layer ? std::optional(BoundPage{256, -512, 256, 128}) : std::nullopt,
                                        c.mask_page ? std::optional(BoundPage{0, 256, 64, 32}) : std::nullopt,
                                        geom::Rect{10, 20, 5, 30});
        EXPECT_EQ(u32_at(b, 8), c.flags);
        EXPECT_EQ(f32_at(b, 20), 0.5f);
        EXPECT_EQ(f32_at(b, 24), 0.75f);
        EXPECT_EQ(i32_at(b, 32), c.layer ? 256 : 0);
        EXPECT_EQ(i32_at(b, 36), c.layer ? -512 : 0);
        EXPECT_EQ(i32_at(b, 44), c.layer ? 128 : 0);
        EXPECT_EQ(i32_at(b, 48), 0);
        EXPECT_EQ(i32_at(b, 52), c.mask_page ? 256 : 0);
        EXPECT_EQ(i32_at(b, 56), c.mask_page ? 64 : 0);
        EXPECT_EQ(i32_at(b, 60), c.mask_page ? 32 : 0);
        // (10, 20, 5, 30): origin (10, 20), size (0, 10).
        EXPECT_EQ(i32_at(b, 144), 10);
        EXPECT_EQ(i32_at(b, 148), 20);
        EXPECT_EQ(i32_at(b, 152), 0);
        EXPECT_EQ(i32_at(b, 156), 10);
    }
}

}  // namespace
}  // namespace lf::gpu
