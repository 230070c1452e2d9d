#include "compose/shape_raster.h"

#include <algorithm>
#include <array>
#include <string>

#include "color/convert.h"
#include "core/describe.h"
#include "core/siphash.h"
#include "vector/shape_render.h"

namespace lf::compose {
namespace {

LruCache<ShapeRasterPair>& cache() {
    static LruCache<ShapeRasterPair> c(kShapeRasterCacheEntries);
    return c;
}

std::uint64_t pair_key(const doc::ShapeContent& shape, const geom::Rect& rect) {
    core::SipHasher13 h;
    h.write_i32(rect.x0);
    h.write_i32(rect.y0);
    h.write_i32(rect.x1);
    h.write_i32(rect.y1);
    std::string text;
    core::describe_to(text, shape.path);
    core::describe_to(text, shape.fill);
    core::describe_to(text, shape.stroke);
    core::describe_to(text, shape.live);
    h.write_str(text);
    h.write_u8(0xFF);
    if (shape.cache) {
        const auto& s = *shape.cache;
        std::string head;
        core::describe_to(head, s.format);
        core::describe_to(head, s.default_pixel_f32());
        h.write_str(head);
        h.write_u8(0xFF);
        for (const auto& [key, tile] : s.tiles) {
            h.write_i32(key.tx);
            h.write_i32(key.ty);
            // Serials, not addresses: a block freed and reallocated at the same
            // address must not revive an old entry.
            h.write_u64(tile ? tile->serial : 0);
        }
    }
    return h.finish();
}

std::vector<std::array<float, 4>> read_rgba(const raster::Surface& s, const geom::Rect& r) {
    std::vector<std::array<float, 4>> out(static_cast<std::size_t>(r.area()));
    s.read_rgba_f32(r, out, color::pixel_to_srgb);
    return out;
}

// Rewrites the stroke so that fill and stroke over each other give the cached
// raster where the vector stroke leaves it out or differs from it.
void repair_stroke(ShapeRasterPair& pair, const raster::Surface& cached, const geom::Rect& rect) {
    const geom::Rect area = cached.revealed_bounds().unite(pair.stroke.revealed_bounds()).intersect(rect);
    if (area.is_empty()) return;
    const auto P = read_rgba(pair.fill, area);
    const auto Q = read_rgba(pair.stroke, area);
    const auto U = read_rgba(cached, area);
    std::vector<float> out(P.size() * 4);
    for (std::size_t i = 0; i < P.size(); ++i) {
        const float S = P[i][3];
        std::array<float, 4> r;
        if (S >= 0.999f) {
            r = Q[i];
        } else {
            const float V = U[i][3];
            const float W = std::clamp((V - S) / (1.0f - S), 0.0f, 1.0f);
            if (Q[i][3] <= 0.0f) {
                r = {U[i][0], U[i][1], U[i][2], W};
            } else if (W > 0.001f) {
                const float s2 = S * (1.0f - W);
                for (int c = 0; c < 3; ++c) r[c] = std::clamp((V * U[i][c] - s2 * P[i][c]) / W, 0.0f, 1.0f);
                r[3] = W;
            } else {
                r = {Q[i][0], Q[i][1], Q[i][2], W};
            }
        }
        std::copy(r.begin(), r.end(), out.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    pair.stroke.write_f32(area, out);
}

}  // namespace

std::optional<ShapeRasterPair> render_shape_fill_and_stroke(const doc::ShapeContent& shape, const geom::Rect& rect) {
    if (!shape.stroke) return std::nullopt;
    const std::uint64_t key = pair_key(shape, rect);
    if (auto hit = cache().find(key)) return hit;

    ShapeRasterPair pair{vector::rasterize_path_to_surface(shape.path, shape.fill, std::nullopt, color::kRgba8, rect),
                         vector::rasterize_path_to_surface(shape.path, std::nullopt, shape.stroke, color::kRgba8, rect)};
    if (shape.cache) repair_stroke(pair, *shape.cache, rect);

    cache().insert(key, pair);
    return pair;
}

ShapeRasterCacheStats shape_raster_cache_stats() { return cache().stats(); }

}  // namespace lf::compose
