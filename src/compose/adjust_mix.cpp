// Black & White, Photo Filter, Channel Mixer and Selective Color.

#include <algorithm>
#include <cmath>

#include "color/blend.h"
#include "compose/adjust.h"
#include "compose/adjust_kinds.h"

namespace lf::compose {

using namespace adjust_detail;

float black_white_gray(const std::array<float, 6>& weights, float r, float g, float b) noexcept {
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float mid = r + g + b - mx - mn;
    const std::size_t primary = (r >= g && r >= b) ? 0 : (g >= b ? 2 : 4);
    const std::size_t secondary = (b <= r && b <= g) ? 1 : (r <= g ? 3 : 5);
    return clamp01(mn + (mid - mn) * weights[secondary] / 100.0f + (mx - mid) * weights[primary] / 100.0f);
}

std::array<float, 9> photo_filter_matrix(const Rgb& color, float density, bool normalise) noexcept {
    const float d = clamp01(finite_or(density, 0.0f));
    const float lr = color::srgb_decode(clamp01(color[0]));
    const float lg = color::srgb_decode(clamp01(color[1]));
    const float lb = color::srgb_decode(clamp01(color[2]));
    constexpr float to_xyz[9] = {0.436074f, 0.385064f, 0.143080f, 0.222504f, 0.716878f,
                                 0.060618f, 0.013932f, 0.097104f, 0.714173f};
    constexpr float to_rgb[9] = {3.133856f,  -1.616867f, -0.490615f, -0.978768f, 1.916142f,
                                 0.033454f,  0.071945f,  -0.228991f, 1.405243f};
    const float x = to_xyz[0] * lr + to_xyz[1] * lg + to_xyz[2] * lb;
    const float y = to_xyz[3] * lr + to_xyz[4] * lg + to_xyz[5] * lb;
    const float z = to_xyz[6] * lr + to_xyz[7] * lg + to_xyz[8] * lb;
    float gain[3] = {(1.0f - d) + d * x / 0.96422f, (1.0f - d) + d * y, (1.0f - d) + d * z / 0.82521f};
    if (normalise && gain[1] > 1e-6f) {
        gain[0] /= gain[1];
        gain[2] /= gain[1];
        gain[1] = 1.0f;
    }
    // XYZ->RGB . diag(gain) . RGB->XYZ
    std::array<float, 9> m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += to_rgb[3 * i + k] * (gain[k] * to_xyz[3 * k + j]);
            m[static_cast<std::size_t>(3 * i + j)] = sum;
        }
    return m;
}

Rgb selective_color(float r, float g, float b, bool relative, const doc::SelectiveColorRows& rows) noexcept {
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float md = r + g + b - mx - mn;
    const float top = mx - md, low = md - mn;
    const float w[9] = {
        r >= mx ? top : 0.0f,
        b <= mn ? low : 0.0f,
        g >= mx ? top : 0.0f,
        r <= mn ? low : 0.0f,
        b >= mx ? top : 0.0f,
        g <= mn ? low : 0.0f,
        fmax_((mn - 0.5f) * 2.0f, 0.0f),
        clamp01(1.0f - std::fabs(mx - 0.5f) - std::fabs(mn - 0.5f)),
        fmax_((0.5f - mx) * 2.0f, 0.0f),
    };
    const float v[3] = {r, g, b};
    float delta[3] = {0.0f, 0.0f, 0.0f};
    for (std::size_t e = 0; e < 9; ++e) {
        if (!(w[e] > 0.0f)) continue;
        const float k = rows[e][3] / 100.0f;
        for (std::size_t c = 0; c < 3; ++c) {
            const float ink = 1.0f - v[c];
            const float ac = rows[e][c] / 100.0f;
            const float target = relative ? ink * (1.0f + ac) * (1.0f + k) : ink + ac + k;
            delta[c] += w[e] * (clamp01(target) - ink);
        }
    }
    return {clamp01(r - delta[0]), clamp01(g - delta[1]), clamp01(b - delta[2])};
}

namespace adjust_detail {

void apply_black_white(const doc::BlackWhite& a, RgbaF32Buffer& buffer) {
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        const float grey = black_white_gray(a.weights, p[0], p[1], p[2]);
        if (!a.tint) {
            p[0] = p[1] = p[2] = grey;
            return;
        }
        const color::Rgb out = color::set_lum(*a.tint, grey);
        for (int k = 0; k < 3; ++k) p[k] = clamp01(out[static_cast<std::size_t>(k)]);
    });
}

void apply_photo_filter(const doc::PhotoFilter& a, RgbaF32Buffer& buffer, const Transfer& transfer,
                        std::optional<color::SampleType> depth) {
    const bool f32 = depth == color::SampleType::F32;
    const auto m = photo_filter_matrix(a.color, a.density, a.preserve_luminosity && f32);
    const bool restore_lum = a.preserve_luminosity && !f32;
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        const float lin[3] = {transfer.decode(p[0]), transfer.decode(p[1]), transfer.decode(p[2])};
        color::Rgb out;
        for (std::size_t i = 0; i < 3; ++i)
            out[i] = transfer.encode(fmax_(m[3 * i] * lin[0] + m[3 * i + 1] * lin[1] + m[3 * i + 2] * lin[2], 0.0f));
        if (restore_lum) out = color::set_lum(out, color::lum({p[0], p[1], p[2]}));
        for (int k = 0; k < 3; ++k) p[k] = clamp01(out[static_cast<std::size_t>(k)]);
    });
}

void apply_channel_mixer(const doc::ChannelMixer& a, RgbaF32Buffer& buffer) {
    const auto& m = a.matrix;
    const auto row = [](const std::array<float, 4>& w, float r, float g, float b) {
        return clamp01(w[0] * r + w[1] * g + w[2] * b + w[3]);
    };
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        const float r = p[0], g = p[1], b = p[2];
        if (a.monochrome) {
            p[0] = p[1] = p[2] = row(m[0], r, g, b);
            return;
        }
        p[0] = row(m[0], r, g, b);
        p[1] = row(m[1], r, g, b);
        p[2] = row(m[2], r, g, b);
    });
}

void apply_selective_color(const doc::SelectiveColor& a, RgbaF32Buffer& buffer) {
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        const Rgb out = selective_color(p[0], p[1], p[2], a.relative, a.adjustments);
        p[0] = out[0];
        p[1] = out[1];
        p[2] = out[2];
    });
}

}  // namespace adjust_detail
}  // namespace lf::compose
