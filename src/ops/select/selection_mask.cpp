#include "ops/select/selection_mask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "color/pixel_format.h"
#include "core/parallel.h"

namespace lf::ops::select {
namespace {

std::size_t dim(std::int64_t v) { return static_cast<std::size_t>(std::max<std::int64_t>(v, 0)); }

bool is_gray8(const raster::Surface& s) {
    return s.format.mode == color::ColorMode::Grayscale && s.format.sample == color::SampleType::U8 &&
           !s.format.alpha;
}

std::optional<raster::Surface> unless_empty(raster::Surface s) {
    s.prune_default_tiles();
    if (s.content_bounds().is_empty()) return std::nullopt;
    return s;
}

// The first-channel bytes of the selection over `rect` (0 where absent).
std::vector<std::uint8_t> first_channel_bytes(const raster::Surface& s, const geom::Rect& rect) {
    const std::vector<float> c = selection_coverage_in_rect(s, rect);
    std::vector<std::uint8_t> out(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) out[i] = to_byte(c[i]);
    return out;
}

}  // namespace

SelectionMode selection_mode_from_word(std::string_view word) {
    if (word == "add") return SelectionMode::Add;
    if (word == "subtract") return SelectionMode::Subtract;
    if (word == "intersect") return SelectionMode::Intersect;
    return SelectionMode::Replace;
}

std::uint8_t to_byte(float coverage) {
    float v = coverage;
    if (!(v > 0.0f)) v = 0.0f;  // NaN too
    if (v > 1.0f) v = 1.0f;
    const float b = v * 255.0f + 0.5f;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(b), 0, 255));
}

raster::Surface empty_selection_surface() { return raster::Surface(color::kGray8); }

geom::Rect grown_rect(const geom::Rect& r, std::int64_t by) {
    const auto sat = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                   std::numeric_limits<std::int32_t>::max()));
    };
    if (r.is_empty()) return r;
    return {sat(std::int64_t{r.x0} - by), sat(std::int64_t{r.y0} - by), sat(std::int64_t{r.x1} + by),
            sat(std::int64_t{r.y1} + by)};
}

std::vector<float> selection_coverage_in_rect(const std::optional<raster::Surface>& selection,
                                              const geom::Rect& rect) {
    const std::size_t w = dim(rect.width()), h = dim(rect.height());
    if (!selection) return std::vector<float>(w * h, 0.0f);
    const raster::Surface& s = *selection;
    if (w == 0 || h == 0) return {};
    if (!is_gray8(s)) {
        std::vector<float> all;
        s.read_f32_into(rect, all);
        const std::size_t stride = s.format.channel_count();
        if (stride == 1) return all;
        std::vector<float> out(w * h);
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = all[i * stride];
        return out;
    }
    std::array<float, 256> table{};
    for (int k = 0; k < 256; ++k) table[static_cast<std::size_t>(k)] = static_cast<float>(k) / 255.0f;
    // Absent tiles read as the default byte (0 for a selection surface).
    const std::vector<std::uint8_t> bytes = s.read_interleaved(rect);
    std::vector<float> out(w * h);
    core::parallel_chunks(h, 32, [&](std::size_t, std::size_t row0, std::size_t row1) {
        for (std::size_t j = row0; j < row1; ++j)
            for (std::size_t i = 0; i < w; ++i) out[j * w + i] = table[bytes[j * w + i]];
    });
    return out;
}

raster::Surface mask_bytes_to_surface(std::span<const std::uint8_t> bytes, const geom::Rect& rect) {
    raster::Surface out = empty_selection_surface();
    if (rect.is_empty()) return out;
    const std::size_t w = dim(rect.width());
    for (std::int32_t ty = rect.y0 >> 8; ty <= (rect.y1 - 1) >> 8; ++ty) {
        for (std::int32_t tx = rect.x0 >> 8; tx <= (rect.x1 - 1) >> 8; ++tx) {
            const geom::Rect part = raster::tile_square({tx, ty}).intersect(rect);
            bool any = false;
            for (std::int32_t y = part.y0; y < part.y1 && !any; ++y) {
                const std::size_t off = static_cast<std::size_t>(y - rect.y0) * w + static_cast<std::size_t>(part.x0 - rect.x0);
                const std::size_t n = dim(part.width());
                for (std::size_t k = 0; k < n && off + k < bytes.size(); ++k) any = any || bytes[off + k] != 0;
            }
            if (!any) continue;
            std::span<std::uint8_t> tile = out.tile_mut(tx, ty);
            for (std::int32_t y = part.y0; y < part.y1; ++y) {
                const std::size_t off = static_cast<std::size_t>(y - rect.y0) * w + static_cast<std::size_t>(part.x0 - rect.x0);
                const std::size_t n = std::min(dim(part.width()), bytes.size() > off ? bytes.size() - off : 0);
                std::copy_n(bytes.data() + off, n,
                            tile.data() + static_cast<std::size_t>(y & 255) * 256 + static_cast<std::size_t>(part.x0 & 255));
            }
        }
    }
    return out;
}

