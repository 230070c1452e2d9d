#include "ops/select/lasso_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/parallel.h"

namespace lf::ops::select {
namespace {

// Ascending by IEEE total order.
bool total_less(float a, float b) {
    const auto key = [](float f) {
        std::int32_t i = 0;
        std::memcpy(&i, &f, sizeof i);
        return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
    };
    return key(a) < key(b);
}

void sort_crossings(std::vector<float>& xs) {
    if (xs.size() <= 20) {
        for (std::size_t i = 1; i < xs.size(); ++i) {
            const float v = xs[i];
            std::size_t j = i;
            while (j > 0 && total_less(v, xs[j - 1])) {
                xs[j] = xs[j - 1];
                --j;
            }
            xs[j] = v;
        }
    } else {
        std::stable_sort(xs.begin(), xs.end(), total_less);
    }
}

}  // namespace

std::vector<float> lasso_mask(std::span<const LassoPoint> points, const geom::Rect& rect, bool anti_alias) {
    const std::size_t w = static_cast<std::size_t>(rect.width()), h = static_cast<std::size_t>(rect.height());
    std::vector<float> out(w * h, 0.0f);
    if (points.size() < 3 || w == 0 || h == 0) return out;
    const int sub = anti_alias ? 4 : 1;
    const float wf = static_cast<float>(w);
    const float x0 = static_cast<float>(rect.x0);
    core::parallel_chunks(h, 16, [&](std::size_t, std::size_t r0, std::size_t r1) {
        std::vector<float> xs;
        xs.reserve(32);
        for (std::size_t j = r0; j < r1; ++j) {
            float* row = out.data() + j * w;
            for (int u = 0; u < sub; ++u) {
                const float y = static_cast<float>(static_cast<std::int64_t>(rect.y0) + static_cast<std::int64_t>(j)) +
                                (static_cast<float>(u) + 0.5f) / static_cast<float>(sub);
                xs.clear();
                for (std::size_t k = 0; k < points.size(); ++k) {
                    const LassoPoint& a = points[k];
                    const LassoPoint& b = points[(k + 1) % points.size()];
                    if ((y >= a.y && y < b.y) || (y < a.y && y >= b.y))
                        xs.push_back(a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)));
                }
                sort_crossings(xs);
                for (std::size_t p = 0; p + 1 < xs.size(); p += 2) {
                    const float s = std::max(xs[p] - x0, 0.0f);
                    const float e = std::min(xs[p + 1] - x0, wf);
                    if (!(s < e)) continue;
                    const std::size_t first = static_cast<std::size_t>(std::floor(s));
                    const std::size_t last = static_cast<std::size_t>(std::min(std::ceil(e), wf));
                    for (std::size_t i = first; i < last; ++i) {
                        const float fi = static_cast<float>(i);
                        if (anti_alias) {
                            row[i] += std::max(std::min(e, fi + 1.0f) - std::max(s, fi), 0.0f) / 4.0f;
                        } else if (s <= fi + 0.5f && fi + 0.5f < e) {
                            row[i] += 1.0f;
                        }
                    }
                }
            }
            for (std::size_t i = 0; i < w; ++i) row[i] = std::min(row[i], 1.0f);
        }
    });
    return out;
}

geom::Rect lasso_bounds(std::span<const LassoPoint> points, const geom::Rect& clip) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const LassoPoint& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        x0 = std::min<double>(x0, p.x);
        y0 = std::min<double>(y0, p.y);
        x1 = std::max<double>(x1, p.x);
        y1 = std::max<double>(y1, p.y);
    }
    if (!(x0 <= x1) || !(y0 <= y1)) return {};
    const auto clamp32 = [](double v) {
        return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                    static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    };
    const geom::Rect box{clamp32(std::floor(x0)), clamp32(std::floor(y0)), clamp32(std::ceil(x1)),
                         clamp32(std::ceil(y1))};
    return box.intersect(clip);
}

}  // namespace lf::ops::select
