#pragma once
// Colour stops in order of location, copied only when they are out of order.

#include <span>
#include <vector>

#include "doc/fill.h"

namespace lf::ops {

using doc::ColorStop;

// The stops in non-decreasing order of location: a view of the input when it
// is already ordered, otherwise of an owned sorted copy.
class SortedStops {
public:
    explicit SortedStops(std::span<const ColorStop> borrowed) : view_(borrowed) {}
    explicit SortedStops(std::vector<ColorStop> owned) : owned_(std::move(owned)), is_copy_(true) {}

    std::span<const ColorStop> stops() const { return is_copy_ ? std::span<const ColorStop>(owned_) : view_; }
    // True when the stops had to be reordered into a copy.
    bool is_copy() const { return is_copy_; }

private:
    std::span<const ColorStop> view_;
    std::vector<ColorStop> owned_;
    bool is_copy_ = false;
};

// When every location is >= its predecessor's (a NaN fails the test) the
// input itself; otherwise a copy sorted stably by location under the IEEE
// total order (-NaN, -inf ... +inf, +NaN), equal locations keeping their order.
SortedStops sorted_stops(std::span<const ColorStop> stops);

}  // namespace lf::ops
