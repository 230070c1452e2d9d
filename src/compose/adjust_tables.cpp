#include "compose/adjust_tables.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/saturate.h"

namespace lf::compose {

namespace {

// min/max that ignore a NaN operand; clamp that lets a NaN through.
inline float fmin_(float a, float b) noexcept { return (b < a || a != a) ? b : a; }
inline float fmax_(float a, float b) noexcept { return (b > a || a != a) ? b : a; }
inline float clampf(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
inline float finite_or(float v, float fallback) noexcept { return std::isfinite(v) ? v : fallback; }

constexpr float kLast = static_cast<float>(kLutSize - 1);

inline float entry_input(std::size_t i) noexcept { return static_cast<float>(i) / kLast; }

template <class F>
Lut build_lut(F&& f) {
    Lut t(kLutSize);
    for (std::size_t i = 0; i < kLutSize; ++i) t[i] = f(entry_input(i));
    return t;
}

const doc::LevelsChannel kIdentityChannel{};

// Levels stage of the 32-bit float path: no toe, no quantisation, signed power.
float float_levels_stage(const doc::LevelsChannel& c, float x) noexcept {
    const float t = (x - c.in_black) / fmax_(c.in_white - c.in_black, 1e-6f);
    const float e = 1.0f / fmax_(c.gamma, 0.01f);
    const float p = t < 0.0f ? -std::pow(-t, e) : std::pow(t, e);
    return c.out_black + (c.out_white - c.out_black) * p;
}

}  // namespace

float lut_lookup(std::span<const float> table, float v) noexcept {
    const std::size_t n = table.size();
    if (n == 0) return v;
    const float t = clampf(v, 0.0f, 1.0f) * static_cast<float>(n - 1);
    std::size_t i = saturating_cast<std::size_t>(std::floor(t));
    if (i > n - 1) i = n - 1;
    const std::size_t j = std::min(i + 1, n - 1);
    const float f = t - static_cast<float>(i);
    return table[i] * (1.0f - f) + table[j] * f;
}

Lut identity_lut() {
    return build_lut([](float x) { return x; });
}

Lut build_curve_lut(std::span<const doc::CurvePoint> points) {
    std::vector<doc::CurvePoint> sorted(points.begin(), points.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const doc::CurvePoint& a, const doc::CurvePoint& b) { return a.input < b.input; });
    std::vector<double> xs, ys;
    xs.reserve(sorted.size());
    ys.reserve(sorted.size());
    for (const auto& p : sorted) {
        if (!xs.empty() && std::fabs(static_cast<double>(p.input) - xs.back()) < 1e-6) continue;
        xs.push_back(p.input);
        ys.push_back(p.output);
    }
    const std::size_t n = xs.size();
    if (n < 2) return identity_lut();

    // Second derivatives of the natural spline (zero at both ends): forward
    // sweep of the tridiagonal system, then back substitution.
    std::vector<double> m(n, 0.0), u(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (xs[i] - xs[i - 1]) / (xs[i + 1] - xs[i - 1]);
        const double p = sig * m[i - 1] + 2.0;
        m[i] = (sig - 1.0) / p;
        const double d = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) - (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]);
        u[i] = (6.0 * d / (xs[i + 1] - xs[i - 1]) - sig * u[i - 1]) / p;
    }
    m[n - 1] = 0.0;
    for (std::size_t k = n - 1; k-- > 0;) m[k] = m[k] * m[k + 1] + u[k];

    Lut t(kLutSize);
    std::size_t k = 0;
    for (std::size_t i = 0; i < kLutSize; ++i) {
        const double x = static_cast<double>(i) / 4095.0;
        double v;
        if (x <= xs.front()) {
            v = ys.front();
        } else if (x >= xs.back()) {
            v = ys.back();
        } else {
            while (xs[k + 1] < x) ++k;
            const double h = xs[k + 1] - xs[k];
            const double a = (xs[k + 1] - x) / h;
            const double b = (x - xs[k]) / h;
            v = a * ys[k] + b * ys[k + 1] + ((a * a * a - a) * m[k] + (b * b * b - b) * m[k + 1]) * (h * h) / 6.0;
        }
        t[i] = clampf(static_cast<float>(v), 0.0f, 1.0f);
    }
    return t;
}

Lut compose_curve_lut(std::span<const doc::CurvePoint> points, std::span<const float> table) {
    Lut curve = build_curve_lut(points);
    for (float& v : curve) v = lut_lookup(table, v);
    return curve;
}

float levels_gamma(float t, float g) noexcept {
    const float inv = 1.0f / g;
    if (g <= 1.0001f) return std::pow(t, inv);
    const float k = 2.0f * std::pow(std::pow(2.0f, g), -g / (g - 1.0f));
    if (k <= 0.0f || t >= k) return std::pow(t, inv);
    const float s = t / k;
    const float m0 = std::pow(2.0f, g);
    const float kg = std::pow(k, inv);
    const float m1 = std::pow(k, inv - 1.0f) / g;
    const float s2 = s * s, s3 = s2 * s;
    return (s3 - 2.0f * s2 + s) * k * m0 + (3.0f * s2 - 2.0f * s3) * kg + (s3 - s2) * k * m1;
}

