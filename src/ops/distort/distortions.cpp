#include "ops/distort/distortions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/panic.h"
#include "core/parallel.h"
#include "ops/tile_walk.h"

namespace lf::ops {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float held(float x, float lo, float hi, float nan_value) { return x == x ? std::clamp(x, lo, hi) : nan_value; }

struct Geometry {
    float x0, y0, w, h, cx, cy;
};

Geometry geometry(const FilterEnv& env) {
    const geom::Rect& a = env.area;
    const float w = a.x1 > a.x0 ? static_cast<float>(std::int64_t{a.x1} - a.x0) : 0.0f;
    const float h = a.y1 > a.y0 ? static_cast<float>(std::int64_t{a.y1} - a.y0) : 0.0f;
    return {static_cast<float>(a.x0), static_cast<float>(a.y0), w, h, static_cast<float>(a.x0) + w / 2.0f,
            static_cast<float>(a.y0) + h / 2.0f};
}

// Samples every target pixel at position(px, py) (pixel centres).
template <class Position>
std::vector<float> remap(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, EdgeMode mode,
                         Position position) {
    // An empty filter area leaves nothing to distort (and no frame to clamp into).
    if (env.area.is_empty()) return crop_float_image(image, target);
    const std::size_t c = image.channels;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    std::vector<float> out(tw * static_cast<std::size_t>(target.height()) * c, 0.0f);
    if (out.empty()) return out;
    if (c == 0) panic("chunk size must be non-zero");
    core::parallel_chunks(static_cast<std::size_t>(target.height()), 16, [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r) {
            const float py = static_cast<float>(std::int64_t{target.y0} + static_cast<std::int64_t>(r)) + 0.5f;
            for (std::size_t i = 0; i < tw; ++i) {
                const float px = static_cast<float>(std::int64_t{target.x0} + static_cast<std::int64_t>(i)) + 0.5f;
                const auto [sx, sy] = position(px, py);
                image.sample_bilinear(sx, sy, mode, env.area, env.alpha, {out.data() + (r * tw + i) * c, c});
            }
        }
    });
    return out;
}

}  // namespace

std::vector<float> twirl_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float angle) {
    const Geometry g = geometry(env);
    const float a = held(angle, -999.0f, 999.0f, 0.0f) * 0.017453292f;
    const float rho = std::min(g.w, g.h) / 2.0f;
    return remap(image, target, env, EdgeMode::Clamp, [&](float px, float py) {
        const float dx = px - g.cx, dy = py - g.cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (!(rho > 0.0f && d < rho)) return std::pair{px, py};
        const float t = (1.0f - d / rho) * a;
        return std::pair{g.cx + dx * std::cos(t) - dy * std::sin(t), g.cy + dx * std::sin(t) + dy * std::cos(t)};
    });
}

std::vector<float> pinch_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float amount) {
    const Geometry g = geometry(env);
    const float p = held(amount / 100.0f, -1.0f, 1.0f, 0.0f);
    const float e = 1.0f - 0.5f * p;
    const float rho = std::min(g.w, g.h) / 2.0f;
    return remap(image, target, env, EdgeMode::Clamp, [&](float px, float py) {
        const float dx = px - g.cx, dy = py - g.cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d == 0.0f || !(d < rho)) return std::pair{px, py};
        const float dd = std::pow(d / rho, e) * rho;
        return std::pair{g.cx + dx * dd / d, g.cy + dy * dd / d};
    });
}

std::vector<float> spherize_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env,
                                   float amount, std::uint8_t mode) {
    const Geometry g = geometry(env);
    const float s = held(amount / 100.0f, -1.0f, 1.0f, 0.0f);
    const float mag = std::fabs(s);
    auto m = [&](float t) {
        const float f = s >= 0.0f ? std::asin(t) * 2.0f / std::numbers::pi_v<float>
                                  : std::sin(t * std::numbers::pi_v<float> / 2.0f);
        return (f - t) * mag + t;
    };
    return remap(image, target, env, EdgeMode::Clamp, [&](float px, float py) {
        const float dx = px - g.cx, dy = py - g.cy;
        if (mode == 1) {
            const float rx = g.w / 2.0f;
            if (std::fabs(dx) < rx) return std::pair{g.cx + std::copysign(m(std::fabs(dx) / rx) * rx, dx), py};
        } else if (mode == 2) {
            const float ry = g.h / 2.0f;
            if (std::fabs(dy) < ry) return std::pair{px, g.cy + std::copysign(m(std::fabs(dy) / ry) * ry, dy)};
        } else {
            const float rho = std::min(g.w, g.h) / 2.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d != 0.0f && d < rho) {
                const float k = m(d / rho) * rho / d;
                return std::pair{g.cx + dx * k, g.cy + dy * k};
            }
        }
        return std::pair{px, py};
    });
}

