// apply_adjustment: the dispatch and the tone kinds (Brightness/Contrast,
// Levels, Curves, Exposure, Color Balance, Invert, Posterize, Threshold).

#include "compose/adjust.h"

#include <cmath>
#include <variant>

#include "color/convert.h"
#include "compose/adjust_kinds.h"
#include "core/saturate.h"

namespace lf::compose {

using namespace adjust_detail;

namespace {

void apply_brightness_contrast(const doc::BrightnessContrast& a, RgbaF32Buffer& buffer) {
    if (a.legacy) {
        const float c = clampf(finite_or(a.contrast, 0.0f), -100.0f, 99.0f);
        const float d = finite_or(a.brightness, 0.0f) / 255.0f;
        for_each_visible(buffer, [&](Pixel& p, std::size_t) {
            for (int k = 0; k < 3; ++k) {
                const float v = p[k];
                p[k] = c >= 0.0f ? clamp01((v + d - 0.5f) * (1.0f / (1.0f - c / 100.0f)) + 0.5f)
                                 : clamp01((v - 0.5f) * (1.0f + c / 100.0f) + 0.5f + d);
            }
        });
        return;
    }
    const Lut t = brightness_contrast_lut(a.brightness, a.contrast, false);
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        for (int k = 0; k < 3; ++k) p[k] = lut_lookup(t, p[k]);
    });
}

void apply_tone_tables(const doc::Adjustment& adjustment, doc::ChannelSpace space, RgbaF32Buffer& buffer,
                       std::optional<color::SampleType> depth) {
    const ChannelLuts t = channel_luts(adjustment, depth);
    switch (space) {
        case doc::ChannelSpace::Rgb:
            for_each_visible(buffer, [&](Pixel& p, std::size_t) {
                p[0] = lut_lookup(t.red, p[0]);
                p[1] = lut_lookup(t.green, p[1]);
                p[2] = lut_lookup(t.blue, p[2]);
            });
            return;
        case doc::ChannelSpace::Cmyk:
            for_each_visible(buffer, [&](Pixel& p, std::size_t) {
                const auto ink = color::srgb_to_cmyk({p[0], p[1], p[2]});
                const std::array<float, 4> next{
                    1.0f - lut_lookup(t.red, 1.0f - ink[0]), 1.0f - lut_lookup(t.green, 1.0f - ink[1]),
                    1.0f - lut_lookup(t.blue, 1.0f - ink[2]), 1.0f - lut_lookup(t.black, 1.0f - ink[3])};
                if (next == ink) return;
                // Move the pixel by the difference of the two conversions, so
                // that where the tables change nothing the pixel does not take
                // the round trip's error.
                const auto before = color::cmyk_to_srgb(ink);
                const auto after = color::cmyk_to_srgb(next);
                for (int k = 0; k < 3; ++k) p[k] = clamp01(p[k] + after[k] - before[k]);
            });
            return;
        case doc::ChannelSpace::Lab:
            for_each_visible(buffer, [&](Pixel& p, std::size_t) {
                const auto lab = color::srgb_to_lab(p[0], p[1], p[2]);
                const std::array<float, 3> u{lab[0] / 100.0f, (lab[1] + 128.0f) / 255.0f, (lab[2] + 128.0f) / 255.0f};
                const std::array<float, 3> next{lut_lookup(t.red, u[0]), lut_lookup(t.green, u[1]),
                                                lut_lookup(t.blue, u[2])};
                if (next == u) return;
                const auto before =
                    color::lab_to_srgb_clamped(100.0f * u[0], 255.0f * u[1] - 128.0f, 255.0f * u[2] - 128.0f);
                const auto after = color::lab_to_srgb_clamped(100.0f * next[0], 255.0f * next[1] - 128.0f,
                                                              255.0f * next[2] - 128.0f);
                for (int k = 0; k < 3; ++k) p[k] = clamp01(p[k] + after[k] - before[k]);
            });
            return;
    }
}

