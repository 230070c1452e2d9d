#include "ops/resample/resample_surface.h"

#include <algorithm>
#include <cmath>

#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"
#include "ops/filter/filter_margin.h"
#include "ops/sharpen/sharpen.h"

namespace lf::ops {
namespace {

constexpr std::size_t kBandRows = 64;
constexpr std::int64_t kStripRows = 256;
constexpr std::size_t kMaxReadSamples = 16'777'216;

std::int32_t sat32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
std::int32_t sat32(double v) { return saturating_cast<std::int32_t>(v); }

// One source row (premultiplied, columns x_min..) through the column weights.
template <std::size_t C>
void horizontal_pass(const ResampleJob& job, const float* src, std::size_t span, float* out, std::size_t ch) {
    const std::size_t c = C == 0 ? ch : C;
    const float* fill = job.fill_pixel.data();
    for (std::size_t j = 0; j < job.columns.size(); ++j) {
        const AxisWeight& w = job.columns[j];
        float acc[C == 0 ? 16 : C] = {};
        const std::int64_t base = std::int64_t{w.first} - job.x_min;
        for (std::size_t k = 0; k < w.weights.size(); ++k) {
            const std::int64_t sx = base + static_cast<std::int64_t>(k);
            if (sx < 0 || sx >= static_cast<std::int64_t>(span)) continue;
            const float* p = src + static_cast<std::size_t>(sx) * c;
            const float wk = w.weights[k];
            for (std::size_t q = 0; q < c; ++q) acc[q] += wk * p[q];
        }
        for (std::size_t q = 0; q < c; ++q) out[j * c + q] = acc[q] + fill[q] * w.outside;
    }
}

void horizontal(const ResampleJob& job, const float* src, std::size_t span, float* out) {
    switch (job.channels) {
        case 1: return horizontal_pass<1>(job, src, span, out, 1);
        case 2: return horizontal_pass<2>(job, src, span, out, 2);
        case 3: return horizontal_pass<3>(job, src, span, out, 3);
        case 4: return horizontal_pass<4>(job, src, span, out, 4);
        case 5: return horizontal_pass<5>(job, src, span, out, 5);
        default:
            if (job.channels > 16) panic("resampling takes at most 16 channels");
            return horizontal_pass<0>(job, src, span, out, job.channels);
    }
}

void add_scaled(float* dst, const float* src, float w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) dst[i] += w * src[i];
}

}  // namespace

