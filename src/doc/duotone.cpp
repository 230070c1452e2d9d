#include "doc/duotone.h"

#include <algorithm>

namespace lf::doc {

float duotone_ink_density(const std::vector<CurvePoint>& curve, float f) {
    if (curve.empty()) return f;
    if (curve.size() == 1 || f <= curve.front().input) return curve.front().output;
    for (std::size_t j = 1; j < curve.size(); ++j) {
        if (curve[j].input >= f) {
            const CurvePoint& a = curve[j - 1];
            const CurvePoint& b = curve[j];
            return a.output + (f - a.input) * (b.output - a.output) / std::max(b.input - a.input, 0.000001f);
        }
    }
    return curve.back().output;
}

Adjustment duotone_gradient_map(const Duotone& duotone) {
    GradientMap map;
    map.stops.clear();
    map.stops.reserve(33);
    for (int i = 0; i <= 32; ++i) {
        const float t = i == 32 ? 1.0f : static_cast<float>(i) * 0.03125f;
        const float f = i == 32 ? 0.0f : 1.0f - std::min(t, 1.0f);
        Rgb c{1, 1, 1};
        for (const auto& ink : duotone.inks) {
            const float d = duotone_ink_density(ink.curve, f);
            for (std::size_t ch = 0; ch < 3; ++ch) c[ch] *= 1.0f - d * (1.0f - ink.color[ch]);
        }
        map.stops.push_back({t, c});
    }
    map.ink_stops.clear();
    map.dither = false;
    map.reverse = false;
    return map;
}

}  // namespace lf::doc
