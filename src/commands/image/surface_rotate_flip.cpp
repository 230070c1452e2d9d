#include "commands/image/surface_rotate_flip.h"

#include <algorithm>
#include <cstring>

namespace lf::commands {

raster::Surface rotate_flip(const raster::Surface& surface, RotateFlip op, std::int32_t width, std::int32_t height) {
    raster::Surface out(surface.format);
    out.default_pixel = surface.default_pixel;
    const geom::Rect src = surface.content_bounds();
    if (src.is_empty()) return out;
    // Work in 64 bits: content far outside the canvas must not wrap.
    const std::int64_t w = width, h = height;
    const std::int64_t sx0 = src.x0, sy0 = src.y0, sx1 = src.x1, sy1 = src.y1;
    std::int64_t dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
    switch (op) {
        case RotateFlip::FlipHorizontal: dx0 = w - sx1; dx1 = w - sx0; dy0 = sy0; dy1 = sy1; break;
        case RotateFlip::FlipVertical: dx0 = sx0; dx1 = sx1; dy0 = h - sy1; dy1 = h - sy0; break;
        case RotateFlip::Rotate180: dx0 = w - sx1; dx1 = w - sx0; dy0 = h - sy1; dy1 = h - sy0; break;
        case RotateFlip::Rotate90Cw: dx0 = h - sy1; dx1 = h - sy0; dy0 = sx0; dy1 = sx1; break;
        case RotateFlip::Rotate90Ccw: dx0 = sy0; dx1 = sy1; dy0 = w - sx1; dy1 = w - sx0; break;
    }
    const auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const geom::Rect dst{clamp32(dx0), clamp32(dy0), clamp32(dx1), clamp32(dy1)};
    // A turned rectangle that does not fit the coordinate range is cut; the
    // visible canvas is never affected by that.
    if (std::int64_t{dst.x1} - dst.x0 != dx1 - dx0 || std::int64_t{dst.y1} - dst.y0 != dy1 - dy0) return out;

    const std::vector<std::uint8_t> in = surface.read_interleaved(src);
    const std::size_t bpp = surface.bytes_per_pixel();
    const std::size_t sw = static_cast<std::size_t>(sx1 - sx0), sh = static_cast<std::size_t>(sy1 - sy0);
    const std::size_t ow = static_cast<std::size_t>(dx1 - dx0);
    std::vector<std::uint8_t> moved(in.size());
    for (std::size_t y = 0; y < sh; ++y) {
        for (std::size_t x = 0; x < sw; ++x) {
            std::size_t ox = 0, oy = 0;
            switch (op) {
                case RotateFlip::FlipHorizontal: ox = sw - 1 - x; oy = y; break;
                case RotateFlip::FlipVertical: ox = x; oy = sh - 1 - y; break;
                case RotateFlip::Rotate180: ox = sw - 1 - x; oy = sh - 1 - y; break;
                case RotateFlip::Rotate90Cw: ox = sh - 1 - y; oy = x; break;
                case RotateFlip::Rotate90Ccw: ox = y; oy = sw - 1 - x; break;
            }
            std::memcpy(&moved[(oy * ow + ox) * bpp], &in[(y * sw + x) * bpp], bpp);
        }
    }
    out.write_interleaved(dst, moved);
    out.prune_default_tiles();
    return out;
}

}  // namespace lf::commands
