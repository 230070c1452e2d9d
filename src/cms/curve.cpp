#include "cms/curve.h"

#include <cmath>
#include <cstdlib>

#include "core/saturate.h"

namespace lf::cms {

namespace {

// t^g for t > 0, else 0.
double pos_pow(double t, double g) { return t > 0.0 ? std::pow(t, g) : 0.0; }

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Largest r with every s[0..r] within 1e-7 of s[0], as a position.
float leading_flat(std::span<const float> s) {
    const std::size_t n = s.size();
    const float first = s[0];
    std::size_t r = 0;
    while (r + 1 < n && std::fabs(s[r + 1] - first) <= 1e-7f) ++r;
    return static_cast<float>(r) / static_cast<float>(n - 1);
}

// Smallest r with every s[r..n-1] within 1e-7 of s[n-1], as a position.
float trailing_flat(std::span<const float> s) {
    const std::size_t n = s.size();
    const float last = s[n - 1];
    std::size_t r = n - 1;
    while (r > 0 && std::fabs(s[r - 1] - last) <= 1e-7f) --r;
    return static_cast<float>(r) / static_cast<float>(n - 1);
}

}  // namespace

double Curve::eval_parametric(std::uint16_t type, const std::array<double, 7>& p, double x) {
    const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
    switch (type) {
        case 0:
            return x >= 0.0 ? std::pow(x, g) : -std::pow(-x, g);
        case 1:
            if (a != 0.0 && x >= -b / a) return pos_pow(a * x + b, g);
            return 0.0;
        case 2:
            if (a != 0.0 && x >= -b / a) return pos_pow(a * x + b, g) + c;
            return c;
        case 3:
            if (x < 0.0 && b == 0.0 && d == 0.0) return -eval_parametric(3, p, -x);
            if (x >= d) return pos_pow(a * x + b, g);
            return c * x;
        default:
            if (x >= d) return pos_pow(a * x + b, g) + e;
            return c * x + f;
    }
}

Curve::ParametricInverse Curve::ParametricInverse::prepare(std::uint16_t type, const std::array<double, 7>& p) {
    ParametricInverse inv;
    inv.type = type;
    inv.p = p;
    const double g = p[0], a = p[1], b = p[2], d = p[4], e = p[5];
    inv.available = !(std::fabs(g) < 1e-12) && !(type >= 1 && a == 0.0);
    if (!inv.available) return inv;
    inv.ig = 1.0 / g;
    if (type == 3) inv.yd = pos_pow(a * d + b, g);
    if (type >= 4) inv.yd = pos_pow(a * d + b, g) + e;
    return inv;
}

std::optional<double> Curve::ParametricInverse::operator()(double y) const {
    if (!available) return std::nullopt;
    const double a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
    switch (type) {
        case 0:
            return y >= 0.0 ? std::pow(y, ig) : -std::pow(-y, ig);
        case 1:
            if (y > 0.0) return (std::pow(y, ig) - b) / a;
            return -b / a;
        case 2:
            if (y <= c) return -b / a;
            return (std::pow(y - c, ig) - b) / a;
        case 3:
            if (y < 0.0 && b == 0.0 && d == 0.0) return -*(*this)(-y);
            if (y >= yd) return (pos_pow(y, ig) - b) / a;
            if (c == 0.0) return 0.0;
            return y / c;
        default:
            if (y >= yd) return (pos_pow(y - e, ig) - b) / a;
            if (c == 0.0) return 0.0;
            return (y - f) / c;
    }
}

std::optional<double> Curve::invert_parametric(std::uint16_t type, const std::array<double, 7>& p, double y) {
    return ParametricInverse::prepare(type, p)(y);
}

float Curve::eval_sampled(std::span<const float> s, float x) {
    const std::size_t n = s.size();
    if (n == 0) return x;
    if (n == 1) return s[0];
    const float cx = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);  // NaN stays NaN
    const float p = cx * static_cast<float>(n - 1);
    std::size_t i = saturating_cast<std::size_t>(p);
    if (i > n - 2) i = n - 2;
    return (s[i + 1] - s[i]) * (p - static_cast<float>(i)) + s[i];
}

