#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "compose/adjust.h"
#include "compose/adjust_tables.h"
#include "gpu/lut_pages.h"
#include "gpu/planner.h"

namespace lf::gpu {

namespace {

// The adjustment kinds' display names, in the variant's order.
constexpr std::string_view kAdjustmentNames[] = {
    "Brightness/Contrast", "Levels",        "Curves",         "Exposure",     "Vibrance",     "Hue/Saturation",
    "Color Balance",       "Black & White", "Photo Filter",   "Channel Mixer", "Color Lookup", "Invert",
    "Posterize",           "Threshold",     "Gradient Map",   "Selective Color", "Adjustment",
};
static_assert(std::size(kAdjustmentNames) == doc::kAdjustmentKindCount);

// One row of exactly 4096 values: shorter sources zero-padded, longer cut.
std::vector<float> row_of(std::span<const float> values) {
    std::vector<float> row(kLutRow, 0.0f);
    std::copy_n(values.begin(), std::min(values.size(), kLutRow), row.begin());
    return row;
}

std::vector<std::vector<float>> gradient_map_rows(const doc::GradientMap& g) {
    std::vector<doc::GradientMapStop> stops = g.stops;
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& x, const auto& y) { return x.location < y.location; });
    std::vector<std::vector<float>> rows(3, std::vector<float>(kLutRow));
    for (std::size_t i = 0; i < kLutRow; ++i) {
        const float v = static_cast<float>(i) / 4095.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            float out;
            if (stops.empty()) {
                out = v;
            } else if (stops.size() == 1 || v <= stops.front().location) {
                out = stops.front().color[c];
            } else {
                out = stops.back().color[c];
                for (std::size_t k = 0; k + 1 < stops.size(); ++k) {
                    const auto& p = stops[k];
                    const auto& q = stops[k + 1];
                    if (v <= q.location) {
                        out = q.location == p.location
                                  ? p.color[c]
                                  : p.color[c] + (q.color[c] - p.color[c]) * (v - p.location) / (q.location - p.location);
                        break;
                    }
                }
            }
            rows[c][i] = out;
        }
    }
    return rows;
}

}  // namespace

