#include "ops/select/flood_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::ops::select {

std::int32_t tolerance_levels(float tolerance) {
    if (std::isnan(tolerance)) return 0;
    const double t = std::floor(static_cast<double>(tolerance) + 0.001);
    return static_cast<std::int32_t>(std::clamp(t, 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

namespace {

// Per channel, which byte values lie within the tolerance of the seed's.
struct Matcher {
    std::array<std::array<std::uint8_t, 256>, 4> ok{};
    Matcher(std::uint32_t seed, std::int32_t t) {
        for (int c = 0; c < 4; ++c) {
            const int s = static_cast<int>((seed >> (8 * c)) & 0xffu);
            for (int v = 0; v < 256; ++v)
                ok[static_cast<std::size_t>(c)][static_cast<std::size_t>(v)] = std::abs(v - s) <= t ? 1 : 0;
        }
    }
    bool operator()(std::uint32_t p) const {
        return (ok[0][p & 0xffu] & ok[1][(p >> 8) & 0xffu] & ok[2][(p >> 16) & 0xffu] & ok[3][p >> 24]) != 0;
    }
};

}  // namespace

std::optional<MaskRegion> flood_fill_mask(std::span<const std::uint32_t> pixels, const geom::Rect& area,
                                          std::int32_t seed_x, std::int32_t seed_y, float tolerance, bool contiguous,
                                          bool anti_alias) {
    if (!area.contains(seed_x, seed_y)) return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(area.width()), h = static_cast<std::size_t>(area.height());
    if (pixels.size() < w * h) panic("flood fill pixels do not cover the area");
    const std::size_t sx = static_cast<std::size_t>(seed_x - area.x0), sy = static_cast<std::size_t>(seed_y - area.y0);
    const Matcher match{pixels[sy * w + sx], tolerance_levels(tolerance)};
    std::vector<std::uint8_t> mask(w * h, 0);
    std::size_t bx0 = w, by0 = h, bx1 = 0, by1 = 0;  // filled bounds, exclusive max
    if (contiguous) {
        std::vector<std::pair<std::size_t, std::size_t>> stack;
        stack.emplace_back(sx, sy);
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            std::uint8_t* row = mask.data() + y * w;
            if (row[x]) continue;
            const std::uint32_t* px = pixels.data() + y * w;
            std::size_t left = x, right = x;
            while (left > 0 && !row[left - 1] && match(px[left - 1])) --left;
            while (right + 1 < w && !row[right + 1] && match(px[right + 1])) ++right;
            std::fill(row + left, row + right + 1, std::uint8_t{255});
            bx0 = std::min(bx0, left);
            bx1 = std::max(bx1, right + 1);
            by0 = std::min(by0, y);
            by1 = std::max(by1, y + 1);
            for (const std::size_t ny : {y - 1, y + 1}) {
                if ((ny == y - 1 && y == 0) || ny >= h) continue;
                const std::uint8_t* nrow = mask.data() + ny * w;
                const std::uint32_t* npx = pixels.data() + ny * w;
                bool in_run = false;
                for (std::size_t i = left; i <= right; ++i) {
                    const bool ok = !nrow[i] && match(npx[i]);
                    if (ok && !in_run) stack.emplace_back(i, ny);
                    in_run = ok;
                }
            }
        }
    } else {
        struct RowSpan { bool any = false; std::size_t lo = 0, hi = 0; };
        std::vector<RowSpan> spans(h);
        core::parallel_chunks(h, 32, [&](std::size_t, std::size_t r0, std::size_t r1) {
            for (std::size_t y = r0; y < r1; ++y) {
                RowSpan s;
                for (std::size_t x = 0; x < w; ++x)
                    if (match(pixels[y * w + x])) {
                        mask[y * w + x] = 255;
                        if (!s.any) s.lo = x;
                        s.any = true;
                        s.hi = x;
                    }
                spans[y] = s;
            }
        });
        for (std::size_t y = 0; y < h; ++y)
            if (spans[y].any) {
                bx0 = std::min(bx0, spans[y].lo);
                bx1 = std::max(bx1, spans[y].hi + 1);
                by0 = std::min(by0, y);
                by1 = std::max(by1, y + 1);
            }
    }
    if (bx1 == 0) return std::nullopt;
    const std::size_t mg = anti_alias ? 1 : 0;
    const std::size_t ox0 = bx0 > mg ? bx0 - mg : 0, oy0 = by0 > mg ? by0 - mg : 0;
    const std::size_t ox1 = std::min(w, bx1 + mg), oy1 = std::min(h, by1 + mg);
    const std::size_t ow = ox1 - ox0, oh = oy1 - oy0;
    MaskRegion out;
    out.rect = {static_cast<std::int32_t>(area.x0 + static_cast<std::int64_t>(ox0)),
                static_cast<std::int32_t>(area.y0 + static_cast<std::int64_t>(oy0)),
                static_cast<std::int32_t>(area.x0 + static_cast<std::int64_t>(ox1)),
                static_cast<std::int32_t>(area.y0 + static_cast<std::int64_t>(oy1))};
    out.bytes.resize(ow * oh);
    core::parallel_chunks(oh, 32, [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t j = r0; j < r1; ++j) {
            const std::size_t y = oy0 + j;
            for (std::size_t i = 0; i < ow; ++i) {
                const std::size_t x = ox0 + i;
                const std::uint8_t e = mask[y * w + x];
                if (!anti_alias) {
                    out.bytes[j * ow + i] = e;
                    continue;
                }
                int sum = 0;
                bool same = true;
                if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                    const std::uint8_t* up = mask.data() + (y - 1) * w + x - 1;
                    const std::uint8_t* mid = up + w;
                    const std::uint8_t* down = mid + w;
                    if ((up[0] & up[1] & up[2] & mid[0] & mid[2] & down[0] & down[1] & down[2]) == e &&
                        (up[0] | up[1] | up[2] | mid[0] | mid[2] | down[0] | down[1] | down[2]) == e) {
                        out.bytes[j * ow + i] = e;
                        continue;
                    }
                }
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const std::int64_t nx = static_cast<std::int64_t>(x) + dx, ny = static_cast<std::int64_t>(y) + dy;
                        const bool inside = nx >= 0 && ny >= 0 && nx < static_cast<std::int64_t>(w) && ny < static_cast<std::int64_t>(h);
                        const std::uint8_t v = inside ? mask[static_cast<std::size_t>(ny) * w + static_cast<std::size_t>(nx)] : e;
                        same = same && v == e;
                        sum += v;
                    }
                if (same) {
                    out.bytes[j * ow + i] = e;
                    continue;
                }
                float wgt = static_cast<float>(sum) / 2295.0f * 0.5f;
                if (e >= 128) wgt += 0.5f;
                out.bytes[j * ow + i] = static_cast<std::uint8_t>(std::clamp(std::round(wgt * 255.0f), 0.0f, 255.0f));
            }
        }
    });
    return out;
}

}  // namespace lf::ops::select
