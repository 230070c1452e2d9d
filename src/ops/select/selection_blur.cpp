#include "ops/select/selection_blur.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lf::ops::select {
namespace {

BlurTaps taps_of(const std::vector<double>& h) {
    const std::size_t m = h.size() - 1;
    BlurTaps t;
    t.weights.resize(2 * m + 1);
    for (std::size_t i = 0; i <= 2 * m; ++i) {
        const std::size_t k = i >= m ? i - m : m - i;
        t.weights[i] = static_cast<float>(h[k]);
    }
    return t;
}

}  // namespace

double cosine_series_at(const BlurCosineSeries& s, double k) {
    double f = s.a[0];
    for (int j = 1; j < 6; ++j)
        f += s.a[static_cast<std::size_t>(j)] * std::cos(j * std::numbers::pi * k / static_cast<double>(s.m + 1));
    return f;
}

SelectionBlurKernel selection_blur_kernel(double sigma, std::uint64_t radius, std::uint64_t extent) {
    const double two_s2 = 2.0 * sigma * sigma;
    double y = 1.0;
    if (radius > 0)
        for (std::uint64_t k = 1; k <= radius; ++k) y += 2.0 * std::exp(-static_cast<double>(k * k) / two_s2);
    const std::uint64_t m = std::min(radius, std::max<std::uint64_t>(extent, 1) - 1);
    if (m == 0) return BlurTaps{{static_cast<float>(1.0 / y)}};
    std::vector<double> h(m + 1);
    for (std::uint64_t k = 0; k <= m; ++k) h[k] = std::exp(-static_cast<double>(k) * static_cast<double>(k) / two_s2) / y;
    if (m <= 12) return taps_of(h);
    // Least-squares fit over k = 0..m, offsets k > 0 counted twice.
    const double md = static_cast<double>(m);
    double A[6][6] = {}, b[6] = {};
    for (std::uint64_t k = 0; k <= m; ++k) {
        const double wk = k == 0 ? 1.0 : 2.0;
        double phi[6];
        for (int j = 0; j < 6; ++j) phi[j] = j == 0 ? 1.0 : std::cos(j * std::numbers::pi * static_cast<double>(k) / (md + 1));
        for (int i = 0; i < 6; ++i) {
            b[i] += wk * h[k] * phi[i];
            for (int j = 0; j < 6; ++j) A[i][j] += wk * phi[i] * phi[j];
        }
    }
    for (int c = 0; c < 6; ++c) {
        int piv = c;
        for (int r = c; r < 6; ++r)
            if (std::abs(A[r][c]) >= std::abs(A[piv][c])) piv = r;  // the later row wins a tie
        if (std::abs(A[piv][c]) < 1e-12) return taps_of(h);
        std::swap(A[c], A[piv]);
        std::swap(b[c], b[piv]);
        for (int r = c + 1; r < 6; ++r) {
            const double f = A[r][c] / A[c][c];
            for (int j = c; j < 6; ++j) A[r][j] -= f * A[c][j];
            b[r] -= f * b[c];
        }
    }
    BlurCosineSeries s;
    s.m = m;
    for (int i = 5; i >= 0; --i) {
        double v = b[i];
        for (int j = i + 1; j < 6; ++j) v -= A[i][j] * s.a[static_cast<std::size_t>(j)];
        s.a[static_cast<std::size_t>(i)] = v / A[i][i];
        if (!std::isfinite(s.a[static_cast<std::size_t>(i)])) return taps_of(h);
    }
    double err = std::abs(cosine_series_at(s, 0) - h[0]);
    for (std::uint64_t k = 1; k <= m; ++k) err += 2.0 * std::abs(cosine_series_at(s, static_cast<double>(k)) - h[k]);
    err *= 0.5;
    if (!(err <= 0.3 / 255.0)) return taps_of(h);
    s.gain[0] = 2.0 * md + 1.0;
    for (std::size_t j = 1; j < 6; ++j) {
        const double w = static_cast<double>(j) * std::numbers::pi / (md + 1);
        s.cos_w[j] = std::cos(w);
        s.sin_w[j] = std::sin(w);
        s.cos_mw[j] = std::cos(md * w);
        s.sin_mw[j] = std::sin(md * w);
        double g = 1.0;
        for (std::uint64_t k = 1; k <= m; ++k) g += 2.0 * std::cos(static_cast<double>(k) * w);
        s.gain[j] = g;
    }
    return s;
}