AdjustmentParams adjustment_gpu_params(const doc::Adjustment& adjustment, bool gamma_flag, float gamma,
                                       color::SampleType sample) {
    const float E = gamma_flag ? gamma : 0.0f;
    const float F = sample == color::SampleType::F32 ? 1.0f : 0.0f;
    AdjustmentParams p;
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, doc::BrightnessContrast>) {
                p.op_kind = 7;
                const auto row = row_of(compose::brightness_contrast_lut(a.brightness, a.contrast, a.legacy));
                p.lut = {row, row, row};
            } else if constexpr (std::is_same_v<T, doc::Levels> || std::is_same_v<T, doc::Curves>) {
                p.op_kind = 7;
                const auto luts = compose::channel_luts(adjustment, sample);
                p.lut = {row_of(luts.red), row_of(luts.green), row_of(luts.blue)};
            } else if constexpr (std::is_same_v<T, doc::Exposure>) {
                p.op_kind = 6;
                p.p0 = {std::exp2(a.exposure), a.offset, a.gamma > 0.01f ? a.gamma : 0.01f,
                        gamma_flag ? gamma : 2.2f};
            } else if constexpr (std::is_same_v<T, doc::Vibrance>) {
                p.op_kind = 9;
                p.p0 = {std::clamp(a.saturation / 100.0f, -1.0f, 1.0f) + 1.0f, E, 0, 0};
                p.lut = {row_of(compose::vibrance_lut(a.vibrance))};
            } else if constexpr (std::is_same_v<T, doc::HueSaturation>) {
                p.op_kind = 8;
                p.p0 = {a.hue, a.saturation / 100.0f, a.lightness / 100.0f, a.colorize ? 1.0f : 0.0f};
                p.p1[1] = F;
                const bool ranges = !a.colorize && std::any_of(a.ranges.begin(), a.ranges.end(), [](const auto& r) {
                    return compose::hue_range_active(r);
                });
                if (ranges) {
                    p.p1[0] = 1;
                    const auto t = compose::hue_saturation_range_tables(a.ranges);
                    p.lut = {row_of(t[0]), row_of(t[1]), row_of(t[2])};
                }
            } else if constexpr (std::is_same_v<T, doc::ColorBalance>) {
                p.op_kind = 7;
                const auto t = compose::color_balance_luts(a.shadows, a.midtones, a.highlights, a.preserve_luminosity);
                p.lut = {row_of(t[0]), row_of(t[1]), row_of(t[2])};
            } else if constexpr (std::is_same_v<T, doc::BlackWhite>) {
                p.op_kind = 12;
                p.p0 = {a.weights[0], a.weights[1], a.weights[2], a.weights[3]};
                p.p1 = {a.weights[4], a.weights[5], a.tint ? 1.0f : 0.0f, 0};
                if (a.tint) p.p2 = {(*a.tint)[0], (*a.tint)[1], (*a.tint)[2], 0};
            } else if constexpr (std::is_same_v<T, doc::PhotoFilter>) {
                p.op_kind = 11;
                const bool f32 = sample == color::SampleType::F32;
                const auto m = compose::photo_filter_matrix(a.color, a.density, a.preserve_luminosity && f32);
                p.p0 = {m[0], m[1], m[2], 0};
                p.p1 = {m[3], m[4], m[5], 0};
                p.p2 = {m[6], m[7], m[8], 0};
                p.p3 = {a.preserve_luminosity && !f32 ? 1.0f : 0.0f, E, 0, 0};
            } else if constexpr (std::is_same_v<T, doc::ChannelMixer>) {
                p.op_kind = 10;
                p.p0 = a.matrix[0];
                p.p1 = a.matrix[1];
                p.p2 = a.matrix[2];
                p.p3[0] = a.monochrome ? 1.0f : 0.0f;
            } else if constexpr (std::is_same_v<T, doc::ColorLookup>) {
                const std::uint64_t n = a.size;
                const bool fits = n > 1 && n <= 2097151u / 4;  // n^3 * 3 well inside 64 bits and memory
                const std::uint64_t need = fits ? n * n * n * 3 : 0;
                if (fits && a.lut && a.lut->size() >= need) {
                    p.op_kind = 16;
                    p.p0 = {static_cast<float>(n), a.tetrahedral ? 1.0f : 0.0f, a.dither ? 1.0f : 0.0f, 0};
                    p.lut = lut_pages(a.lut->view().first(static_cast<std::size_t>(need)));
                }
            } else if constexpr (std::is_same_v<T, doc::Invert>) {
                p.op_kind = 1;
            } else if constexpr (std::is_same_v<T, doc::Posterize>) {
                p.op_kind = 3;
                p.p0[0] = static_cast<float>(std::clamp<std::uint32_t>(a.levels, 2, 255));
            } else if constexpr (std::is_same_v<T, doc::Threshold>) {
                p.op_kind = 2;
                p.p0[0] = std::round(a.level * 255.0f);
            } else if constexpr (std::is_same_v<T, doc::GradientMap>) {
                p.op_kind = 13;
                p.p0 = {a.reverse ? 1.0f : 0.0f, a.dither ? 1.0f : 0.0f, 0, 0};
                p.lut = gradient_map_rows(a);
            } else if constexpr (std::is_same_v<T, doc::SelectiveColor>) {
                p.op_kind = 15;
                p.p0[0] = a.relative ? 1.0f : 0.0f;
                std::vector<float> row(kLutRow, 0.0f);
                for (std::size_t r = 0; r < 9; ++r)
                    for (std::size_t c = 0; c < 4; ++c) row[r * 4 + c] = a.adjustments[r][c];
                p.lut = {std::move(row)};
            } else {
                p.op_kind = 0;
            }
        },
        adjustment);
    return p;
}

Planned<std::uint32_t> plan_adjustment_step(PlanBuilder& b, const doc::Adjustment& adjustment, std::uint32_t input) {
    const auto refuse = [&](std::string_view name) {
        return std::unexpected(PlanNote{fmt::format("{} on CMYK/Lab channels (evaluated on the CPU)", name)});
    };
    if (const auto* l = std::get_if<doc::Levels>(&adjustment); l && l->space != doc::ChannelSpace::Rgb)
        return refuse("Levels");
    if (const auto* c = std::get_if<doc::Curves>(&adjustment); c && c->space != doc::ChannelSpace::Rgb)
        return refuse("Curves");
    if (b.mode == color::ColorMode::Lab) return refuse(kAdjustmentNames[adjustment.index()]);
    AdjustmentParams params = adjustment_gpu_params(adjustment, b.gamma_flag, b.transfer_gamma, b.sample);
    PlanStep s;
    s.kind = PassKind::Adjust;
    s.a = input;
    s.op_kind = params.op_kind;
    s.p0 = params.p0;
    s.p1 = params.p1;
    s.p2 = params.p2;
    s.p3 = params.p3;
    s.lut = std::move(params.lut);
    return b.push(std::move(s));
}

}  // namespace lf::gpu
