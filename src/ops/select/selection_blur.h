#pragma once
// The Gaussian with which selections are feathered. Everything outside the
// filtered line counts as 0 and the kernel is never renormalised, so coverage
// fades towards the document border. Short kernels (radius up to 12) are
// explicit taps; longer ones a six-term cosine series fitted to the Gaussian,
// evaluated by a sliding recurrence whose cost does not depend on the radius.

#include <array>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace lf::ops::select {

struct BlurTaps {
    std::vector<float> weights;  // 2m + 1, centre at m
};

struct BlurCosineSeries {
    std::uint64_t m = 0;
    std::array<double, 6> a{};
    std::array<double, 6> cos_w{}, sin_w{}, cos_mw{}, sin_mw{}, gain{};  // index 1..5
};

using SelectionBlurKernel = std::variant<BlurTaps, BlurCosineSeries>;

// The kernel of one axis: sigma, margin r, samples along the axis.
SelectionBlurKernel selection_blur_kernel(double sigma, std::uint64_t radius, std::uint64_t extent);

// One line filtered, zeros beyond its ends.
void blur_line(const SelectionBlurKernel& kernel, std::span<const float> in, std::span<float> out);

// The cosine series' value at offset k (for tests of the fit).
double cosine_series_at(const BlurCosineSeries& s, double k);

}  // namespace lf::ops::select
