#include "ops/calc_blend.h"

#include <algorithm>
#include <cmath>

namespace lf::ops {

float calc_blend_sample(const CalcBlending& blending, float a, float b) {
    using color::BlendMode;
    float r = 0;
    if (blending.kind == CalcKind::Add) {
        r = (a + b) / blending.scale + blending.offset;
    } else if (blending.kind == CalcKind::Subtract) {
        r = (a - b) / blending.scale + blending.offset;
    } else {
        switch (blending.mode) {
            case BlendMode::Darken: r = std::isnan(b) ? a : std::min(a, b); break;
            case BlendMode::Multiply: r = a * b; break;
            case BlendMode::ColorBurn: r = a >= 1 ? 1 : (b <= 0 ? 0 : 1 - std::min((1 - a) / b, 1.0f)); break;
            case BlendMode::LinearBurn: r = std::max(a + b - 1, 0.0f); break;
            case BlendMode::Lighten: r = std::isnan(b) ? a : std::max(a, b); break;
            case BlendMode::Screen: r = a + b - a * b; break;
            case BlendMode::ColorDodge: r = a <= 0 ? 0 : (b >= 1 ? 1 : std::min(a / (1 - b), 1.0f)); break;
            case BlendMode::LinearDodge: r = std::min(a + b, 1.0f); break;
            case BlendMode::Overlay: r = a <= 0.5f ? 2 * a * b : b + (2 * a - 1) - (2 * a - 1) * b; break;
            case BlendMode::SoftLight:
                r = b <= 0.5f ? (1 - 2 * b) * a * a + 2 * a * b
                              : (2 * b - 1) * std::sqrt(std::max(a, 0.0f)) + 2 * a * (1 - b);
                break;
            case BlendMode::HardLight: r = b <= 0.5f ? 2 * a * b : a + (2 * b - 1) - (2 * b - 1) * a; break;
            case BlendMode::VividLight:
                if (b <= 0) r = 0;
                else if (b >= 1) r = 1;
                else if (b <= 0.5f) r = a >= 1 ? 1 : 1 - std::min((1 - a) / (2 * b), 1.0f);
                else if (a <= 0) r = 0;
                else {
                    const float c = 2 * (b - 0.5f);
                    r = c >= 1 ? 1 : std::min(a / (1 - c), 1.0f);
                }
                break;
            case BlendMode::LinearLight: r = std::clamp(a + 2 * b - 1, 0.0f, 1.0f); break;
            case BlendMode::PinLight:
                if (std::isnan(b)) r = a;
                else r = b <= 0.5f ? std::min(a, 2 * b) : std::max(a, 2 * b - 1);
                break;
            case BlendMode::HardMix: {
                float v;
                if (b <= 0.5f) v = a >= 0.9999f ? 1 : (b <= 0 ? 0 : 1 - std::min((1 - a) / (2 * b), 1.0f));
                else v = a <= 0.0001f ? 0 : (b >= 1 ? 1 : std::min(a / (2 * (1 - b)), 1.0f));
                r = v >= 0.499999f ? 1 : 0;
                break;
            }
            case BlendMode::Difference: r = std::abs(a - b); break;
            case BlendMode::Exclusion: r = a + b - 2 * a * b; break;
            case BlendMode::Subtract: r = std::max(a - b, 0.0f); break;
            case BlendMode::Divide: r = b <= 0 ? (a <= 0 ? 0 : 1) : std::min(a / b, 1.0f); break;
            default: r = b; break;  // Normal
        }
    }
    return std::clamp(r, 0.0f, 1.0f);
}

}  // namespace lf::ops