ResampledBand resample_band(const ResampleJob& job, std::size_t band_begin, std::size_t band_end) {
    const std::size_t out_w = job.columns.size();
    const std::size_t c = job.channels;
    const std::size_t row_len = out_w * c;
    if (job.fill_pixel.size() != c || job.fill_row.size() != row_len) panic("resample fill length mismatch");
    if (std::int64_t{job.out_x1} - job.out_x0 != static_cast<std::int64_t>(out_w)) {
        panic("resample column table length mismatch");
    }
    band_end = std::min(band_end, job.rows.size());
    band_begin = std::min(band_begin, band_end);
    const std::size_t n = band_end - band_begin;
    ResampledBand band;
    band.rect = {job.out_x0, sat32(std::int64_t{job.out_y0} + static_cast<std::int64_t>(band_begin)), job.out_x1,
                 sat32(std::int64_t{job.out_y0} + static_cast<std::int64_t>(band_end))};
    band.pixels.assign(n * row_len, 0.0f);
    const std::span<const AxisWeight> taps = job.rows.subspan(band_begin, n);

    std::int64_t first = INT64_MAX;
    std::int64_t end = INT64_MIN;
    for (const AxisWeight& t : taps) {
        if (!t.weights.empty()) first = std::min<std::int64_t>(first, t.first);
        end = std::max<std::int64_t>(end, std::int64_t{t.first} + static_cast<std::int64_t>(t.weights.size()));
    }
    if (first == INT64_MAX) first = job.src_y0;
    if (n == 0) end = job.src_y0;
    end = std::max(end, first);

    const std::size_t span = job.x_max > job.x_min ? static_cast<std::size_t>(job.x_max - job.x_min) : 0;
    std::vector<float> read;
    std::vector<float> filtered;
    for (std::int64_t cur = first; cur < end;) {
        const std::int64_t strip_end = std::min(((cur >> 8) << 8) + kStripRows, end);
        const geom::Rect strip{job.x_min, sat32(cur), job.x_max, sat32(strip_end)};
        if (span > 0 && job.source->has_tiles_in(strip)) {
            for (std::int64_t p0 = cur; p0 < strip_end;) {
                const std::int64_t p1 = std::min(p0 + static_cast<std::int64_t>(job.rows_per_read), strip_end);
                job.source->read_f32_into({job.x_min, sat32(p0), job.x_max, sat32(p1)}, read);
                if (job.has_alpha && c > 1) {
                    for (std::size_t i = 0; i < read.size(); i += c) {
                        for (std::size_t q = 0; q + 1 < c; ++q) read[i + q] *= read[i + c - 1];
                    }
                }
                const std::size_t rows = static_cast<std::size_t>(p1 - p0);
                filtered.resize(rows * row_len);
                for (std::size_t r = 0; r < rows; ++r) {
                    horizontal(job, read.data() + r * span * c, span, filtered.data() + r * row_len);
                }
                for (std::size_t r = 0; r < rows; ++r) {
                    const std::int64_t sy = p0 + static_cast<std::int64_t>(r);
                    for (std::size_t i = 0; i < n; ++i) {
                        const AxisWeight& t = taps[i];
                        const std::int64_t k = sy - t.first;
                        if (k < 0 || k >= static_cast<std::int64_t>(t.weights.size())) continue;
                        add_scaled(band.pixels.data() + i * row_len, filtered.data() + r * row_len,
                                   t.weights[static_cast<std::size_t>(k)], row_len);
                    }
                }
                p0 = p1;
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const AxisWeight& t = taps[i];
                const std::int64_t len = static_cast<std::int64_t>(t.weights.size());
                const std::int64_t k0 = std::max<std::int64_t>(cur - t.first, 0);
                const std::int64_t k1 = std::min<std::int64_t>(len, std::max<std::int64_t>(strip_end - t.first, 0));
                float sum = 0.0f;
                for (std::int64_t k = k0; k < k1; ++k) sum += t.weights[static_cast<std::size_t>(k)];
                if (sum != 0.0f) add_scaled(band.pixels.data() + i * row_len, job.fill_row.data(), sum, row_len);
            }
        }
        cur = strip_end;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (taps[i].outside != 0.0f) {
            add_scaled(band.pixels.data() + i * row_len, job.fill_row.data(), taps[i].outside, row_len);
        }
    }
    if (job.has_alpha && c > 1) {
        for (std::size_t i = 0; i < band.pixels.size(); i += c) {
            float& a = band.pixels[i + c - 1];
            a = std::clamp(a, 0.0f, 1.0f);
            for (std::size_t q = 0; q + 1 < c; ++q) band.pixels[i + q] = a > 1e-7f ? band.pixels[i + q] / a : 0.0f;
        }
    }
    return band;
}

