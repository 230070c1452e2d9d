#pragma once
// The inks of a duotone document and the Gradient Map that shows the grey
// image in their colours (used when a duotone document is displayed or
// exported flat).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/reflect.h"
#include "doc/adjustment.h"
#include "doc/shared_list.h"

namespace lf::doc {

struct DuotoneInk {
    std::string name;
    // The ink's red, green and blue, 0..1.
    std::array<float, 3> color{0, 0, 0};
    // Transfer curve: how much ink (output) is laid down at an input level.
    std::vector<CurvePoint> curve;
    bool operator==(const DuotoneInk&) const = default;
};
LF_REFLECT(DuotoneInk, name, color, curve)

struct Duotone {
    std::vector<DuotoneInk> inks;
    // The PSD duotone data kept for export.
    std::optional<SharedBytes> psd_raw;
    bool operator==(const Duotone&) const = default;
};
LF_REFLECT(Duotone, inks, psd_raw)

// The ink amount an ink's curve lays down at input level f (points in stored
// order, linear between them; the identity without points).
float duotone_ink_density(const std::vector<CurvePoint>& curve, float f);

// A GradientMap of 33 stops at i/32 running from the darkest tone (curves read
// at 1) to paper white (curves read at 0): white multiplied, ink by ink, by
// 1 - density * (1 - ink colour). No ink stops, no dither, not reversed.
Adjustment duotone_gradient_map(const Duotone& duotone);

// The name other parts of the program use for duotone_gradient_map.
inline Adjustment gradient_lut(const Duotone& duotone) { return duotone_gradient_map(duotone); }

}  // namespace lf::doc
