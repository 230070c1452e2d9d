#include "compose/fx_kernel.h"

#include <algorithm>
#include <cmath>

#include "core/saturate.h"

namespace lf::compose::effects {

namespace {

inline float clampf(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

const Lut* curve_of(const doc::Contour& contour, Lut& storage) {
    if (const auto* c = std::get_if<doc::CustomContour>(&contour)) {
        storage = build_curve_lut(c->points);
        return &storage;
    }
    return nullptr;
}

}  // namespace

Kernel blur_kernel(float size) {
    // max(size, 1) with a NaN size counting as 1.
    const double x = (size > 1.0f ? static_cast<double>(size) : 1.0) * 0.5;
    double rf = std::ceil(x - 0.5);
    if (!(rf > 0.0)) rf = 0.0;
    const std::size_t r = std::min(saturating_cast<std::size_t>(rf), kMaxKernelRadius / 2);
    if (r == 0) return {};
    const std::size_t nb = 2 * r + 1;
    std::vector<double> box(nb);
    double sum = 0.0;
    for (std::size_t k = 0; k < nb; ++k) {
        const double i = static_cast<double>(k) - static_cast<double>(r);
        box[k] = std::max(0.0, std::min(i + 0.5, x) - std::max(i - 0.5, -x));
        sum += box[k];
    }
    for (double& b : box) b /= sum;
    Kernel out;
    out.radius = 2 * r;
    out.weights.assign(4 * r + 1, 0.0f);
    std::vector<double> acc(4 * r + 1, 0.0);
    for (std::size_t a = 0; a < nb; ++a)
        for (std::size_t b = 0; b < nb; ++b) acc[a + b] += box[a] * box[b];
    for (std::size_t k = 0; k < acc.size(); ++k) out.weights[k] = static_cast<float>(acc[k]);
    return out;
}

std::vector<float> transpose_blocks(std::span<const float> values, std::size_t w, std::size_t h) {
    std::vector<float> out(w * h);
    constexpr std::size_t B = 32;
    for (std::size_t by = 0; by < h; by += B)
        for (std::size_t bx = 0; bx < w; bx += B) {
            const std::size_t ey = std::min(by + B, h), ex = std::min(bx + B, w);
            for (std::size_t y = by; y < ey; ++y)
                for (std::size_t x = bx; x < ex; ++x) out[y + h * x] = values[x + w * y];
        }
    return out;
}

Map apply_contour_curve(const Map& map, const doc::Contour& contour) {
    Lut storage;
    const Lut* t = curve_of(contour, storage);
    Map out = map;
    if (t)
        for (float& v : out.values) v = lut_lookup(*t, v);
    return out;
}

std::optional<Lut> contour_lut(const doc::Contour& contour, float range) {
    Lut storage;
    const Lut* t = curve_of(contour, storage);
    const float g = range > 0.01f ? range : 0.01f;
    if (!std::isfinite(range) || g >= 0.999f) {
        if (t) return storage;
        return std::nullopt;
    }
    Lut out(kLutSize);
    for (std::size_t i = 0; i < kLutSize; ++i) {
        const float u = clampf(std::min((static_cast<float>(i) / 4095.0f) / g, 1.0f), 0.0f, 1.0f);
        out[i] = t ? lut_lookup(*t, u) : u;
    }
    return out;
}

Lut bevel_contour_lut(const doc::BevelContour& contour) {
    Lut storage;
    const Lut* t = curve_of(contour.contour, storage);
    const float e = std::isfinite(contour.range) ? clampf(contour.range, 0.01f, 1.0f) : 1.0f;
    const float f = 1.0f - e;
    Lut out(kLutSize);
    for (std::size_t i = 0; i < kLutSize; ++i) {
        const float u = clampf((static_cast<float>(i) / 4095.0f - f) / e, 0.0f, 1.0f);
        out[i] = t ? lut_lookup(*t, u) : u;
    }
    return out;
}

}  // namespace lf::compose::effects