namespace {

// Unsharp Mask over the result, tile by tile, as Preserve Details asks.
void preserve_details(raster::Surface& result, const geom::Rect& dest, float radius) {
    const geom::Rect content = result.content_bounds();
    if (content.is_empty()) return;
    const std::int32_t margin = gaussian_margin(radius);
    // Only pixels of the destination change; the margin is read, not written.
    const geom::Rect area = geom::Rect{sat32(std::int64_t{content.x0} - margin), sat32(std::int64_t{content.y0} - margin),
                                       sat32(std::int64_t{content.x1} + margin), sat32(std::int64_t{content.y1} + margin)}
                                .intersect(dest);
    if (area.is_empty()) return;
    const std::int64_t edge = std::clamp<std::int64_t>((2 * std::int64_t{margin} + 63) / 64 * 64, 256, 2048);
    std::vector<geom::Rect> tiles;
    for (std::int64_t y = area.y0; y < area.y1; y += edge) {
        for (std::int64_t x = area.x0; x < area.x1; x += edge) {
            tiles.push_back({sat32(x), sat32(y), sat32(std::min<std::int64_t>(x + edge, area.x1)),
                             sat32(std::min<std::int64_t>(y + edge, area.y1))});
        }
    }
    const bool alpha = result.format.alpha;
    const std::size_t c = result.channel_count();
    std::vector<std::vector<float>> out(tiles.size());
    core::parallel_for(tiles.size(), [&](std::size_t i) {
        const geom::Rect& t = tiles[i];
        const geom::Rect read = geom::Rect{sat32(std::int64_t{t.x0} - margin), sat32(std::int64_t{t.y0} - margin),
                                           sat32(std::int64_t{t.x1} + margin), sat32(std::int64_t{t.y1} + margin)}
                                    .intersect(dest);
        const FloatImage img{result.read_f32(read), read, c};
        out[i] = unsharp_mask(img, t, alpha, 30.0f, radius, 0.0f);
    });
    for (std::size_t i = 0; i < tiles.size(); ++i) result.write_f32(tiles[i], out[i]);
}

}  // namespace

