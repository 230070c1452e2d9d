#include "compose/pattern.h"

#include <cmath>

#include "color/convert.h"
#include "compose/plate_mode.h"

namespace lf::compose::pattern {

namespace {

inline std::int64_t wrap(std::int64_t v, std::int64_t n) {
    const std::int64_t r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

Pixel Tile::sample(double u, double v) const {
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const float fx = static_cast<float>(u - fu);
    const float fy = static_cast<float>(v - fv);
    // Coordinates far outside the 64-bit range wrap like any other; NaN reads tile pixel 0.
    const std::int64_t x0 = std::isfinite(fu) ? static_cast<std::int64_t>(std::fmod(fu, static_cast<double>(width))) : 0;
    const std::int64_t y0 = std::isfinite(fv) ? static_cast<std::int64_t>(std::fmod(fv, static_cast<double>(height))) : 0;
    const float wx[2] = {1.0f - fx, fx};
    const float wy[2] = {1.0f - fy, fy};
    Pixel acc{0.0f, 0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 2; ++j) {
        if (wy[j] == 0.0f) continue;
        const std::int64_t row = wrap(y0 + j, height);
        for (int i = 0; i < 2; ++i) {
            if (wx[i] == 0.0f) continue;
            const float w = wx[i] * wy[j];
            const Pixel& p = pixels[static_cast<std::size_t>(row * width + wrap(x0 + i, width))];
            for (int c = 0; c < 4; ++c) acc[c] += p[c] * w;
        }
    }
    if (!(acc[3] > 0.0f)) return {0.0f, 0.0f, 0.0f, 0.0f};
    const std::array<float, 3> rgb = srgb_on_plate({acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3]});
    return {rgb[0], rgb[1], rgb[2], acc[3] < 1.0f ? acc[3] : 1.0f};
}

std::optional<Tile> pattern_to_rgba_f32(const doc::DocumentPattern& pattern) {
    if (pattern.width == 0 || pattern.height == 0) return std::nullopt;
    Tile tile;
    tile.width = pattern.width;
    tile.height = pattern.height;
    const geom::Rect rect{0, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(pattern.width, INT32_MAX)),
                          static_cast<std::int32_t>(std::min<std::uint32_t>(pattern.height, INT32_MAX))};
    tile.pixels.assign(static_cast<std::size_t>(tile.width * tile.height), Pixel{0, 0, 0, 0});
    pattern.surface.read_rgba_f32(rect, tile.pixels, color::pixel_to_srgb);
    for (Pixel& p : tile.pixels)
        for (int c = 0; c < 3; ++c) p[c] *= p[3];
    return tile;
}

Placement Placement::for_fill(const geom::Rect& frame, bool link, std::array<float, 2> phase, float scale,
                              float angle) {
    Placement p;
    double cx = 0.0, cy = 0.0;
    if (link && !frame.is_empty()) {
        cx = frame.x0;
        cy = frame.y0;
    }
    p.ox = cx + static_cast<double>(phase[0]);
    p.oy = cy + static_cast<double>(phase[1]);
    p.inv_scale = (std::isfinite(scale) && scale > 0.001f) ? 1.0 / static_cast<double>(scale) : 1.0;
    const double a = static_cast<double>(angle) * 0.017453292519943295;
    p.cos = std::cos(a);
    p.sin = std::sin(a);
    return p;
}

void render(const Tile& tile, const Placement& placement, const geom::Rect& rect, std::span<Pixel> out) {
    if (rect.is_empty()) return;
    std::size_t i = 0;
    for (std::int64_t y = rect.y0; y < rect.y1; ++y)
        for (std::int64_t x = rect.x0; x < rect.x1; ++x) {
            const auto uv = placement.map(x, y);
            out[i++] = tile.sample(uv[0], uv[1]);
        }
}

}  // namespace lf::compose::pattern
