#include "algo/paint_pass.h"

#include <algorithm>

#include "color/blend.h"
#include "color/convert.h"
#include "core/panic.h"

namespace lf::algo {

std::vector<geom::Rect> tile_work_rects(const geom::Rect& area) {
    std::vector<geom::Rect> out;
    if (area.is_empty()) return out;
    for (std::int32_t ty = area.y0 >> 8; ty <= (area.y1 - 1) >> 8; ++ty)
        for (std::int32_t tx = area.x0 >> 8; tx <= (area.x1 - 1) >> 8; ++tx)
            out.push_back(area.intersect(raster::tile_square({tx, ty})));
    return out;
}

void RegionMask::check() const {
    check_eq(bytes.size(), static_cast<std::size_t>(rect.area()), "region mask length mismatch");
}

void write_patches(raster::Surface& layer, std::span<const F32Patch> patches) {
    for (const F32Patch& p : patches) layer.write_f32(p.rect, p.values);
}

void write_patches(raster::Surface& layer, std::span<const BytePatch> patches) {
    for (const BytePatch& p : patches) layer.write_interleaved(p.rect, p.bytes);
    layer.prune_default_tiles();
}

std::vector<float> selection_values(const raster::Surface& selection, const geom::Rect& rect) {
    std::vector<float> values = selection.read_f32(rect);
    const std::size_t ch = selection.channel_count();
    if (ch == 1) return values;
    const std::size_t n = values.size() / ch;
    for (std::size_t i = 0; i < n; ++i) values[i] = values[i * ch];
    values.resize(n);
    return values;
}

void lay_color(color::PixelFormat format, std::span<float> pixel, float c, const std::array<float, 4>& cs,
               color::BlendMode mode, bool preserve_transparency) {
    const std::array<float, 4> back = color::pixel_to_srgb(format, pixel);
    const float ab = back[3];
    std::array<float, 4> result = back;
    const float a = c * cs[3];
    if (!(a <= 0.0f)) {
        const color::Rgb cb{back[0], back[1], back[2]};
        const color::Rgb src{cs[0], cs[1], cs[2]};
        const color::Rgb blended = color::blend_rgb(mode, cb, src);
        const float k = (1.0f - a) * ab;
        const float ar = a + k;
        if (ar <= 0.0f) {
            result = {0.0f, 0.0f, 0.0f, 0.0f};
        } else {
            for (int i = 0; i < 3; ++i)
                result[i] = ((a * ab) * blended[i] + ((1.0f - ab) * a * src[i] + k * cb[i])) / ar;
            result[3] = ar;
        }
    }
    if (preserve_transparency) result[3] = ab;
    std::array<float, 8> out{};
    const std::size_t n = color::srgb_to_channels(format.alpha, format.mode, result, out);
    check_eq(n, format.channel_count(), "painted channel count mismatch");
    check_eq(pixel.size(), n, "painted channel count mismatch");
    std::copy_n(out.begin(), n, pixel.begin());
}

}  // namespace lf::algo
