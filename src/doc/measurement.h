#pragma once
// The document's measurement settings: the scale (how many logical units a
// pixel length stands for), the count groups of the Count tool and the line
// of the Ruler tool.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "core/reflect.h"

namespace lf::doc {

// `pixel_length` pixels measure `logical_length` `units`.
struct MeasurementScale {
    std::string units = "pixels";
    double pixel_length = 1.0;
    double logical_length = 1.0;

    // Both lengths exactly 1.0 and units exactly "pixels" (NaN is never default).
    bool is_default() const;
    // "2.5 pixels = 1.0000 cm": the pixel length as a whole number when it has
    // no fraction (saturating to 64 bits), else its shortest decimal form; the
    // logical length with four decimals.
    std::string describe() const;
    bool operator==(const MeasurementScale&) const = default;
};
// Stored in this order.
LF_REFLECT(MeasurementScale, pixel_length, logical_length, units)

// The name other parts of the program use for MeasurementScale::describe.
inline std::string format_measure_value(const MeasurementScale& scale) { return scale.describe(); }

using PointF64 = std::array<double, 2>;

struct CountGroup {
    std::string name = "Count Group 1";
    color::Color color = color::Color::rgb(1, 0, 0);
    std::uint32_t marker_size = 1;
    std::uint32_t label_size = 8;
    bool visible = true;
    // Counted positions in canvas pixels, in order.
    std::vector<PointF64> points;
    bool operator==(const CountGroup&) const = default;
};
LF_REFLECT(CountGroup, name, color, marker_size, label_size, visible, points)

struct Ruler {
    PointF64 start{0, 0};
    PointF64 end{0, 0};
    // The third point of a protractor measurement.
    std::optional<PointF64> protractor;
    bool operator==(const Ruler&) const = default;
};
LF_REFLECT(Ruler, start, end, protractor)

struct Measurement {
    MeasurementScale scale;
    std::vector<CountGroup> count_groups;
    // Position of the active group in count_groups (not checked against it).
    std::uint64_t active_count_group = 0;
    std::optional<Ruler> ruler;
    bool operator==(const Measurement&) const = default;
};
LF_REFLECT(Measurement, scale, count_groups, active_count_group, ruler)

}  // namespace lf::doc