float levels_channel_eval(const doc::LevelsChannel& ch, float x, bool quantise, float scale) noexcept {
    const float range = fmax_(ch.in_white - ch.in_black, 1e-6f);
    float t;
    if (quantise && std::isfinite(scale) && scale >= 1.0f) {
        const float xq = std::round(x * scale) / scale;
        t = clampf((xq - ch.in_black) / range, 0.0f, 1.0f);
        t = std::floor(t * scale + 0.5f + 0.001f) / scale;
    } else {
        t = clampf((x - ch.in_black) / range, 0.0f, 1.0f);
    }
    const float g = fmax_(finite_or(ch.gamma, 1.0f), 0.01f);
    const float u = levels_gamma(clampf(t, 0.0f, 1.0f), g);
    return ch.out_black + (ch.out_white - ch.out_black) * u;
}

ChannelLuts channel_luts(const doc::Adjustment& adjustment, std::optional<color::SampleType> depth) {
    if (const auto* lv = std::get_if<doc::Levels>(&adjustment)) {
        if (depth == color::SampleType::F32 && lv->space == doc::ChannelSpace::Rgb) {
            ChannelLuts out;
            Lut* tables[3] = {&out.red, &out.green, &out.blue};
            for (int k = 0; k < 3; ++k)
                *tables[k] = build_lut([&](float x) {
                    return clampf(float_levels_stage(lv->master, float_levels_stage(lv->per_channel[k], x)), 0.0f,
                                  1.0f);
                });
            out.black = identity_lut();
            return out;
        }
        bool quantise = false;
        float scale = 1.0f;
        if (depth == color::SampleType::U8) {
            quantise = true;
            scale = 255.0f;
        } else if (depth == color::SampleType::U16) {
            quantise = true;
            scale = 32768.0f;
        }
        const doc::LevelsChannel& master = lv->space == doc::ChannelSpace::Lab ? kIdentityChannel : lv->master;
        const auto table = [&](const doc::LevelsChannel& ch) {
            return build_lut([&](float x) {
                return levels_channel_eval(master, levels_channel_eval(ch, x, quantise, scale), quantise, scale);
            });
        };
        ChannelLuts out;
        out.red = table(lv->per_channel[0]);
        out.green = table(lv->per_channel[1]);
        out.blue = table(lv->per_channel[2]);
        out.black = table(lv->space == doc::ChannelSpace::Cmyk ? lv->black : kIdentityChannel);
        return out;
    }
    if (const auto* cv = std::get_if<doc::Curves>(&adjustment)) {
        const Lut master = cv->space == doc::ChannelSpace::Lab ? identity_lut() : build_curve_lut(cv->master);
        ChannelLuts out;
        out.red = compose_curve_lut(cv->per_channel[0], master);
        out.green = compose_curve_lut(cv->per_channel[1], master);
        out.blue = compose_curve_lut(cv->per_channel[2], master);
        out.black = cv->space == doc::ChannelSpace::Cmyk ? compose_curve_lut(cv->black, master)
                                                         : compose_curve_lut({}, master);
        return out;
    }
    const Lut id = identity_lut();
    return {id, id, id, id};
}

std::array<Lut, 3> color_balance_luts(const std::array<float, 3>& shadows, const std::array<float, 3>& midtones,
                                      const std::array<float, 3>& highlights, bool preserve_luminosity) {
    std::array<float, 3> s, m, h;
    for (int i = 0; i < 3; ++i) {
        s[i] = clampf(finite_or(shadows[i], 0.0f), -100.0f, 100.0f);
        m[i] = clampf(finite_or(midtones[i], 0.0f), -100.0f, 100.0f);
        h[i] = clampf(finite_or(highlights[i], 0.0f), -100.0f, 100.0f);
    }
    std::array<float, 3> black{0, 0, 0}, white{0, 0, 0}, expo{0, 0, 0};
    if (!preserve_luminosity) {
        for (int i = 0; i < 3; ++i) {
            black[i] = fmax_(-s[i], 0.0f) / 255.0f;
            white[i] = fmax_(h[i], 0.0f) / 255.0f;
            expo[i] = m[i] / 100.0f + (s[i] + h[i]) / 200.0f;
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            const int o1 = (i + 1) % 3, o2 = (i + 2) % 3;
            if (s[i] > 0.0f) {
                black[o1] += s[i] / 255.0f;
                black[o2] += s[i] / 255.0f;
            } else {
                black[i] += -s[i] / 255.0f;
            }
            if (h[i] > 0.0f) {
                white[i] += h[i] / 255.0f;
            } else {
                white[o1] += -h[i] / 255.0f;
                white[o2] += -h[i] / 255.0f;
            }
        }
        const float centre = (std::max({m[0], m[1], m[2]}) + std::min({m[0], m[1], m[2]})) / 2.0f;
        for (int i = 0; i < 3; ++i) expo[i] = (m[i] - centre) / 100.0f;
    }
    std::array<Lut, 3> out;
    for (int i = 0; i < 3; ++i) {
        const float gamma_i = std::round(100.0f * std::pow(2.0f, expo[i])) / 100.0f;
        const float b = fmin_(black[i], 0.99f);
        const float w = fmin_(white[i], 0.99f);
        const float range = fmax_(1.0f - w - b, 0.001f);
        const float g = std::isfinite(gamma_i) ? fmax_(gamma_i, 0.01f) : 1.0f;
        out[static_cast<std::size_t>(i)] = build_lut([&](float x) {
            return clampf(levels_gamma(clampf((x - b) / range, 0.0f, 1.0f), g), 0.0f, 1.0f);
        });
    }
    return out;
}

