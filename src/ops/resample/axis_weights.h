#pragma once
// Resampling methods and the per-axis weight tables of the one resizer.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace lf::ops {

// One byte, shared with the warp resamplers.
enum class ResampleMethod : std::uint8_t {
    Nearest = 0,
    Bilinear = 1,
    Bicubic = 2,
    Lanczos = 3,
    PreserveDetails = 4,
};

// The source weights of one output column or row: `weights[k]` belongs to
// source index `first + k`; `outside` is the weight that fell outside the
// source range and applies to the default pixel.
struct AxisWeight {
    std::vector<float> weights;
    std::int32_t first = 0;
    float outside = 0.0f;
};

// Support radius of a method in source pixels at scale 1.
double resample_support(ResampleMethod method);
// The method's kernel at distance t.
double resample_kernel(ResampleMethod method, double t);

// One entry per output index dst_lo .. dst_hi - 1 for `scale`; with `clamp`
// (inclusive lo, hi) source indices are clamped into it first; indices outside
// src_lo ..= src_hi go to `outside`. A scale below 1 / (source extent) is
// raised to it and a scale that is not finite or not above 0 puts all weight
// outside, so each entry's loop stays within the ranges plus the support.
std::vector<AxisWeight> resample_axis_weights(std::int32_t dst_lo, std::int32_t dst_hi, double scale,
                                              ResampleMethod method,
                                              std::optional<std::pair<std::int32_t, std::int32_t>> clamp,
                                              std::int32_t src_lo, std::int32_t src_hi);

}  // namespace lf::ops