namespace {

void taps_line(const BlurTaps& t, std::span<const float> x, std::span<float> y) {
    const std::size_t n = x.size();
    const std::int64_t m = static_cast<std::int64_t>(t.weights.size() / 2);
    std::fill(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    for (std::size_t ti = 0; ti < t.weights.size(); ++ti) {
        const std::int64_t off = static_cast<std::int64_t>(ti) - m;
        const float w = t.weights[ti];
        const std::int64_t p0 = std::max<std::int64_t>(0, -off);
        const std::int64_t p1 = std::min<std::int64_t>(static_cast<std::int64_t>(n), static_cast<std::int64_t>(n) - off);
        for (std::int64_t p = p0; p < p1; ++p)
            y[static_cast<std::size_t>(p)] += w * x[static_cast<std::size_t>(p + off)];
    }
}

void cosine_line(const BlurCosineSeries& s, std::span<const float> x, std::span<float> y) {
    const std::int64_t n = static_cast<std::int64_t>(x.size());
    const std::int64_t m = static_cast<std::int64_t>(s.m);
    // end[i]: one past the run of equal values starting at i.
    std::vector<std::int64_t> end(static_cast<std::size_t>(n));
    if (n > 0) end[static_cast<std::size_t>(n - 1)] = n;
    for (std::int64_t i = n - 2; i >= 0; --i)
        end[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)] == x[static_cast<std::size_t>(i + 1)]
                                               ? end[static_cast<std::size_t>(i + 1)]
                                               : i + 1;
    const auto at = [&](std::int64_t q) { return q >= 0 && q < n ? static_cast<double>(x[static_cast<std::size_t>(q)]) : 0.0; };
    double B = 0, C[6] = {}, S[6] = {};
    bool valid = false;
    for (std::int64_t p = 0; p < n; ++p) {
        const std::int64_t g = std::max<std::int64_t>(p - m, 0), e = std::min(n, p + m + 1);
        const float v = x[static_cast<std::size_t>(g)];
        if (end[static_cast<std::size_t>(g)] >= e && (v == 0.0f || (p >= m && p + m < n))) {
            y[static_cast<std::size_t>(p)] = v;
            B = s.gain[0] * v;
            for (int j = 1; j < 6; ++j) {
                C[j] = s.gain[static_cast<std::size_t>(j)] * v;
                S[j] = 0;
            }
            valid = true;
            continue;
        }
        if (valid) {
            const double xo = at(p - m - 1), xi = at(p + m);
            B += xi - xo;
            for (std::size_t j = 1; j < 6; ++j) {
                const double c1 = C[j] - s.cos_mw[j] * xo;
                const double s1 = S[j] + s.sin_mw[j] * xo;
                C[j] = s.cos_w[j] * c1 + s.sin_w[j] * s1 + s.cos_mw[j] * xi;
                S[j] = s.cos_w[j] * s1 - s.sin_w[j] * c1 + s.sin_mw[j] * xi;
            }
        } else {
            B = 0;
            for (int j = 1; j < 6; ++j) C[j] = S[j] = 0;
            for (std::int64_t q = g; q < e; ++q) {
                const double xq = at(q);
                if (xq == 0.0) continue;
                const double d = static_cast<double>(q - p);
                B += xq;
                for (int j = 1; j < 6; ++j) {
                    const double w = j * std::numbers::pi / static_cast<double>(m + 1);
                    C[j] += xq * std::cos(w * d);
                    S[j] += xq * std::sin(w * d);
                }
            }
            valid = true;
        }
        double out = s.a[0] * B;
        for (std::size_t j = 1; j < 6; ++j) out += s.a[j] * C[j];
        y[static_cast<std::size_t>(p)] = static_cast<float>(out);
    }
}

}  // namespace

void blur_line(const SelectionBlurKernel& kernel, std::span<const float> in, std::span<float> out) {
    if (const auto* t = std::get_if<BlurTaps>(&kernel)) taps_line(*t, in, out);
    else cosine_line(std::get<BlurCosineSeries>(kernel), in, out);
}

}  // namespace lf::ops::select
