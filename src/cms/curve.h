#pragma once
// One-dimensional tone curves of the colour engine.
//
// A `Curve` is one of four kinds (in this order): the identity, a pure power
// (odd-extended to negative input), an ICC parametric function (types 0..4;
// a larger type is evaluated as type 4) or a table of samples spread evenly
// over 0..1. Analytic kinds compute in double precision, sampled curves in
// single precision. Curves are immutable values shared read-only by the
// threads that apply transforms; evaluation never allocates and never fails
// (NaN and infinities pass through where the arithmetic gives them).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace lf::cms {

struct Curve {
    struct Identity {
        bool operator==(const Identity&) const = default;
    };
    struct Gamma {
        double g = 1.0;
        bool operator==(const Gamma&) const = default;
    };
    // Parameters in the order g, a, b, c, d, e, f; unused ones are ignored.
    struct Parametric {
        std::uint16_t type = 0;
        std::array<double, 7> params{};
        bool operator==(const Parametric&) const = default;
    };
    // Sample i stands for input i/(n-1).
    struct Sampled {
        std::vector<float> samples;
        bool operator==(const Sampled&) const = default;
    };
    using Kind = std::variant<Identity, Gamma, Parametric, Sampled>;

    Kind kind = Identity{};

    static Curve identity() { return Curve{Identity{}}; }
    static Curve gamma(double g) { return Curve{Gamma{g}}; }
    static Curve parametric(std::uint16_t type, const std::array<double, 7>& params) {
        return Curve{Parametric{type, params}};
    }
    static Curve sampled(std::vector<float> samples) { return Curve{Sampled{std::move(samples)}}; }

    // Forward evaluation.
    double eval(double x) const;
    // Inverse evaluation: analytic where it exists, else bisection (parametric)
    // or table inversion (sampled).
    double eval_inverse(double y) const;
    // Single-precision forms used inside pipelines: a sampled curve is
    // interpolated in f32 directly, every other kind widens to f64.
    float eval_f32(float x) const;
    float eval_inverse_f32(float y) const;

    // The parametric formula alone.
    static double eval_parametric(std::uint16_t type, const std::array<double, 7>& p, double x);
    // The analytic inverse of a parametric function, or nothing where none exists
    // (|g| < 1e-12, or a = 0 for types 1..4).
    static std::optional<double> invert_parametric(std::uint16_t type, const std::array<double, 7>& p, double y);
    // The inverse of one parametric function with its constant parts (1/g and
    // the value at the break point) worked out once, for callers that invert
    // the same curve many times. Gives exactly what invert_parametric gives.
    struct ParametricInverse {
        std::uint16_t type = 0;
        std::array<double, 7> p{};
        bool available = false;
        double ig = 0.0;  // 1/g
        double yd = 0.0;  // the curve's value at the break point (types 3 and 4)

        static ParametricInverse prepare(std::uint16_t type, const std::array<double, 7>& p);
        std::optional<double> operator()(double y) const;
    };
    // Position 0..1 at which a monotone sample table reaches y (not clamped).
    static float invert_sampled(std::span<const float> samples, float y);
    // Linear interpolation of a sample table at x (clamped to 0..1), f32.
    static float eval_sampled(std::span<const float> samples, float x);

    // n samples: sample i = eval(i/(n-1)). Callers pass n >= 2.
    std::vector<float> to_table(std::size_t n) const;

    // True when the curve maps every input to itself as far as transform
    // simplification is concerned (identity, gamma or type-0 parametric within
    // 1e-9 of 1, a sampled table within 1/65535 of the diagonal or with fewer
    // than two samples).
    bool is_identity() const;

    bool operator==(const Curve&) const = default;
};

}  // namespace lf::cms
