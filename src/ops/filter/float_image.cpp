#include "ops/filter/float_image.h"

#include <algorithm>
#include <cmath>

#include "core/panic.h"
#include "core/saturate.h"

namespace lf::ops {

FloatImage make_float_image(std::vector<float> data, const geom::Rect& rect, std::size_t channels) {
    check_eq(data.size(), channels * static_cast<std::size_t>(rect.area()), "float image length mismatch");
    return FloatImage{std::move(data), rect, channels};
}

float FloatImage::sample_edge_mode(std::int32_t x, std::int32_t y, std::size_t channel, EdgeMode mode,
                                   const geom::Rect& frame) const {
    std::int64_t px = x;
    std::int64_t py = y;
    if (!frame.contains(x, y)) {
        switch (mode) {
            case EdgeMode::Zero:
                return 0.0f;
            case EdgeMode::Clamp:
                if (frame.is_empty()) panic("clamp into an empty frame");
                px = std::clamp<std::int64_t>(px, frame.x0, std::int64_t{frame.x1} - 1);
                py = std::clamp<std::int64_t>(py, frame.y0, std::int64_t{frame.y1} - 1);
                break;
            default: {
                const std::int64_t w = std::int64_t{frame.x1} - frame.x0 > 0 ? std::int64_t{frame.x1} - frame.x0 : 1;
                const std::int64_t h = std::int64_t{frame.y1} - frame.y0 > 0 ? std::int64_t{frame.y1} - frame.y0 : 1;
                px = frame.x0 + (((px - frame.x0) % w) + w) % w;
                py = frame.y0 + (((py - frame.y0) % h) + h) % h;
                break;
            }
        }
    }
    if (px < rect.x0 || px >= rect.x1 || py < rect.y0 || py >= rect.y1 || channel >= channels) return 0.0f;
    const std::size_t i =
        static_cast<std::size_t>((py - rect.y0) * width() + (px - rect.x0)) * channels + channel;
    return data[i];
}

void FloatImage::sample_bilinear(float x, float y, EdgeMode mode, const geom::Rect& frame, bool alpha_weighted,
                                 std::span<float> out) const {
    const float ax = x - 0.5f;
    const float ay = y - 0.5f;
    const std::int32_t ix = saturating_cast<std::int32_t>(std::floor(ax));
    const std::int32_t iy = saturating_cast<std::int32_t>(std::floor(ay));
    const float fx = ax - static_cast<float>(ix);
    const float fy = ay - static_cast<float>(iy);
    const std::int32_t jx = ix == INT32_MAX ? ix : ix + 1;
    const std::int32_t jy = iy == INT32_MAX ? iy : iy + 1;
    const struct {
        std::int32_t x, y;
        float w;
    } taps[4] = {{ix, iy, (1 - fx) * (1 - fy)}, {jx, iy, (1 - fy) * fx}, {ix, jy, (1 - fx) * fy}, {jx, jy, fx * fy}};
    std::fill(out.begin(), out.end(), 0.0f);
    if (!alpha_weighted || channels == 0) {
        const std::size_t n = std::min(out.size(), channels);
        for (const auto& t : taps) {
            if (!(t.w > 0.0f)) continue;
            for (std::size_t j = 0; j < n; ++j) out[j] += sample_edge_mode(t.x, t.y, j, mode, frame) * t.w;
        }
        return;
    }
    const std::size_t a = channels - 1;
    const std::size_t n = std::min(out.size(), a);
    float total = 0.0f;
    for (const auto& t : taps) {
        if (!(t.w > 0.0f)) continue;
        const float wa = sample_edge_mode(t.x, t.y, a, mode, frame) * t.w;
        for (std::size_t j = 0; j < n; ++j) out[j] += sample_edge_mode(t.x, t.y, j, mode, frame) * wa;
        total += wa;
    }
    if (out.empty()) return;
    if (channels != 1 && total > 0.0f) {
        for (std::size_t j = 0; j < n; ++j) out[j] /= total;
    }
    if (a < out.size()) out[a] = total;
}

void FloatImage::accumulate_bilinear(float x, float y, const geom::Rect& clamp, bool alpha_weighted,
                                     std::span<float> acc) const {
    if (clamp.is_empty()) panic("bilinear clamp rectangle is empty");
    if (!rect.contains(clamp)) panic("bilinear clamp rectangle leaves the image");
    const float xc = std::clamp(x - 0.5f, static_cast<float>(clamp.x0), static_cast<float>(clamp.x1 - 1));
    const float yc = std::clamp(y - 0.5f, static_cast<float>(clamp.y0), static_cast<float>(clamp.y1 - 1));
    // NaN positions fall to the clamp rectangle's corner.
    const std::int32_t ix = std::clamp(saturating_cast<std::int32_t>(std::floor(xc)), clamp.x0, clamp.x1 - 1);
    const std::int32_t iy = std::clamp(saturating_cast<std::int32_t>(std::floor(yc)), clamp.y0, clamp.y1 - 1);
    const std::int32_t jx = std::min(ix + 1, clamp.x1 - 1);
    const std::int32_t jy = std::min(iy + 1, clamp.y1 - 1);
    const float fx = xc == xc ? xc - static_cast<float>(ix) : 0.0f;
    const float fy = yc == yc ? yc - static_cast<float>(iy) : 0.0f;
    const struct {
        std::int32_t x, y;
        float w;
    } taps[4] = {{ix, iy, (1 - fx) * (1 - fy)}, {jx, iy, (1 - fy) * fx}, {ix, jy, (1 - fx) * fy}, {jx, jy, fx * fy}};
    if (acc.size() < channels) panic("bilinear accumulator shorter than the channels");
    for (const auto& t : taps) {
        if (!(t.w > 0.0f)) continue;
        const float* p = data.data() + index(t.x, t.y);
        if (!alpha_weighted) {
            for (std::size_t j = 0; j < channels; ++j) acc[j] += p[j] * t.w;
        } else if (channels == 1) {
            acc[0] += t.w * p[0];
        } else {
            const float wa = t.w * p[channels - 1];
            for (std::size_t j = 0; j + 1 < channels; ++j) acc[j] += p[j] * wa;
            acc[channels - 1] += wa;
        }
    }
}

std::vector<float> crop_float_image_premultiplied(const FloatImage& image, const geom::Rect& rect,
                                                  bool premultiply) {
    const std::size_t c = image.channels;
    const std::size_t w = static_cast<std::size_t>(rect.width());
    const std::size_t h = static_cast<std::size_t>(rect.height());
    std::vector<float> out(w * h * c, 0.0f);
    const geom::Rect inside = rect.intersect(image.rect);
    if (inside.is_empty() || c == 0) return out;
    const std::size_t run = static_cast<std::size_t>(inside.width()) * c;
    for (std::int32_t y = inside.y0; y < inside.y1; ++y) {
        const float* src = image.data.data() + image.index(inside.x0, y);
        float* dst = out.data() + (static_cast<std::size_t>(y - rect.y0) * w + (inside.x0 - rect.x0)) * c;
        std::copy(src, src + run, dst);
        if (premultiply && c > 1) {
            for (std::size_t p = 0; p < run; p += c) {
                const float a = dst[p + c - 1];
                for (std::size_t j = 0; j + 1 < c; ++j) dst[p + j] *= a;
            }
        }
    }
    return out;
}

std::vector<float> crop_float_image(const FloatImage& image, const geom::Rect& rect) {
    return crop_float_image_premultiplied(image, rect, false);
}

}  // namespace lf::ops