MaskRegion coverage_to_region(std::span<const float> coverage, const geom::Rect& rect) {
    MaskRegion r{rect, {}};
    const std::size_t w = dim(rect.width()), h = dim(rect.height());
    r.bytes.resize(w * h);
    core::parallel_chunks(h, 32, [&](std::size_t, std::size_t row0, std::size_t row1) {
        for (std::size_t j = row0; j < row1; ++j)
            for (std::size_t i = 0; i < w; ++i) {
                const std::size_t k = j * w + i;
                r.bytes[k] = k < coverage.size() ? to_byte(coverage[k]) : 0;
            }
    });
    return r;
}

raster::Surface selection_from_coverage(std::span<const float> coverage, const geom::Rect& rect) {
    if (rect.is_empty()) return empty_selection_surface();
    const MaskRegion r = coverage_to_region(coverage, rect);
    return mask_bytes_to_surface(r.bytes, rect);
}

std::optional<raster::Surface> combine_selection_bytes(const std::optional<raster::Surface>& current,
                                                       const MaskRegion* fresh, SelectionMode mode) {
    const bool fresh_empty = !fresh || fresh->rect.is_empty();
    if (mode == SelectionMode::Replace || (mode == SelectionMode::Add && !current)) {
        if (fresh_empty) return std::nullopt;
        if (std::all_of(fresh->bytes.begin(), fresh->bytes.end(), [](std::uint8_t b) { return b == 0; }))
            return std::nullopt;
        return unless_empty(mask_bytes_to_surface(fresh->bytes, fresh->rect));
    }
    if (!current) return std::nullopt;
    if (mode == SelectionMode::Intersect) {
        if (fresh_empty) return std::nullopt;
        std::vector<std::uint8_t> old = first_channel_bytes(*current, fresh->rect);
        const std::size_t n = std::min(old.size(), fresh->bytes.size());
        for (std::size_t i = 0; i < old.size(); ++i) old[i] = i < n ? std::min(old[i], fresh->bytes[i]) : 0;
        return unless_empty(mask_bytes_to_surface(old, fresh->rect));
    }
    if (fresh_empty) return unless_empty(*current);
    std::vector<std::uint8_t> old = first_channel_bytes(*current, fresh->rect);
    const std::size_t n = std::min(old.size(), fresh->bytes.size());
    std::vector<float> values(old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        const int o = old[i], f = i < n ? fresh->bytes[i] : 0;
        const int v = mode == SelectionMode::Add ? std::max(o, f) : std::max(o - f, 0);
        values[i] = static_cast<float>(v) / 255.0f;
    }
    raster::Surface out = *current;
    if (!is_gray8(out)) out = selection_from_coverage(selection_coverage_in_rect(out, out.tile_bounds()), out.tile_bounds());
    out.write_f32(fresh->rect, values);
    return unless_empty(std::move(out));
}

std::optional<raster::Surface> combine_selection_mask(const std::optional<raster::Surface>& current,
                                                      std::span<const float> coverage, const geom::Rect& rect,
                                                      SelectionMode mode) {
    if (rect.is_empty()) return std::nullopt;
    MaskRegion r = coverage_to_region(coverage, rect);
    if (mode != SelectionMode::Replace) {
        const std::vector<float> c = selection_coverage_in_rect(current, rect);
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            const float q = static_cast<float>(r.bytes[i]) / 255.0f;
            const float old = i < c.size() ? c[i] : 0.0f;
            float v = q;
            switch (mode) {
                case SelectionMode::Add: v = std::max(old, q); break;
                case SelectionMode::Subtract: v = std::max(old - q, 0.0f); break;
                default: v = std::min(old, q); break;
            }
            r.bytes[i] = to_byte(v);
        }
    }
    if (std::all_of(r.bytes.begin(), r.bytes.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
    return mask_bytes_to_surface(r.bytes, rect);
}

geom::Rect mask_bounds(const MaskRegion& region) {
    const std::size_t w = dim(region.rect.width()), h = dim(region.rect.height());
    std::int64_t x0 = std::numeric_limits<std::int64_t>::max(), y0 = x0, x1 = -1, y1 = -1;
    for (std::size_t j = 0; j < h; ++j)
        for (std::size_t i = 0; i < w; ++i)
            if (j * w + i < region.bytes.size() && region.bytes[j * w + i] != 0) {
                x0 = std::min<std::int64_t>(x0, static_cast<std::int64_t>(i));
                x1 = std::max<std::int64_t>(x1, static_cast<std::int64_t>(i));
                y0 = std::min<std::int64_t>(y0, static_cast<std::int64_t>(j));
                y1 = std::max<std::int64_t>(y1, static_cast<std::int64_t>(j));
            }
    if (x1 < 0) return {};
    return {static_cast<std::int32_t>(region.rect.x0 + x0), static_cast<std::int32_t>(region.rect.y0 + y0),
            static_cast<std::int32_t>(region.rect.x0 + x1 + 1), static_cast<std::int32_t>(region.rect.y0 + y1 + 1)};
}

}  // namespace lf::ops::select
