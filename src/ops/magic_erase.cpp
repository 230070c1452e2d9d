#include "ops/magic_erase.h"

#include <algorithm>
#include <cstring>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::ops {

std::optional<BytePatch> magic_erase_tile(const geom::Rect& rect, const MagicEraseParams& p) {
    if (rect.is_empty()) return std::nullopt;
    p.mask.check();
    const geom::Rect masked = rect.intersect(p.mask.rect);
    bool any = false;
    for (std::int32_t y = masked.y0; y < masked.y1 && !any; ++y)
        for (std::int32_t x = masked.x0; x < masked.x1 && !any; ++x) any = p.mask.at(x, y) != 0;
    if (!any) return std::nullopt;

    const raster::Surface& layer = p.layer;
    const color::PixelFormat f = layer.format;
    const std::size_t ch = f.channel_count();
    const std::size_t bpp = f.bytes_per_pixel();
    const std::size_t bps = f.bytes_per_sample();
    if (p.erase_to && p.erase_to->size() < ch) panic_index(ch - 1, p.erase_to->size());
    const std::size_t alpha_at = f.color_channels() * bps;  // byte offset of alpha when present

    // Opacity is a fraction: NaN counts as 0 (erasing nothing), not as a full erase.
    const float opacity = p.opacity == p.opacity ? std::clamp(p.opacity, 0.0f, 1.0f) : 0.0f;
    if (opacity <= 0.0f) return std::nullopt;
    std::vector<std::uint8_t> bytes = layer.read_interleaved(rect);
    std::vector<float> sel;
    if (p.selection) sel = selection_values(*p.selection, rect);
    const std::size_t w = static_cast<std::size_t>(rect.width());
    for (std::int32_t y = rect.y0; y < rect.y1; ++y) {
        for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y - rect.y0) * w + static_cast<std::size_t>(x - rect.x0);
            const float s = p.selection ? (i < sel.size() ? sel[i] : 0.0f) : 1.0f;
            const float c = (static_cast<float>(p.mask.at(x, y)) / 255.0f * opacity) * s;
            if (c <= 0.0f) continue;
            std::uint8_t* px = bytes.data() + i * bpp;
            if (p.erase_to) {
                for (std::size_t k = 0; k < ch; ++k) {
                    const float v = color::load_sample(px + k * bps, f.sample);
                    color::store_sample(px + k * bps, f.sample, v + ((*p.erase_to)[k] - v) * c);
                }
            } else if (f.alpha) {
                const float a = color::load_sample(px + alpha_at, f.sample);
                const float left = (1.0f - c) * a;
                if (c < 1.0f && left > 0.0f) color::store_sample(px + alpha_at, f.sample, left);
                else std::memset(px, 0, bpp);
            }
        }
    }
    return BytePatch{rect, std::move(bytes)};
}

std::vector<BytePatch> magic_erase(const geom::Rect& area, const MagicEraseParams& params) {
    params.mask.check();
    return patches_per_tile(area, [&](const geom::Rect& r) { return magic_erase_tile(r, params); });
}

}  // namespace lf::ops
