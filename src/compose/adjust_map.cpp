// Gradient Map and Color Lookup: the two kinds that map a pixel through a
// stored table, with an optional ordered dither.

#include <algorithm>
#include <cmath>
#include <limits>

#include "compose/adjust.h"
#include "compose/adjust_kinds.h"
#include "core/saturate.h"

namespace lf::compose {

using namespace adjust_detail;

namespace {

constexpr int kBayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

}  // namespace

float dither_offset(std::int64_t x, std::int64_t y) noexcept {
    const int d = kBayer4[(y & 3) * 4 + (x & 3)];
    return ((static_cast<float>(d) + 0.5f) / 16.0f - 0.5f) / 255.0f;
}

float gradient_map_level(float r, float g, float b, bool reverse) noexcept {
    const float t = 0.30f * r + 0.59f * g + 0.11f * b;
    return reverse ? 1.0f - t : t;
}

Rgb lut3d_sample(const Rgb& c, std::span<const float> table, std::size_t n, bool tetrahedral) noexcept {
    std::size_t idx[3];
    float f[3];
    const float last = static_cast<float>(n - 1);
    for (int k = 0; k < 3; ++k) {
        const float pos = clamp01(c[static_cast<std::size_t>(k)]) * last;
        const std::size_t i = std::min(saturating_cast<std::size_t>(std::floor(pos)), n - 2);
        idx[k] = i;
        f[k] = pos - static_cast<float>(i);
    }
    const auto at = [&](std::size_t x, std::size_t y, std::size_t z) {
        const std::size_t base = (((idx[2] + z) * n + (idx[1] + y)) * n + (idx[0] + x)) * 3;
        return Rgb{table[base], table[base + 1], table[base + 2]};
    };
    const float fr = f[0], fg = f[1], fb = f[2];
    const Rgb c000 = at(0, 0, 0), c111 = at(1, 1, 1);
    Rgb out;
    if (!tetrahedral) {
        const Rgb c100 = at(1, 0, 0), c010 = at(0, 1, 0), c110 = at(1, 1, 0);
        const Rgb c001 = at(0, 0, 1), c101 = at(1, 0, 1), c011 = at(0, 1, 1);
        for (std::size_t k = 0; k < 3; ++k) {
            const float x00 = c000[k] + (c100[k] - c000[k]) * fr;
            const float x10 = c010[k] + (c110[k] - c010[k]) * fr;
            const float x01 = c001[k] + (c101[k] - c001[k]) * fr;
            const float x11 = c011[k] + (c111[k] - c011[k]) * fr;
            const float y0 = x00 + (x10 - x00) * fg;
            const float y1 = x01 + (x11 - x01) * fg;
            out[k] = y0 + (y1 - y0) * fb;
        }
        return out;
    }
    // Six tetrahedra, chosen by strict comparisons of the fractions.
    if (fr > fg) {
        if (fg > fb) {
            for (std::size_t k = 0; k < 3; ++k)
                out[k] = (1.0f - fr) * c000[k] + (fr - fg) * at(1, 0, 0)[k] + (fg - fb) * at(1, 1, 0)[k] + fb * c111[k];
        } else if (fr > fb) {
            for (std::size_t k = 0; k < 3; ++k)
                out[k] = (1.0f - fr) * c000[k] + (fr - fb) * at(1, 0, 0)[k] + (fb - fg) * at(1, 0, 1)[k] + fg * c111[k];
        } else {
            for (std::size_t k = 0; k < 3; ++k)
                out[k] = (1.0f - fb) * c000[k] + (fb - fr) * at(0, 0, 1)[k] + (fr - fg) * at(1, 0, 1)[k] + fg * c111[k];
        }
    } else if (fb > fg) {
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = (1.0f - fb) * c000[k] + (fb - fg) * at(0, 0, 1)[k] + (fg - fr) * at(0, 1, 1)[k] + fr * c111[k];
    } else if (fb > fr) {
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = (1.0f - fg) * c000[k] + (fg - fb) * at(0, 1, 0)[k] + (fb - fr) * at(0, 1, 1)[k] + fr * c111[k];
    } else {
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = (1.0f - fg) * c000[k] + (fg - fr) * at(0, 1, 0)[k] + (fr - fb) * at(1, 1, 0)[k] + fb * c111[k];
    }
    return out;
}

namespace adjust_detail {

void apply_gradient_map(const doc::GradientMap& a, RgbaF32Buffer& buffer) {
    // The stops in position order: as given when they never decrease, else a
    // stably sorted copy.
    const std::vector<doc::GradientMapStop>* stops = &a.stops;
    std::vector<doc::GradientMapStop> sorted;
    const auto by_location = [](const doc::GradientMapStop& x, const doc::GradientMapStop& y) {
        return x.location < y.location;
    };
    if (!std::is_sorted(a.stops.begin(), a.stops.end(), by_location)) {
        sorted = a.stops;
        std::stable_sort(sorted.begin(), sorted.end(), by_location);
        stops = &sorted;
    }
    const std::vector<doc::GradientMapStop>& s = *stops;
    for_each_visible(buffer, [&](Pixel& p, std::size_t i) {
        const float t = gradient_map_level(p[0], p[1], p[2], a.reverse);
        Rgb c;
        if (s.empty()) {
            c = {t, t, t};
        } else {
            // The number of stops strictly below t.
            const std::size_t k = static_cast<std::size_t>(
                std::partition_point(s.begin(), s.end(), [&](const doc::GradientMapStop& st) { return st.location < t; }) -
                s.begin());
            if (k == 0) {
                c = s.front().color;
            } else if (k == s.size()) {
                c = s.back().color;
            } else {
                const auto& s0 = s[k - 1];
                const auto& s1 = s[k];
                const float f = s0.location < s1.location ? (t - s0.location) / (s1.location - s0.location) : 0.0f;
                for (std::size_t q = 0; q < 3; ++q) c[q] = s0.color[q] + (s1.color[q] - s0.color[q]) * f;
            }
        }
        if (a.dither) {
            const float o = dither_offset(buffer.column_of(i), buffer.row_of(i));
            for (std::size_t q = 0; q < 3; ++q) c[q] = clamp01(c[q] + o);
        }
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    });
}

void apply_color_lookup(const doc::ColorLookup& a, RgbaF32Buffer& buffer) {
    if (!a.lut || a.size < 2) return;
    // A table too short for its size, or a size whose 3 n^3 overflows 64 bits,
    // changes nothing.
    const unsigned __int128 n = a.size;
    const unsigned __int128 need = n * n * n * 3;
    if (need > std::numeric_limits<std::uint64_t>::max() || a.lut->size() < need) return;
    const std::span<const float> table = a.lut->view();
    for_each_visible(buffer, [&](Pixel& p, std::size_t i) {
        Rgb c = lut3d_sample({p[0], p[1], p[2]}, table, static_cast<std::size_t>(n), a.tetrahedral);
        if (a.dither) {
            const float o = dither_offset(buffer.column_of(i), buffer.row_of(i));
            for (float& v : c) v = clamp01(v + o);
        }
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
    });
}

}  // namespace adjust_detail
}  // namespace lf::compose