namespace {

// The forward brightness curve of strength k: linear with slope k up to the
// knee 0.5 / k, then a cubic Hermite from (knee, 0.5) to (1, 1).
float brightness_forward(float x, float k) noexcept {
    const float knee = 0.5f / k;
    if (x <= knee) return k * x;
    const float s = (x - knee) / (1.0f - knee);
    const float m1 = fmax_(1.0f / (12.0f * (k - 1.0f) + 1.0f), 0.1f);
    const float s2 = s * s, s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * 0.5f + (s3 - 2.0f * s2 + s) * (1.0f - knee) * k + (3.0f * s2 - 2.0f * s3) +
           (s3 - s2) * (1.0f - knee) * m1;
}

float brightness_inverse(float x, float k) noexcept {
    if (!(x > 0.0f && x < 1.0f)) return x;
    float lo = 0.0f, hi = 1.0f;
    for (int step = 0; step < 32; ++step) {
        const float mid = (lo + hi) / 2.0f;
        if (brightness_forward(mid, k) < x) lo = mid;
        else hi = mid;
    }
    return (lo + hi) / 2.0f;
}

const float kBaseStrength = std::pow(2.0f, 100.0f / 110.0f);

}  // namespace

float brightness_curve(float x, float brightness) noexcept {
    if (brightness == 0.0f || !std::isfinite(brightness)) return x;
    const float b = clampf(brightness, -150.0f, 150.0f);
    x = clampf(x, 0.0f, 1.0f);
    float y;
    if (b > 0.0f && b <= 100.0f) {
        y = brightness_forward(x, std::pow(2.0f, b / 110.0f));
    } else if (b > 100.0f) {
        y = brightness_forward(brightness_forward(x, kBaseStrength), std::pow(2.0f, (b - 100.0f) / 110.0f));
    } else if (b >= -100.0f) {
        y = brightness_inverse(x, std::pow(2.0f, -b / 110.0f));
    } else {
        y = brightness_inverse(x, std::pow(2.0f, (-100.0f - b) / 110.0f));
        if (y > 0.0f && y < 1.0f) y = brightness_inverse(y, kBaseStrength);
        else y = clampf(y, 0.0f, 1.0f);
    }
    return clampf(y, 0.0f, 1.0f);
}

namespace {

// The symmetric contrast S-curve on the lower half: h in 0..1 for y in 0..0.5.
inline float contrast_half(float h, float e, float e2) noexcept {
    const float h2 = h * h, h3 = h2 * h;
    return (h3 - h2) * e + (3.0f * h2 - 2.0f * h3) * 0.5f + (h3 - 2.0f * h2 + h) * e2;
}

}  // namespace

Lut brightness_contrast_lut(float brightness, float contrast, bool legacy) {
    if (legacy) {
        const float c = clampf(finite_or(contrast, 0.0f), -100.0f, 99.0f);
        const float d = finite_or(brightness, 0.0f) / 255.0f;
        return build_lut([&](float x) {
            if (c >= 0.0f) return clampf((x + d - 0.5f) * (1.0f / (1.0f - c / 100.0f)) + 0.5f, 0.0f, 1.0f);
            return clampf((x - 0.5f) * (1.0f + c / 100.0f) + 0.5f + d, 0.0f, 1.0f);
        });
    }
    const bool flat = contrast == 0.0f || !std::isfinite(contrast);
    const float c = flat ? 0.0f : clampf(contrast, -50.0f, 100.0f);
    const float delta = c * 0.0076f;
    const float e = (1.0f + delta) / 2.0f;
    const float e2 = (1.0f - delta) / 2.0f;
    return build_lut([&](float x) {
        const float y = clampf(brightness_curve(x, brightness), 0.0f, 1.0f);
        if (flat) return y;
        float v;
        if (y <= 0.5f) v = contrast_half(2.0f * y, e, e2);
        else v = 1.0f - contrast_half(2.0f * (1.0f - y), e, e2);
        return clampf(v, 0.0f, 1.0f);
    });
}

float piecewise_linear_eval(const std::array<float, 31>& values, float x) noexcept {
    std::size_t a = 0;
    for (std::size_t i = 1; i <= 29; ++i)
        if (kToneKnots[i] <= x) a = i;
    const float t = clampf((x - kToneKnots[a]) / fmax_(kToneKnots[a + 1] - kToneKnots[a], 1e-6f), 0.0f, 1.0f);
    return values[a] + t * (values[a + 1] - values[a]);
}

}  // namespace lf::compose