std::vector<float> wave_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env,
                               const WaveParams& p) {
    const Geometry g = geometry(env);
    struct Generator {
        float wavelength, amplitude, phase_x, phase_y;
    };
    const std::uint32_t count = p.generators == 0 ? 1 : std::min<std::uint32_t>(p.generators, 64);
    const float wl_min = held(p.wavelength_min, 1.0f, 998.0f, 10.0f);
    const float wl_max = held(p.wavelength_max, 2.0f, 999.0f, 120.0f);
    const float am_min = held(p.amplitude_min, 1.0f, 998.0f, 5.0f);
    const float am_max = held(p.amplitude_max, 1.0f, 999.0f, 35.0f);
    std::vector<Generator> gens;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t v = (p.seed * 0x9e3779b9u) ^ (k * 0x8da6b343u);
        gens.push_back({std::max(noise_hash(v ^ 0x55acdd98u) * std::max(wl_max - wl_min, 0.0f) + wl_min, 1.0f),
                        noise_hash(v ^ 0x3d96955bu) * std::max(am_max - am_min, 0.0f) + am_min,
                        noise_hash(v ^ 0x05f84d1au) * kTwoPi, noise_hash(v ^ 0xede204ddu) * kTwoPi});
    }
    const EdgeMode mode = p.undefined_areas == 1 ? EdgeMode::Clamp : p.undefined_areas == 2 ? EdgeMode::Zero : EdgeMode::Wrap;
    auto frac = [](float a) {
        float f = std::fmod(a, kTwoPi);
        if (f < 0.0f) f += kTwoPi;
        return f / kTwoPi;
    };
    return remap(image, target, env, mode, [&](float px, float py) {
        const float Y = (py - g.y0) * kTwoPi;
        const float X = (px - g.x0) * kTwoPi;
        float sx = 0.0f, sy = 0.0f;
        for (const Generator& gen : gens) {
            const float a = Y / gen.wavelength + gen.phase_x;
            const float b = X / gen.wavelength + gen.phase_y;
            switch (p.wave_type) {
                case 1:
                    sx += (1.0f - std::fabs(frac(a) - 0.5f) * 4.0f) * gen.amplitude;
                    sy += (1.0f - std::fabs(frac(b) - 0.5f) * 4.0f) * gen.amplitude;
                    break;
                case 2:
                    sx += frac(a) < 0.5f ? gen.amplitude : -gen.amplitude;
                    sy += frac(b) < 0.5f ? gen.amplitude : -gen.amplitude;
                    break;
                default:
                    sx += std::sin(a) * gen.amplitude;
                    sy += std::sin(b) * gen.amplitude;
            }
        }
        return std::pair{px + sx / float(count), py + sy / float(count)};
    });
}

std::vector<float> ripple_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float amount,
                                 std::uint8_t size) {
    const Geometry g = geometry(env);
    const float lambda = size == 0 ? 8.0f : size == 2 ? 32.0f : 16.0f;
    const float a = held(amount, -999.0f, 999.0f, 0.0f) / 100.0f * lambda * 0.125f;
    return remap(image, target, env, EdgeMode::Clamp, [&](float px, float py) {
        return std::pair{px + std::sin((py - g.y0) * kTwoPi / lambda) * a, py + std::sin((px - g.x0) * kTwoPi / lambda) * a};
    });
}

std::vector<float> polar_coordinates_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env,
                                            std::uint8_t mode) {
    const Geometry g = geometry(env);
    const float rmax = std::min(g.w, g.h) / 2.0f;
    return remap(image, target, env, EdgeMode::Zero, [&](float px, float py) {
        if (mode == 1) {
            const float theta = (px - g.x0) / g.w * kTwoPi;
            const float r = (py - g.y0) / g.h * rmax;
            return std::pair{g.cx + r * std::sin(theta), g.cy - r * std::cos(theta)};
        }
        const float dx = px - g.cx, dy = py - g.cy;
        float theta = std::atan2(dx, -dy);
        if (theta < 0.0f) theta += kTwoPi;
        const float r = std::sqrt(dx * dx + dy * dy);
        return std::pair{g.x0 + theta / kTwoPi * g.w, g.y0 + r / rmax * g.h};
    });
}

}  // namespace lf::ops
