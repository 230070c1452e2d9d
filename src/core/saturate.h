#pragma once
// Float to integer conversions that saturate: a NaN gives 0, values beyond the
// integer's range give its limit, everything else truncates toward zero.
// (A plain static_cast is undefined for these inputs.)

#include <cmath>
#include <concepts>
#include <limits>

namespace lf {

template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F v) noexcept {
    if (v != v) return 0;
    using L = std::numeric_limits<I>;
    // Compare in long double-free form: the limits converted to F may round up
    // (e.g. INT64_MAX as double is 2^63), so test with >= on the rounded bound.
    constexpr F lo = static_cast<F>(L::min());
    constexpr F hi = static_cast<F>(L::max());
    if (v <= lo) return L::min();
    if (v >= hi) return L::max();
    return static_cast<I>(v);
}

// Round half away from zero, then saturate (f32::round semantics).
template <std::integral I, std::floating_point F>
constexpr I saturating_round(F v) noexcept {
    return saturating_cast<I>(std::round(v));
}

}  // namespace lf
