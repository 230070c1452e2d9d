#include "compose/fx_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compose/fx_distance.h"
#include "compose/fx_kernel.h"
#include "compose/psblend.h"
#include "compose/row_bands.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::compose::effects {

namespace {

inline float clampf(float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

// The box radius of a width: ceil(max(width, 1) / 2 - 0.5), 0 when not finite.
std::int64_t box_radius(float width, double& c) {
    c = width > 1.0f ? static_cast<double>(width) : 1.0;  // NaN counts as 1
    const double half = 0.5 * c;
    const double r = std::ceil(half - 0.5);
    if (!std::isfinite(r) || r <= 0.0) return 0;
    return saturating_cast<std::int64_t>(r);
}

}  // namespace

void distance_transform_1d(std::span<const float> f, std::span<float> d, std::span<std::uint32_t> nearest,
                           std::span<std::uint32_t> v, std::span<float> z) {
    const std::size_t n = f.size();
    if (n == 0) return;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const auto sq = [](std::uint64_t i) { return static_cast<float>(i * i); };
    const auto intersect = [&](std::uint64_t q, std::uint64_t p) {
        return ((f[q] + sq(q)) - (f[p] + sq(p))) / static_cast<float>(2 * q - 2 * p);
    };
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (std::size_t q = 1; q < n; ++q) {
        float s = intersect(q, v[k]);
        while (k > 0 && z[k] >= s) {
            --k;
            s = intersect(q, v[k]);
        }
        if (k == 0 && z[0] >= s) {
            v[0] = static_cast<std::uint32_t>(q);
            z[0] = -inf;
            z[1] = inf;
        } else {
            ++k;
            v[k] = static_cast<std::uint32_t>(q);
            z[k] = s;
            z[k + 1] = inf;
        }
    }
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const std::uint64_t p = v[k];
        const std::uint64_t dq = q > p ? q - p : p - q;
        d[q] = sq(dq) + f[p];
        nearest[q] = static_cast<std::uint32_t>(p);
    }
}

void box_pass(std::span<const double> src, std::int64_t start, std::span<double> dst, float width) {
    const auto n = static_cast<std::int64_t>(src.size());
    const auto at = [&](std::int64_t i) { return i >= 0 && i < n ? src[static_cast<std::size_t>(i)] : 0.0; };
    double c = 1.0;
    const std::int64_t r = box_radius(width, c);
    if (r == 0) {
        for (std::size_t i = 0; i < dst.size(); ++i) dst[i] = at(start + static_cast<std::int64_t>(i));
        return;
    }
    const double half = 0.5 * c;
    const double m = std::clamp(half - (static_cast<double>(r) - 0.5), 0.0, 1.0);
    // Inner sum of output 0: src[start - r + 1 .. start + r - 1], over the
    // samples that exist only.
    double inner = 0.0;
    {
        const std::int64_t lo = std::max<std::int64_t>(start - r + 1, 0);
        const std::int64_t hi = std::min<std::int64_t>(start + r - 1, n - 1);
        for (std::int64_t i = lo; i <= hi; ++i) inner += src[static_cast<std::size_t>(i)];
    }
    for (std::size_t i = 0; i < dst.size(); ++i) {
        const std::int64_t centre = start + static_cast<std::int64_t>(i);
        dst[i] = (inner + m * (at(centre - r) + at(centre + r))) / c;
        inner += at(centre + r);
        inner -= at(centre - r + 1);
    }
}

void blur_row(std::span<const float> input, std::span<float> output, float size, std::vector<double>& work) {
    double c = 1.0;
    const std::int64_t d = box_radius(size, c);
    const std::size_t n = input.size();
    const std::size_t wide = n + 2 * static_cast<std::size_t>(d);
    work.resize(n + wide);
    const std::span<double> row(work.data(), n);
    const std::span<double> widened(work.data() + n, wide);
    for (std::size_t i = 0; i < n; ++i) row[i] = input[i];
    box_pass(row, -d, widened, size);
    box_pass(widened, d, row, size);
    const std::size_t count = std::min(output.size(), n);
    for (std::size_t i = 0; i < count; ++i) output[i] = static_cast<float>(row[i]);
}

void blur_rows(std::span<float> values, std::size_t w, float size) {
    if (w == 0 || values.empty()) return;
    // Large planes go to the row pass's own short-lived threads, in bands of
    // whole rows; each row depends only on itself.
    std::vector<float> out(values.size());
    run_row_bands(values, out, w, [size](std::span<const float> in, std::span<float> o) {
        thread_local std::vector<double> work;
        blur_row(in, o, size, work);
    });
    std::copy(out.begin(), out.end(), values.begin());
}

