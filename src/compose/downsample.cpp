#include "compose/downsample.h"

#include <algorithm>
#include <vector>

#include "compose/chunks.h"
#include "compose/composite.h"
#include "compose/context.h"
#include "core/parallel.h"

namespace lf::compose {

namespace {

struct Span {
    std::int64_t from, to;
};

// The canvas pixels [from, to) of output index i along an axis of n canvas
// and m output pixels.
Span span_of(std::int64_t i, std::int64_t n, std::int64_t m) {
    const std::int64_t from = i * n / m;
    const std::int64_t to = std::min(std::max((i + 1) * n / m, from + 1), n);
    return {from, to};
}

// (p - 1) / d with p - 1 read as 0 when p is 0.
std::int64_t div_minus_one(std::int64_t p, std::int64_t d) { return (p == 0 ? 0 : p - 1) / d; }

}  // namespace

RgbaF32Buffer composite_downsampled(const doc::Document& document, std::uint32_t width, std::uint32_t height,
                                    std::optional<geom::Rect> region) {
    const std::int64_t W = document.size.width, H = document.size.height;
    const std::int64_t ow = width == 0 ? 1 : std::min<std::int64_t>(width, std::max<std::int64_t>(W, 1));
    const std::int64_t oh = height == 0 ? 1 : std::min<std::int64_t>(height, std::max<std::int64_t>(H, 1));
    if (W < 1 || H < 1) {
        if (region) return RgbaF32Buffer::transparent({});
        return RgbaF32Buffer::transparent({0, 0, static_cast<std::int32_t>(ow), static_cast<std::int32_t>(oh)});
    }
    std::int64_t ox0 = 0, oy0 = 0, ox1 = ow, oy1 = oh;
    if (region) {
        const std::int64_t rx0 = std::max<std::int64_t>(region->x0, 0), ry0 = std::max<std::int64_t>(region->y0, 0);
        const std::int64_t rx1 = std::min<std::int64_t>(region->x1, W), ry1 = std::min<std::int64_t>(region->y1, H);
        if (rx1 <= rx0 || ry1 <= ry0) return RgbaF32Buffer::transparent({});
        ox0 = div_minus_one((rx0 + 1) * ow, W);
        oy0 = div_minus_one((ry0 + 1) * oh, H);
        ox1 = div_minus_one(rx1 * ow, W) + 1;
        oy1 = div_minus_one(ry1 * oh, H) + 1;
    }
    const std::int64_t owr = std::max<std::int64_t>(ox1 - ox0, 0);
    const geom::Rect out_rect{static_cast<std::int32_t>(ox0), static_cast<std::int32_t>(oy0),
                              static_cast<std::int32_t>(ox1), static_cast<std::int32_t>(oy1)};
    const std::int64_t sx0 = ox0 * W / ow, sx1 = span_of(ox1 - 1, W, ow).to;
    const std::int64_t sy0 = oy0 * H / oh, sy1 = span_of(oy1 - 1, H, oh).to;

    if (ow == W && oh == H) {
        RgbaF32Buffer full = composite_document(
            document,
            {static_cast<std::int32_t>(sx0), static_cast<std::int32_t>(sy0), static_cast<std::int32_t>(sx1),
             static_cast<std::int32_t>(sy1)},
            256);
        full.rect = out_rect;
        return full;
    }

    std::vector<std::int64_t> col_map(static_cast<std::size_t>(W)), row_map(static_cast<std::size_t>(H));
    for (std::int64_t i = 0; i < ow; ++i) {
        const Span s = span_of(i, W, ow);
        for (std::int64_t x = s.from; x < s.to; ++x) col_map[static_cast<std::size_t>(x)] = i;
    }
    for (std::int64_t i = 0; i < oh; ++i) {
        const Span s = span_of(i, H, oh);
        for (std::int64_t y = s.from; y < s.to; ++y) row_map[static_cast<std::size_t>(y)] = i;
    }

    RgbaF32Buffer acc = RgbaF32Buffer::transparent(out_rect);
    if (sx0 < sx1 && sy0 < sy1) {
        const PatternCache patterns(document.patterns, kPatternBudget);
        const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
        const std::int64_t rb = band_rows(sx1 - sx0);
        const std::int64_t bw = sx1 - sx0;
        for (std::int64_t A = sy0; A < sy1;) {
            const std::int64_t A2 = std::min(A + rb, sy1);
            const geom::Rect band{static_cast<std::int32_t>(sx0), static_cast<std::int32_t>(A),
                                  static_cast<std::int32_t>(sx1), static_cast<std::int32_t>(A2)};
            const RgbaF32Buffer pixels = render_chunks_parallel(document, band, 256, ctx);
            const std::int64_t v0 = row_map[static_cast<std::size_t>(A)];
            const std::int64_t v1 = row_map[static_cast<std::size_t>(A2 - 1)];
            core::parallel_for(static_cast<std::size_t>(v1 - v0 + 1), [&](std::size_t k) {
                const std::int64_t v = v0 + static_cast<std::int64_t>(k);
                Pixel* row = acc.pixels.data() + static_cast<std::size_t>((v - oy0) * owr);
                const std::int64_t lo = std::max(v * H / oh, A);
                const std::int64_t hi = std::min({std::max((v + 1) * H / oh, v * H / oh + 1), H, A2});
                for (std::int64_t y = lo; y < hi; ++y) {
                    const Pixel* src = pixels.pixels.data() + static_cast<std::size_t>((y - A) * bw);
                    for (std::int64_t j = 0; j < bw; ++j) {
                        const Pixel& p = src[j];
                        Pixel& d = row[col_map[static_cast<std::size_t>(sx0 + j)] - ox0];
                        d[0] += p[0] * p[3];
                        d[1] += p[1] * p[3];
                        d[2] += p[2] * p[3];
                        d[3] += p[3];
                    }
                }
            });
            A = A2;
        }
    }
    for (std::size_t k = 0; k < acc.pixels.size(); ++k) {
        Pixel& p = acc.pixels[k];
        if (!(p[3] > 0.0f)) {
            p = {0.0f, 0.0f, 0.0f, 0.0f};
            continue;
        }
        const std::int64_t v = oy0 + static_cast<std::int64_t>(k) / owr;
        const std::int64_t u = ox0 + static_cast<std::int64_t>(k) % owr;
        const Span sv = span_of(v, H, oh), su = span_of(u, W, ow);
        std::int64_t n = (sv.to - sv.from) * (su.to - su.from);
        if (n == 0) n = 1;
        p = {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3] / static_cast<float>(n)};
    }
    return acc;
}

}  // namespace lf::compose