void apply_exposure(const doc::Exposure& a, RgbaF32Buffer& buffer, std::optional<float> power_gamma) {
    const float scale = std::pow(2.0f, finite_or(a.exposure, 0.0f));
    const float offset = finite_or(a.offset, 0.0f);
    const float t = power_gamma ? *power_gamma : 2.2f;
    // A gamma that is not a number counts as 0.01 (the lower limit).
    const float e = 1.0f / fmax_(a.gamma, 0.01f);
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        for (int k = 0; k < 3; ++k) {
            const float lin = std::pow(fmax_(p[k], 0.0f), t);
            float w = offset + scale * lin;
            w = std::pow(fmax_(w, 0.0f), e);
            p[k] = clamp01(std::pow(fmax_(w, 0.0f), 1.0f / t));
        }
    });
}

void apply_color_balance(const doc::ColorBalance& a, RgbaF32Buffer& buffer) {
    const auto t = color_balance_luts(a.shadows, a.midtones, a.highlights, a.preserve_luminosity);
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        for (int k = 0; k < 3; ++k) p[k] = lut_lookup(t[static_cast<std::size_t>(k)], p[k]);
    });
}

void apply_posterize(const doc::Posterize& a, RgbaF32Buffer& buffer) {
    const std::uint32_t n = a.levels < 2 ? 2 : (a.levels > 255 ? 255 : a.levels);
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t x = saturating_round<std::uint32_t>(255.0f * clamp01(p[k]));
            const std::uint32_t bin = std::min(x * n / 256, n - 1);
            p[k] = static_cast<float>(bin * 255 / (n - 1)) / 255.0f;
        }
    });
}

void apply_threshold(const doc::Threshold& a, RgbaF32Buffer& buffer) {
    const std::int64_t t = saturating_round<std::int64_t>(255.0f * a.level);
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        const std::int64_t x = saturating_round<std::int64_t>(255.0f * (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]));
        const float v = x >= t ? 1.0f : 0.0f;
        p[0] = p[1] = p[2] = v;
    });
}

}  // namespace

void apply_adjustment(const doc::Adjustment& adjustment, RgbaF32Buffer& buffer, std::optional<float> power_gamma,
                      std::optional<color::SampleType> depth) {
    const Transfer transfer{power_gamma};
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, doc::BrightnessContrast>) apply_brightness_contrast(a, buffer);
            else if constexpr (std::is_same_v<T, doc::Levels> || std::is_same_v<T, doc::Curves>)
                apply_tone_tables(adjustment, a.space, buffer, depth);
            else if constexpr (std::is_same_v<T, doc::Exposure>) apply_exposure(a, buffer, power_gamma);
            else if constexpr (std::is_same_v<T, doc::Vibrance>) apply_vibrance(a, buffer, transfer);
            else if constexpr (std::is_same_v<T, doc::HueSaturation>) apply_hue_saturation(a, buffer, depth);
            else if constexpr (std::is_same_v<T, doc::ColorBalance>) apply_color_balance(a, buffer);
            else if constexpr (std::is_same_v<T, doc::BlackWhite>) apply_black_white(a, buffer);
            else if constexpr (std::is_same_v<T, doc::PhotoFilter>) apply_photo_filter(a, buffer, transfer, depth);
            else if constexpr (std::is_same_v<T, doc::ChannelMixer>) apply_channel_mixer(a, buffer);
            else if constexpr (std::is_same_v<T, doc::ColorLookup>) apply_color_lookup(a, buffer);
            else if constexpr (std::is_same_v<T, doc::Invert>)
                for_each_visible(buffer, [](Pixel& p, std::size_t) {
                    for (int k = 0; k < 3; ++k) p[k] = 1.0f - p[k];
                });
            else if constexpr (std::is_same_v<T, doc::Posterize>) apply_posterize(a, buffer);
            else if constexpr (std::is_same_v<T, doc::Threshold>) apply_threshold(a, buffer);
            else if constexpr (std::is_same_v<T, doc::GradientMap>) apply_gradient_map(a, buffer);
            else if constexpr (std::is_same_v<T, doc::SelectiveColor>) apply_selective_color(a, buffer);
            else static_assert(std::is_same_v<T, doc::Unsupported>);  // keeps foreign data only
        },
        adjustment);
}

}  // namespace lf::compose
