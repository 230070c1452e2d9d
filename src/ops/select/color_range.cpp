#include "ops/select/color_range.h"

#include <algorithm>
#include <cmath>

namespace lf::ops::select {

std::vector<float> color_range_mask(std::span<const std::array<float, 4>> pixels, std::size_t width,
                                    std::span<const ColorSample> samples, float fuzziness, bool localized, float range) {
    std::vector<float> out(pixels.size(), 0.0f);
    if (samples.empty()) return out;
    const float d_scale = (std::isnan(fuzziness) ? 0.0f : std::max(fuzziness, 0.0f)) + 1.0f;
    const float r_scale = std::isnan(range) ? 1.0f : std::max(range, 1.0f);
    const std::size_t w = std::max<std::size_t>(width, 1);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const auto& p = pixels[i];
        if (!(p[3] > 0.0f)) continue;
        float best = 0.0f;
        for (const ColorSample& s : samples) {
            const float d = std::max({std::abs(p[0] - s.r), std::abs(p[1] - s.g), std::abs(p[2] - s.b)}) * 255.0f;
            float sim = std::clamp(1.0f - d / d_scale, 0.0f, 1.0f);
            if (localized && s.position) {
                const float dx = static_cast<float>(i % w) - (*s.position)[0];
                const float dy = static_cast<float>(i / w) - (*s.position)[1];
                sim *= std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / r_scale, 0.0f, 1.0f);
            }
            best = std::max(best, sim);
        }
        out[i] = best;
    }
    return out;
}

std::vector<float> hue_range_mask(std::span<const std::array<float, 4>> pixels, float target_hue) {
    std::vector<float> out(pixels.size(), 0.0f);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const auto& p = pixels[i];
        if (!(p[3] > 0.0f)) continue;
        const float r = std::clamp(p[0], 0.0f, 1.0f), g = std::clamp(p[1], 0.0f, 1.0f), b = std::clamp(p[2], 0.0f, 1.0f);
        const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), c = mx - mn;
        if (!(c > 0.0f)) continue;
        float h = 0;
        if (mx == r) {
            h = std::fmod((g - b) / c, 6.0f);
            if (h < 0) h += 6.0f;
        } else if (mx == g) {
            h = (b - r) / c + 2.0f;
        } else {
            h = (r - g) / c + 4.0f;
        }
        float m = std::fmod(60.0f * h - target_hue, 360.0f);
        if (m < 0) m += 360.0f;
        const float d = std::min(m, 360.0f - m);
        out[i] = std::clamp(std::clamp(1.0f - d / 60.0f, 0.0f, 1.0f) * c, 0.0f, 1.0f);
    }
    return out;
}

}  // namespace lf::ops::select
