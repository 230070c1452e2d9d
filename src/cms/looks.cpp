// The built-in looks of the Color Lookup adjustment: small closed-form colour
// grades sampled into 33-point tables. All arithmetic is single precision.

#include <algorithm>
#include <array>

#include "cms/lutfile.h"

namespace lf::cms {

namespace {

using Rgb = std::array<float, 3>;

float clampf(float x) { return std::min(1.0f, std::max(0.0f, x)); }
// Smoothstep of the clamped value.
float smooth(float x) {
    const float c = clampf(x);
    return (3.0f - 2.0f * c) * c * c;
}
float luma(const Rgb& v) { return 0.299f * v[0] + 0.587f * v[1] + 0.114f * v[2]; }

Rgb warm(const Rgb& v) { return {0.92f * v[0] + 0.08f, 0.97f * v[1] + 0.02f, 0.85f * v[2]}; }

Rgb cool(const Rgb& v) { return {0.86f * v[0], 0.97f * v[1] + 0.01f, 0.9f * v[2] + 0.1f}; }

Rgb teal_orange(const Rgb& v) {
    const float y = luma(v);
    const float s = smooth(y);
    // Teal in the shadows to orange in the highlights.
    const Rgb tint = {s, 0.5f * (1.0f - s) + 0.62f * s, 0.3f * s + 0.55f * (1.0f - s)};
    Rgb out;
    for (int c = 0; c < 3; ++c) {
        out[c] = 0.75f * v[c] + 0.25f * std::min(1.0f, 1.1f * y * tint[c]) + 0.3f * (smooth(v[c]) - v[c]);
    }
    return out;
}

Rgb bleach_bypass(const Rgb& v) {
    const float y = luma(v);
    const float s = smooth(y);
    Rgb out;
    for (int c = 0; c < 3; ++c) out[c] = 0.5f * (0.55f * y + 0.45f * v[c]) + 0.5f * s;
    return out;
}

Rgb faded_film(const Rgb& v) {
    const float y = luma(v);
    Rgb f;
    for (int c = 0; c < 3; ++c) f[c] = 0.84f * (0.8f * v[c] + 0.2f * y) + 0.08f;
    return {f[0] + 0.02f, 0.96f * f[1] + 0.02f, 0.88f * f[2] + 0.02f};
}

Rgb day_for_night(const Rgb& v) {
    const float y = luma(v);
    return {0.35f * y, 0.05f * v[1] + 0.45f * y, 0.15f * v[2] + 0.65f * y};
}

Rgb mono_contrast(const Rgb& v) {
    const float m = smooth(smooth(luma(v)));
    return {m, m, m};
}

Rgb cross_process(const Rgb& v) { return {1.05f * smooth(v[0]), 1.1f * v[1] - 0.03f, 0.7f * v[2] + 0.15f}; }

struct Look {
    BuiltinLookInfo info;
    Rgb (*fn)(const Rgb&);
};

constexpr Look kLooks[] = {
    {{"warm", "Warm Filter"}, warm},
    {{"cool", "Cool Filter"}, cool},
    {{"tealOrange", "Teal & Orange"}, teal_orange},
    {{"bleachBypass", "Bleach Bypass"}, bleach_bypass},
    {{"fadedFilm", "Faded Film"}, faded_film},
    {{"dayForNight", "Day for Night"}, day_for_night},
    {{"monoContrast", "Mono High Contrast"}, mono_contrast},
    {{"crossProcess", "Cross Process"}, cross_process},
};

constexpr std::array<BuiltinLookInfo, 8> kInfos = {kLooks[0].info, kLooks[1].info, kLooks[2].info, kLooks[3].info,
                                                   kLooks[4].info, kLooks[5].info, kLooks[6].info, kLooks[7].info};

}  // namespace

std::span<const BuiltinLookInfo> builtin_looks() { return kInfos; }

std::optional<ColorLookupTable> builtin_look(std::string_view key) {
    for (const Look& look : kLooks) {
        if (look.info.key != key) continue;
        constexpr int n = 33;
        ColorLookupTable t;
        t.title = std::string(look.info.title);
        t.size = n;
        t.data.reserve(n * n * n * 3);
        for (int b = 0; b < n; ++b) {
            for (int g = 0; g < n; ++g) {
                for (int r = 0; r < n; ++r) {
                    const Rgb in = {static_cast<float>(r) / 32.0f, static_cast<float>(g) / 32.0f,
                                    static_cast<float>(b) / 32.0f};
                    for (float v : look.fn(in)) t.data.push_back(clampf(v));
                }
            }
        }
        return t;
    }
    return std::nullopt;
}

}  // namespace lf::cms
