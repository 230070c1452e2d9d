#include "compose/cmyk_adjust.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>
#include <vector>

#include "color/convert.h"
#include "compose/adjust.h"
#include "compose/adjust_tables.h"
#include "compose/context.h"
#include "compose/frame.h"
#include "core/saturate.h"

namespace lf::compose {

namespace {

inline bool visible(const InkPixel& p) { return p[4] > 0.0f; }

// NaN-safe clamp to 0..1 (NaN becomes 0).
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// The RGB adjustment on the C, M, Y planes as red, green, blue.
void as_rgb_on_cmy(const doc::Adjustment& adjustment, CmykBuffer& buffer, std::optional<float> gamma,
                   std::optional<color::SampleType> depth) {
    RgbaF32Buffer rgb;
    rgb.rect = buffer.rect;
    rgb.pixels.resize(buffer.pixels.size());
    for (std::size_t i = 0; i < buffer.pixels.size(); ++i) {
        const InkPixel& p = buffer.pixels[i];
        rgb.pixels[i] = {p[0], p[1], p[2], visible(p) ? 1.0f : 0.0f};
    }
    apply_adjustment(adjustment, rgb, gamma, depth);
    for (std::size_t i = 0; i < buffer.pixels.size(); ++i) {
        InkPixel& p = buffer.pixels[i];
        if (!visible(p)) continue;
        p[0] = rgb.pixels[i][0];
        p[1] = rgb.pixels[i][1];
        p[2] = rgb.pixels[i][2];
    }
}

void per_plane_tables(CmykBuffer& buffer, const Lut& c, const Lut& m, const Lut& y, const Lut& k) {
    for (InkPixel& p : buffer.pixels) {
        if (!visible(p)) continue;
        p[0] = lut_lookup(c, p[0]);
        p[1] = lut_lookup(m, p[1]);
        p[2] = lut_lookup(y, p[2]);
        p[3] = lut_lookup(k, p[3]);
    }
}

void one_curve(const doc::Adjustment& adjustment, CmykBuffer& buffer, std::optional<float> gamma,
               std::optional<color::SampleType> depth) {
    const Lut table = adjustment_grey_curve(adjustment, gamma, depth);
    per_plane_tables(buffer, table, table, table, table);
}

void channel_mixer(const doc::ChannelMixer& a, CmykBuffer& buffer) {
    doc::CmykMixerMatrix rows{};
    if (a.cmyk) {
        rows = *a.cmyk;
    } else {
        for (std::size_t j = 0; j < 3; ++j) rows[j] = {a.matrix[j][0], a.matrix[j][1], a.matrix[j][2], 0.0f, a.matrix[j][3]};
        rows[3] = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    }
    for (InkPixel& p : buffer.pixels) {
        if (!visible(p)) continue;
        const float ink[4] = {1.0f - p[0], 1.0f - p[1], 1.0f - p[2], 1.0f - p[3]};
        for (std::size_t j = 0; j < 4; ++j) {
            const auto& r = rows[j];
            const float o = r[0] * ink[0] + r[1] * ink[1] + r[2] * ink[2] + r[3] * ink[3] + r[4];
            p[j] = 1.0f - clamp01(o);
        }
    }
}

// The level of a pixel for Threshold and Gradient Map: its CMY luma on the
// K plate.
inline float ink_level(const InkPixel& p) { return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) * p[3]; }

void threshold(const doc::Threshold& a, CmykBuffer& buffer) {
    const std::int64_t level = saturating_round<std::int64_t>(a.level * 255.0f);
    for (InkPixel& p : buffer.pixels) {
        if (!visible(p)) continue;
        const std::int64_t x = saturating_round<std::int64_t>(ink_level(p) * 255.0f);
        p[0] = p[1] = p[2] = 1.0f;
        p[3] = x < level ? 0.0f : 1.0f;
    }
}

void set_inks(InkPixel& p, const std::array<float, 4>& ink) {
    for (std::size_t q = 0; q < 4; ++q) p[q] = 1.0f - ink[q];
}

void gradient_map_colour_stops(const doc::GradientMap& a, CmykBuffer& buffer) {
    const auto by_location = [](const doc::GradientMapStop& x, const doc::GradientMapStop& y) {
        return x.location < y.location;
    };
    const std::vector<doc::GradientMapStop>* stops = &a.stops;
    std::vector<doc::GradientMapStop> sorted;
    if (!std::is_sorted(a.stops.begin(), a.stops.end(), by_location)) {
        sorted = a.stops;
        std::stable_sort(sorted.begin(), sorted.end(), by_location);
        stops = &sorted;
    }
    const auto& s = *stops;
    for (InkPixel& p : buffer.pixels) {
        if (!visible(p)) continue;
        float level = ink_level(p);
        if (a.reverse) level = 1.0f - level;
        std::array<float, 3> rgb;
        if (s.empty()) {
            rgb = {level, level, level};
        } else {
            const std::size_t d = static_cast<std::size_t>(
                std::partition_point(s.begin(), s.end(),
                                     [&](const doc::GradientMapStop& st) { return st.location < level; }) -
                s.begin());
            if (d == 0) {
                rgb = s.front().color;
            } else if (d == s.size()) {
                rgb = s.back().color;
            } else {
                const auto& s0 = s[d - 1];
                const auto& s1 = s[d];
                const float t = s0.location < s1.location ? (level - s0.location) / (s1.location - s0.location) : 0.0f;
                for (std::size_t q = 0; q < 3; ++q) rgb[q] = s0.color[q] + (s1.color[q] - s0.color[q]) * t;
            }
        }
        set_inks(p, color::srgb_to_cmyk(rgb));
    }
}

void gradient_map_ink_stops(const doc::GradientMap& a, CmykBuffer& buffer) {
    const auto& s = a.ink_stops;
    const std::size_t last = s.size() - 1;
    for (InkPixel& p : buffer.pixels) {
        if (!visible(p)) continue;
        float level = ink_level(p);
        if (a.reverse) level = 1.0f - level;
        const float x = clamp01(level);
        // The highest stop at or below x. Below the first stop (or for stops
        // out of order that leave none at or below) the first stop's inks are
        // held, as above the last stop the last one's are: extending the first
        // segment would produce inks outside 0..1.
        std::size_t i = last + 1;
        for (std::size_t k = last + 1; k-- > 0;)
            if (s[k].location <= x) {
                i = k;
                break;
            }
        if (i > last) {
            set_inks(p, s.front().inks);
            continue;
        }
        const std::size_t j = i < last ? i + 1 : i;
        const float pi = s[i].location;
        const float pj = s[j].location;
        const float t = pj > pi ? (x - pi) / (pj - pi) : 0.0f;
        std::array<float, 4> ink;
        for (std::size_t q = 0; q < 4; ++q) ink[q] = s[i].inks[q] + t * (s[j].inks[q] - s[i].inks[q]);
        set_inks(p, ink);
    }
}

}  // namespace

