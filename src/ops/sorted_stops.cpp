#include "ops/sorted_stops.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace lf::ops {

namespace {

// A key whose unsigned order is the IEEE total order of f32.
std::uint32_t total_order_key(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

}  // namespace

SortedStops sorted_stops(std::span<const ColorStop> stops) {
    bool ordered = true;
    for (std::size_t i = 1; i < stops.size() && ordered; ++i) ordered = stops[i].position >= stops[i - 1].position;
    if (ordered) return SortedStops(stops);
    std::vector<ColorStop> copy(stops.begin(), stops.end());
    std::stable_sort(copy.begin(), copy.end(), [](const ColorStop& a, const ColorStop& b) {
        return total_order_key(a.position) < total_order_key(b.position);
    });
    return SortedStops(std::move(copy));
}

}  // namespace lf::ops