raster::Surface resample_surface(const raster::Surface& source, double scale_x, double scale_y,
                                 ResampleMethod method, std::optional<geom::Rect> clip) {
    raster::Surface result = raster::Surface::filled(source.format, source.default_pixel_f32());
    if (!(std::isfinite(scale_x) && std::isfinite(scale_y) && scale_x > 0.0 && scale_y > 0.0)) return result;
    if (clip && clip->is_empty()) clip.reset();
    const geom::Rect bounds = source.content_bounds();
    if (bounds.is_empty()) return result;
    // Nothing shrinks below one pixel: a scale under 1 / extent would only
    // widen every weight run past the whole source.
    scale_x = std::max(scale_x, 1.0 / double(bounds.width()));
    scale_y = std::max(scale_y, 1.0 / double(bounds.height()));

    const geom::Rect dest{sat32(std::floor(bounds.x0 * scale_x)), sat32(std::floor(bounds.y0 * scale_y)),
                          sat32(std::ceil(bounds.x1 * scale_x)), sat32(std::ceil(bounds.y1 * scale_y))};
    if (dest.is_empty()) return result;
    const std::size_t c = source.channel_count();
    const bool alpha = source.format.alpha;

    const geom::Rect range = clip ? *clip : bounds;
    std::optional<std::pair<std::int32_t, std::int32_t>> clamp_x;
    std::optional<std::pair<std::int32_t, std::int32_t>> clamp_y;
    if (clip) {
        clamp_x = std::pair{clip->x0, clip->x1 - 1};
        clamp_y = std::pair{clip->y0, clip->y1 - 1};
    }
    const auto columns = resample_axis_weights(dest.x0, dest.x1, scale_x, method, clamp_x, range.x0, range.x1 - 1);
    const auto rows = resample_axis_weights(dest.y0, dest.y1, scale_y, method, clamp_y, range.y0, range.y1 - 1);

    std::int64_t x_min = INT64_MAX;
    std::int64_t x_max = INT64_MIN;
    for (const AxisWeight& w : columns) {
        if (!w.weights.empty()) x_min = std::min<std::int64_t>(x_min, w.first);
        x_max = std::max<std::int64_t>(x_max, std::int64_t{w.first} + static_cast<std::int64_t>(w.weights.size()));
    }
    if (x_min == INT64_MAX) x_min = range.x0;
    x_max = std::max(x_max, x_min);

    std::vector<float> fill = source.default_pixel_f32();
    fill.resize(c, 0.0f);
    if (alpha && c > 1) {
        for (std::size_t q = 0; q + 1 < c; ++q) fill[q] *= fill[c - 1];
    }
    const std::size_t out_w = columns.size();
    std::vector<float> fill_row(out_w * c, 0.0f);
    for (std::size_t j = 0; j < out_w; ++j) {
        const AxisWeight& w = columns[j];
        float acc[16] = {};
        for (std::size_t k = 0; k < w.weights.size(); ++k) {
            const std::int64_t sx = std::int64_t{w.first} + static_cast<std::int64_t>(k);
            if (sx < x_min || sx >= x_max) continue;
            for (std::size_t q = 0; q < c && q < 16; ++q) acc[q] += w.weights[k] * fill[q];
        }
        for (std::size_t q = 0; q < c && q < 16; ++q) fill_row[j * c + q] = acc[q] + fill[q] * w.outside;
    }

    std::size_t h = c * static_cast<std::size_t>(std::max<std::int64_t>(x_max - x_min, 1));
    h = std::max(h, c * out_w);
    const std::size_t rows_per_read = h > kMaxReadSamples ? 1 : std::min<std::size_t>(kMaxReadSamples / h, 256);

    const ResampleJob job{rows,     columns,   dest.x0,         dest.y0,       dest.x1, c, alpha, &source,
                          sat32(x_min), sat32(x_max), range.y0, rows_per_read, fill,    fill_row};
    const std::size_t bands = (rows.size() + kBandRows - 1) / kBandRows;
    std::vector<ResampledBand> results(bands);
    core::parallel_for(bands, [&](std::size_t b) {
        results[b] = resample_band(job, b * kBandRows, std::min((b + 1) * kBandRows, rows.size()));
    });
    // The bands are cut into the surface's tiles in parallel, each tile made
    // in a surface of its own; tiles left at the default pixel are not kept
    // (what prune_default_tiles would drop).
    std::vector<geom::Rect> parts;
    for (std::int64_t ty = dest.y0 >> 8; ty <= (std::int64_t{dest.y1} - 1) >> 8; ++ty) {
        for (std::int64_t tx = dest.x0 >> 8; tx <= (std::int64_t{dest.x1} - 1) >> 8; ++tx) {
            parts.push_back(raster::tile_square({static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty)}).intersect(dest));
        }
    }
    std::vector<raster::Surface> made(parts.size());
    core::parallel_for(parts.size(), [&](std::size_t i) {
        const geom::Rect& part = parts[i];
        if (part.is_empty()) return;
        const std::size_t pw = static_cast<std::size_t>(part.width()) * c;
        std::vector<float> values(pw * static_cast<std::size_t>(part.height()));
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            const std::size_t r = static_cast<std::size_t>(std::int64_t{y} - dest.y0);
            const ResampledBand& band = results[r / kBandRows];
            const float* src = band.pixels.data() + ((r % kBandRows) * out_w + static_cast<std::size_t>(part.x0 - dest.x0)) * c;
            std::copy_n(src, pw, values.data() + static_cast<std::size_t>(y - part.y0) * pw);
        }
        raster::Surface tile = raster::Surface::filled(source.format, source.default_pixel_f32());
        tile.write_f32(part, values);
        tile.prune_default_tiles();
        made[i] = std::move(tile);
    });
    for (raster::Surface& tile : made) {
        for (auto& [key, t] : tile.tiles) result.tiles.insert_or_assign(key, std::move(t));
    }
    if (method == ResampleMethod::PreserveDetails && (scale_x > 1.0 || scale_y > 1.0)) {
        preserve_details(result, dest, static_cast<float>(0.6 * std::max(scale_x, scale_y)));
        result.prune_default_tiles();
    }
    return result;
}

}  // namespace lf::ops