void apply_adjustment_cmyk(const doc::Adjustment& adjustment, CmykBuffer& buffer, std::optional<float> gamma,
                           std::optional<color::SampleType> depth) {
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, doc::BrightnessContrast> || std::is_same_v<T, doc::Invert> ||
                          std::is_same_v<T, doc::Posterize>) {
                one_curve(adjustment, buffer, gamma, depth);
            } else if constexpr (std::is_same_v<T, doc::Levels> || std::is_same_v<T, doc::Curves>) {
                if (a.space == doc::ChannelSpace::Cmyk) {
                    const ChannelLuts t = channel_luts(adjustment, depth);
                    per_plane_tables(buffer, t.red, t.green, t.blue, t.black);
                } else {
                    as_rgb_on_cmy(adjustment, buffer, gamma, depth);
                }
            } else if constexpr (std::is_same_v<T, doc::ChannelMixer>) {
                if (a.monochrome && !a.cmyk)
                    as_rgb_on_cmy(adjustment, buffer, gamma, depth);
                else
                    channel_mixer(a, buffer);
            } else if constexpr (std::is_same_v<T, doc::Threshold>) {
                threshold(a, buffer);
            } else if constexpr (std::is_same_v<T, doc::GradientMap>) {
                if (a.ink_stops.size() >= 2)
                    gradient_map_ink_stops(a, buffer);
                else
                    gradient_map_colour_stops(a, buffer);
            } else if constexpr (std::is_same_v<T, doc::Unsupported>) {
                // Changes nothing.
            } else {
                as_rgb_on_cmy(adjustment, buffer, gamma, depth);
            }
        },
        adjustment);
}

void apply_adjustment_cmyk(const doc::Adjustment& adjustment, CmykBuffer& buffer, const CompositeCtx& ctx) {
    apply_adjustment_cmyk(adjustment, buffer, ctx.gamma, ctx.depth);
}

}  // namespace lf::compose
