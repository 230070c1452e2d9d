#include "gpu/op_uniforms.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lf::gpu {

namespace {

struct Writer {
    std::array<std::uint8_t, kOpBytes>& out;
    void u32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void i32(std::size_t at, std::int32_t v) { u32(at, static_cast<std::uint32_t>(v)); }
    void f32(std::size_t at, float v) { u32(at, std::bit_cast<std::uint32_t>(v)); }
    void vec4(std::size_t at, const Vec4& v) {
        for (int i = 0; i < 4; ++i) f32(at + 4 * i, v[i]);
    }
};

}  // namespace

std::array<std::uint8_t, kOpBytes> pack_op_uniforms(const PlanStep& step, const std::optional<BoundPage>& layer_page,
                                                    const std::optional<BoundPage>& mask_page,
                                                    const std::optional<geom::Rect>& map_rect) {
    std::array<std::uint8_t, kOpBytes> out{};
    Writer w{out};
    std::uint32_t flags = step.flags | (static_cast<std::uint32_t>(step.gradient) << 3);
    if (layer_page) flags |= F_TEX;
    if (step.mask) {
        flags |= F_MASK;
        if (mask_page) flags |= F_MASK_TEX;
    }
    w.i32(0, step.mode);
    w.i32(4, step.op_kind);
    w.u32(8, flags);
    w.f32(16, step.opacity);
    w.f32(20, step.mask ? step.mask->density : 0.0f);
    w.f32(24, step.mask ? step.mask->default_value : 1.0f);
    if (layer_page) {
        w.i32(32, layer_page->x);
        w.i32(36, layer_page->y);
        w.i32(40, layer_page->width);
        w.i32(44, layer_page->height);
    }
    if (mask_page) {
        w.i32(48, mask_page->x);
        w.i32(52, mask_page->y);
        w.i32(56, mask_page->width);
        w.i32(60, mask_page->height);
    }
    w.vec4(64, step.color);
    w.vec4(80, step.p0);
    w.vec4(96, step.p1);
    w.vec4(112, step.p2);
    w.vec4(128, step.p3);
    if (map_rect) {
        w.i32(144, map_rect->x0);
        w.i32(148, map_rect->y0);
        const std::int64_t mw = std::max<std::int64_t>(std::int64_t{map_rect->x1} - map_rect->x0, 0);
        const std::int64_t mh = std::max<std::int64_t>(std::int64_t{map_rect->y1} - map_rect->y0, 0);
        w.i32(152, static_cast<std::int32_t>(std::min<std::int64_t>(mw, INT32_MAX)));
        w.i32(156, static_cast<std::int32_t>(std::min<std::int64_t>(mh, INT32_MAX)));
    }
    w.vec4(160, step.p4);
    return out;
}

}  // namespace lf::gpu
