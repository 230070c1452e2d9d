#include "ops/resample/axis_weights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/saturate.h"

namespace lf::ops {
namespace {

std::int32_t sat_floor(double v) { return saturating_cast<std::int32_t>(std::floor(v)); }
std::int32_t sat_ceil(double v) { return saturating_cast<std::int32_t>(std::ceil(v)); }

}  // namespace

double resample_support(ResampleMethod method) {
    switch (method) {
        case ResampleMethod::Nearest: return 0.5;
        case ResampleMethod::Bilinear: return 1.0;
        case ResampleMethod::Bicubic: return 2.0;
        default: return 3.0;
    }
}

double resample_kernel(ResampleMethod method, double t) {
    switch (method) {
        case ResampleMethod::Nearest:
            return t <= 0.5 ? 1.0 : 0.0;
        case ResampleMethod::Bilinear:
            return std::max(1.0 - t, 0.0);
        case ResampleMethod::Bicubic:
            if (t < 1.0) return 1.5 * t * t * t - 2.5 * t * t + 1.0;
            if (t < 2.0) return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
            return 0.0;
        default: {
            if (t < 1e-9) return 1.0;
            if (t >= 3.0) return 0.0;
            const double pt = std::numbers::pi * t;
            return 3.0 * std::sin(pt) * std::sin(pt / 3.0) / (pt * pt);
        }
    }
}

std::vector<AxisWeight> resample_axis_weights(std::int32_t dst_lo, std::int32_t dst_hi, double scale,
                                              ResampleMethod method,
                                              std::optional<std::pair<std::int32_t, std::int32_t>> clamp,
                                              std::int32_t src_lo, std::int32_t src_hi) {
    std::vector<AxisWeight> out;
    if (dst_hi <= dst_lo) return out;
    out.reserve(static_cast<std::size_t>(std::int64_t{dst_hi} - dst_lo));
    if (!(std::isfinite(scale) && scale > 0.0) || src_hi < src_lo) {
        // No source pixel maps anywhere: everything is the default pixel.
        out.assign(static_cast<std::size_t>(std::int64_t{dst_hi} - dst_lo), AxisWeight{{}, src_lo, 1.0f});
        return out;
    }
    // A scale below 1 / extent cannot shrink the source below one pixel; it
    // would only widen every weight run.
    scale = std::max(scale, 1.0 / (double(src_hi) - double(src_lo) + 1.0));
    auto clamp_index = [&](std::int64_t j) -> std::int64_t {
        return clamp ? std::clamp<std::int64_t>(j, clamp->first, clamp->second) : j;
    };

    if (method == ResampleMethod::Nearest && scale >= 1.0) {
        for (std::int64_t d = dst_lo; d < dst_hi; ++d) {
            const std::int64_t g = clamp_index(sat_floor((double(d) + 0.5) / scale));
            if (g < src_lo || g > src_hi) {
                out.push_back({{}, src_lo, 1.0f});
            } else {
                out.push_back({{1.0f}, static_cast<std::int32_t>(g), 0.0f});
            }
        }
        return out;
    }

    const double s = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = resample_support(method) * s;
    // Indices further than the support beyond every range only ever add to
    // `outside` (or to the clamped edge cell); bounding the loop by the ranges
    // plus the support keeps a degenerate scale from walking the i32 range.
    const std::int64_t reach = static_cast<std::int64_t>(std::ceil(radius)) + 1;
    std::int64_t lo_bound = src_lo;
    std::int64_t hi_bound = src_hi;
    if (clamp) {
        lo_bound = std::min<std::int64_t>(lo_bound, clamp->first);
        hi_bound = std::max<std::int64_t>(hi_bound, clamp->second);
    }
    lo_bound -= reach;
    hi_bound += reach;

    std::vector<double> raw;
    std::vector<float> cells;
    for (std::int64_t d = dst_lo; d < dst_hi; ++d) {
        const double c = (double(d) + 0.5) / scale - 0.5;
        const std::int64_t a = std::max<std::int64_t>(sat_ceil(c - radius), lo_bound);
        const std::int64_t b = std::min<std::int64_t>(sat_floor(c + radius), hi_bound);
        raw.clear();
        double sum = 0.0;
        for (std::int64_t j = a; j <= b; ++j) {
            const double w = resample_kernel(method, std::fabs(double(j) - c) / s);
            raw.push_back(w);
            sum += w;
        }
        if (std::fabs(sum) > 1e-12) {
            for (double& w : raw) w /= sum;
        }
        // Fold into cells (clamped indices share a cell).
        std::int64_t cell_lo = a;
        std::int64_t cell_hi = b;
        if (b < a) cell_hi = a;  // always at least one cell
        if (clamp) {
            cell_lo = clamp_index(a);
            cell_hi = clamp_index(std::max(a, b));
        }
        cells.assign(static_cast<std::size_t>(cell_hi - cell_lo + 1), 0.0f);
        for (std::size_t k = 0; k < raw.size(); ++k) {
            const std::int64_t j = clamp_index(a + static_cast<std::int64_t>(k));
            cells[static_cast<std::size_t>(j - cell_lo)] += static_cast<float>(raw[k]);
        }
        // Cut to the source range.
        const std::int64_t in_lo = std::max<std::int64_t>(cell_lo, src_lo);
        const std::int64_t in_hi = std::min<std::int64_t>(cell_hi, src_hi);
        AxisWeight e;
        if (in_lo > in_hi) {
            e.first = src_lo;
            for (float w : cells) e.outside += w;
        } else {
            e.first = static_cast<std::int32_t>(in_lo);
            for (std::int64_t j = cell_lo; j <= cell_hi; ++j) {
                const float w = cells[static_cast<std::size_t>(j - cell_lo)];
                if (j >= in_lo && j <= in_hi) {
                    e.weights.push_back(w);
                } else {
                    e.outside += w;
                }
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace lf::ops