void blur(Map& map, float size) {
    if (blur_kernel(size).radius == 0) return;
    if (map.width == 0 || map.height == 0) return;
    blur_rows(map.values, map.width, size);
    std::vector<float> t = transpose_blocks(map.values, map.width, map.height);
    blur_rows(t, map.height, size);
    map.values = transpose_blocks(t, map.height, map.width);
}

Map dilate(const Map& map, float r) {
    if (!(r > 0.0f)) return map;
    const Map d = outside_distance(map, true);
    Map out = map;
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        const float a = map.values[i];
        const float di = d.values[i];
        if (di < 0.0f) {
            out.values[i] = std::min(a + r, 1.0f);
        } else {
            const float band = clampf(r + 0.5f - di, 0.0f, 1.0f);
            out.values[i] = band != band ? a : std::max(a, band);
        }
    }
    return out;
}

void apply_contour_in_place(Map& map, std::span<const float> table) {
    const std::size_t n = table.size();
    if (n == 0) return;
    const float last = static_cast<float>(n - 1);
    for (float& v : map.values) {
        const float x = clampf(v, 0.0f, 1.0f) * last;
        std::size_t i = saturating_cast<std::size_t>(std::floor(x));
        if (i > n - 1) i = n - 1;
        const std::size_t j = std::min(i + 1, n - 1);
        v = table[i] + (x - static_cast<float>(i)) * (table[j] - table[i]);
    }
}

Map apply_contour(const Map& map, const std::optional<Lut>& table) {
    Map out = map;
    if (table) apply_contour_in_place(out, *table);
    return out;
}

Map glow_map(const Map& shape, const doc::Glow& glow, bool inner, std::int32_t x0, std::int32_t y0) {
    const bool edge = glow.source == doc::GlowSource::Edge;
    Map m = shape;
    if (inner && edge)
        for (float& v : m.values) v = 1.0f - v;
    std::optional<Lut> table;
    if (glow.technique == doc::GlowTechnique::Softer) {
        const float p = std::round(glow.size * glow.spread);
        const float b = glow.size * (1.0f - glow.spread);
        if (!inner || edge) {
            m = dilate(m, p);
            if (std::isfinite(b)) blur(m, b);
        } else {
            for (std::size_t i = 0; i < m.values.size(); ++i) m.values[i] = 1.0f - shape.values[i];
            m = dilate(m, p);
            if (std::isfinite(b)) blur(m, b);
            for (float& v : m.values) v = 1.0f - v;
        }
        table = contour_lut(glow.contour, glow.range);
    } else {
        Map d = inner ? inside_distance(shape, true) : outside_distance(shape, true);
        const float solid = std::floor(glow.size * glow.spread);
        const float soft = std::max(glow.size + 1.0f - solid, 0.001f);
        for (std::size_t i = 0; i < m.values.size(); ++i) {
            const float di = d.values[i] + 0.5f;
            m.values[i] = di <= solid ? 1.0f : clampf(1.0f - (di - solid) / soft, 0.0f, 1.0f);
        }
        if (inner && !edge)
            for (float& v : m.values) v = 1.0f - v;
        if (const auto* c = std::get_if<doc::CustomContour>(&glow.contour)) table = build_curve_lut(c->points);
    }
    if (table) apply_contour_in_place(m, *table);
    if (std::isfinite(glow.noise) && glow.noise != 0.0f) {
        for (std::size_t row = 0; row < m.height; ++row)
            for (std::size_t col = 0; col < m.width; ++col) {
                float& v = m.at(col, row);
                if (!(v > 0.0f)) continue;
                const std::uint32_t h = psblend::dissolve_hash(
                    static_cast<std::int32_t>(static_cast<std::int64_t>(x0) + static_cast<std::int64_t>(col)),
                    static_cast<std::int32_t>(static_cast<std::int64_t>(y0) + static_cast<std::int64_t>(row)));
                const float u = static_cast<float>(h & 0xFFFFu) / 65536.0f - 0.5f;
                v = clampf(v + 2.0f * u * glow.noise, 0.0f, 1.0f);
            }
    }
    if (inner)
        for (std::size_t i = 0; i < m.values.size(); ++i) m.values[i] *= shape.values[i];
    return m;
}

}  // namespace lf::compose::effects