float Curve::invert_sampled(std::span<const float> s, float y) {
    const std::size_t n = s.size();
    if (n < 2) return y;
    const float first = s[0];
    const float last = s[n - 1];
    const bool rising = last >= first;  // NaN counts as falling
    if (rising) {
        if (y <= first) return leading_flat(s);
        if (y >= last) return trailing_flat(s);
    } else {
        if (y <= last) return trailing_flat(s);
        if (y >= first) return leading_flat(s);
    }
    std::size_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        const bool move_lo = rising ? (s[mid] < y) : (s[mid] >= y);
        if (move_lo) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const float d = s[hi] - s[lo];
    const float span = static_cast<float>(n - 1);
    if (std::fabs(d) > 1e-12f) return ((y - s[lo]) / d + static_cast<float>(lo)) / span;
    return (static_cast<float>(lo) + 0.5f) / span;
}

double Curve::eval(double x) const {
    return std::visit(Overloaded{
                          [&](const Identity&) { return x; },
                          [&](const Gamma& c) { return x >= 0.0 ? std::pow(x, c.g) : -std::pow(-x, c.g); },
                          [&](const Parametric& c) { return eval_parametric(c.type, c.params, x); },
                          [&](const Sampled& c) {
                              return static_cast<double>(eval_sampled(c.samples, static_cast<float>(x)));
                          },
                      },
                      kind);
}

double Curve::eval_inverse(double y) const {
    return std::visit(
        Overloaded{
            [&](const Identity&) { return y; },
            [&](const Gamma& c) {
                if (std::fabs(c.g) < 1e-12) return y;
                return y >= 0.0 ? std::pow(y, 1.0 / c.g) : -std::pow(-y, 1.0 / c.g);
            },
            [&](const Parametric& c) {
                if (auto v = invert_parametric(c.type, c.params, y)) return *v;
                const double y0 = eval_parametric(c.type, c.params, 0.0);
                const double y1 = eval_parametric(c.type, c.params, 1.0);
                const bool falling = y0 > y1 || std::isnan(y0) || std::isnan(y1);
                double lo = 0.0, hi = 1.0;
                for (int i = 0; i < 60; ++i) {
                    const double mid = (lo + hi) * 0.5;
                    const double v = eval_parametric(c.type, c.params, mid);
                    if ((v < y) != falling) {
                        lo = mid;
                    } else {
                        hi = mid;
                    }
                }
                return (lo + hi) * 0.5;
            },
            [&](const Sampled& c) {
                return static_cast<double>(invert_sampled(c.samples, static_cast<float>(y)));
            },
        },
        kind);
}

float Curve::eval_f32(float x) const {
    if (std::holds_alternative<Identity>(kind)) return x;
    if (const auto* s = std::get_if<Sampled>(&kind)) return eval_sampled(s->samples, x);
    return static_cast<float>(eval(static_cast<double>(x)));
}

float Curve::eval_inverse_f32(float y) const {
    if (std::holds_alternative<Identity>(kind)) return y;
    if (const auto* s = std::get_if<Sampled>(&kind)) return invert_sampled(s->samples, y);
    return static_cast<float>(eval_inverse(static_cast<double>(y)));
}

std::vector<float> Curve::to_table(std::size_t n) const {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
        out[i] = static_cast<float>(eval(x));
    }
    return out;
}

bool Curve::is_identity() const {
    return std::visit(Overloaded{
                          [](const Identity&) { return true; },
                          [](const Gamma& c) { return std::fabs(c.g - 1.0) < 1e-9; },
                          [](const Parametric& c) { return c.type == 0 && std::fabs(c.params[0] - 1.0) < 1e-9; },
                          [](const Sampled& c) {
                              const std::size_t n = c.samples.size();
                              if (n < 2) return true;
                              for (std::size_t i = 0; i < n; ++i) {
                                  const double want = static_cast<double>(i) / static_cast<double>(n - 1);
                                  if (!(std::fabs(static_cast<double>(c.samples[i]) - want) < 1.0 / 65535.0)) {
                                      return false;
                                  }
                              }
                              return true;
                          },
                      },
                      kind);
}

}  // namespace lf::cms
