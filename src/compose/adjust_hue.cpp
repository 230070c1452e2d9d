// Hue/Saturation and Vibrance.

#include <algorithm>
#include <cmath>

#include "compose/adjust.h"
#include "compose/adjust_kinds.h"

namespace lf::compose {

using namespace adjust_detail;

namespace {

// x mod m with a negative remainder moved up by m.
inline float wrap(float x, float m) noexcept {
    const float r = std::fmod(x, m);
    return r < 0.0f ? r + m : r;
}

// The saturation factor excess of a range: s / (1 - s) above 0, else s.
inline float saturation_excess(float saturation) noexcept {
    const float s = clampf(finite_or(saturation / 100.0f, 0.0f), -1.0f, 0.999f);
    return s > 0.0f ? s / (1.0f - s) : s;
}

constexpr std::array<float, 31> kVibranceKeys[5] = {
    {0.0f,    0.0f,    0.0446f, 0.0476f, 0.0f,    0.0f,    0.0572f, 0.0879f, 0.2644f, 0.3087f, 0.349f,
     0.3844f, 0.4095f, 0.4552f, 0.4771f, 0.5165f, 0.5175f, 0.5544f, 0.5783f, 0.6312f, 0.6425f, 0.6586f,
     0.677f,  0.7033f, 0.7097f, 0.7253f, 0.7267f, 0.73f,   0.7333f, 0.7361f, 0.7504f},
    {0.4032f, 0.4565f, 0.5223f, 0.5238f, 0.4948f, 0.4978f, 0.5286f, 0.544f,  0.6322f, 0.6544f, 0.6745f,
     0.6922f, 0.7047f, 0.7276f, 0.7385f, 0.7582f, 0.7588f, 0.7772f, 0.7891f, 0.8156f, 0.8213f, 0.8293f,
     0.8385f, 0.8517f, 0.8549f, 0.8627f, 0.8634f, 0.865f,  0.8667f, 0.8681f, 0.8752f},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1.0f,    1.0527f, 1.0284f, 1.053f,  1.0497f, 1.0467f, 1.0591f, 1.0661f, 1.0644f, 1.0641f, 1.065f,
     1.0572f, 1.0566f, 1.0548f, 1.0506f, 1.047f,  1.0453f, 1.0416f, 1.0387f, 1.0274f, 1.0253f, 1.0198f,
     1.0169f, 1.0146f, 1.013f,  1.0081f, 1.0073f, 1.0069f, 1.0058f, 1.0052f, 1.0f},
    {1.0f,    1.1051f, 1.1126f, 1.1312f, 1.1472f, 1.1385f, 1.1552f, 1.1775f, 1.2064f, 1.1945f, 1.1942f,
     1.1764f, 1.1668f, 1.1551f, 1.1465f, 1.1309f, 1.1262f, 1.1095f, 1.1018f, 1.0608f, 1.0557f, 1.0438f,
     1.0352f, 1.0317f, 1.0271f, 1.0174f, 1.0152f, 1.0137f, 1.0123f, 1.0101f, 1.0f},
};

}  // namespace

bool hue_range_active(const doc::HueRange& r) noexcept {
    return r.hue != 0.0f || r.saturation != 0.0f || r.lightness != 0.0f;
}

std::array<Lut, 3> hue_saturation_range_tables(const std::array<doc::HueRange, 6>& ranges) {
    std::array<Lut, 3> rows;
    for (Lut& row : rows) row.assign(kLutSize, 0.0f);
    for (const doc::HueRange& r : ranges) {
        if (!hue_range_active(r)) continue;
        const float b0 = r.bounds[0];
        const auto rel = [&](float b) {
            const float v = wrap(b - b0, 360.0f);
            return std::isfinite(v) ? v : 0.0f;
        };
        const float d1 = rel(r.bounds[1]);
        const float d2 = fmax_(d1, rel(r.bounds[2]));
        const float d3 = fmax_(d2, rel(r.bounds[3]));
        const float hue = finite_or(r.hue, 0.0f);
        const float excess = saturation_excess(r.saturation);
        const float light = finite_or(r.lightness, 0.0f) / 100.0f;
        for (std::size_t i = 0; i < kLutSize; ++i) {
            const float theta = static_cast<float>(i) / 4095.0f * 360.0f;
            const float d = wrap(theta - b0, 360.0f);
            float w = 0.0f;
            if (d <= d1) w = d1 > 0.0f ? d / d1 : 1.0f;
            else if (d <= d2) w = 1.0f;
            else if (d <= d3 && d2 < d3) w = (d3 - d) / (d3 - d2);
            rows[0][i] += w * hue;
            rows[1][i] += w * excess;
            rows[2][i] += w * light;
        }
    }
    return rows;
}

float range_hue(float hue) noexcept {
    const float deg = wrap(hue, 1.0f) * 360.0f;
    const float sector = std::floor(deg / 60.0f);
    const std::size_t k = sector >= 5.0f ? 5 : (sector >= 0.0f ? static_cast<std::size_t>(sector) : 0);
    const float f = deg / 60.0f - static_cast<float>(k);
    const float steps[6] = {f, 1.0f, 2.0f, 2.0f + f, 3.0f, 4.0f};
    return wrap(deg - steps[k] * 60.0f / 255.0f, 360.0f) / 360.0f;
}

Rgb hsl_to_rgb(float h, float s, float l) noexcept {
    if (s <= 0.0f) return {l, l, l};
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    const auto channel = [&](float t) {
        t = wrap(t, 1.0f);
        if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
        if (t < 0.5f) return q;
        if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
        return p;
    };
    return {channel(h + 1.0f / 3.0f), channel(h), channel(h - 1.0f / 3.0f)};
}

Lut vibrance_lut(float vibrance) {
    const float v = clampf(finite_or(vibrance, 0.0f), -100.0f, 100.0f);
    std::size_t a;
    if (v <= -50.0f) a = 0;
    else if (v <= 0.0f) a = 1;
    else if (v <= 50.0f) a = 2;
    else a = 3;
    const float key_a = -100.0f + 50.0f * static_cast<float>(a);
    const float f = (v - key_a) / 50.0f;
    Lut t(kLutSize);
    for (std::size_t i = 0; i < kLutSize; ++i) {
        const float x = static_cast<float>(i) / 4095.0f;
        t[i] = piecewise_linear_eval(kVibranceKeys[a + 1], x) * f + piecewise_linear_eval(kVibranceKeys[a], x) * (1.0f - f);
    }
    return t;
}

namespace adjust_detail {

void apply_hue_saturation(const doc::HueSaturation& a, RgbaF32Buffer& buffer, std::optional<color::SampleType> depth) {
    const float ms = clampf(finite_or(a.saturation / 100.0f, 0.0f), -1.0f, 0.999f);
    const float mk = ms > 0.0f ? 1.0f / (1.0f - ms) : 1.0f + ms;
    const float hue_field = finite_or(a.hue, 0.0f);
    const float lightness = finite_or(a.lightness, 0.0f);
    const bool ranges_active =
        !a.colorize && std::any_of(a.ranges.begin(), a.ranges.end(), [](const doc::HueRange& r) {
            return hue_range_active(r);
        });
    std::array<Lut, 3> rows;
    if (ranges_active) rows = hue_saturation_range_tables(a.ranges);
    const bool limit = depth != color::SampleType::F32;

    // Colourise constants.
    const float cz_hue = wrap(hue_field, 360.0f) / 360.0f;
    const float cz_sat = fmin_(std::fabs(finite_or(a.saturation, 0.0f)) / 100.0f, 1.0f);
    const float cz_light = clampf(lightness / 100.0f, -1.0f, 1.0f);
    const float ml = clampf(lightness / 100.0f, -1.0f, 1.0f);

    for_each_visible(buffer, [&](Pixel& px, std::size_t) {
        const float r = px[0], g = px[1], b = px[2];
        const float mx = std::max({r, g, b});
        const float mn = std::min({r, g, b});
        const float l = (mx + mn) / 2.0f;
        float hue = 0.0f, s = 0.0f;
        if (!(std::fabs(mx - mn) < 1e-7f)) {
            const float c = mx - mn;
            s = l > 0.5f ? c / (2.0f - mx - mn) : c / (mx + mn);
            if (r == mx) hue = wrap((g - b) / c, 6.0f);
            else if (g == mx) hue = (b - r) / c + 2.0f;
            else hue = (r - g) / c + 4.0f;
            hue /= 6.0f;
        }
        if (a.colorize) {
            const float l2 = cz_light > 0.0f ? l + (1.0f - l) * cz_light : l * (1.0f + cz_light);
            const Rgb out = hsl_to_rgb(cz_hue, cz_sat, l2);
            for (int k = 0; k < 3; ++k) px[k] = clamp01(out[k]);
            return;
        }
        float dh = 0.0f, ds = 0.0f, dl = 0.0f;
        if (ranges_active) {
            const float chroma = fmin_((mx - mn) * 4.0f, 1.0f);
            const float rh = range_hue(hue);
            dh = chroma * lut_lookup(rows[0], rh);
            ds = chroma * lut_lookup(rows[1], rh);
            dl = chroma * lut_lookup(rows[2], rh);
        }
        const float ke = mk * (1.0f + fmax_(ds, -1.0f)) - 1.0f;
        const float sat = ke > 0.0f ? 1.0f - 1.0f / (1.0f + ke) : fmax_(ke, -1.0f);

        const float hue2 = wrap(hue + (hue_field + dh) / 360.0f, 1.0f);
        Rgb c = hsl_to_rgb(hue2, s, l);

        const float rl = clampf(dl, -1.0f, 1.0f);
        if (rl > 0.0f) {
            const float top = std::max({c[0], c[1], c[2]});
            for (float& v : c) v += (top - v) * rl;
        } else if (rl < 0.0f) {
            const float bottom = std::min({c[0], c[1], c[2]});
            for (float& v : c) v -= (bottom - v) * rl;
        }

        const float cmx = std::max({c[0], c[1], c[2]});
        const float cmn = std::min({c[0], c[1], c[2]});
        const float mid = (cmx + cmn) / 2.0f;
        float k;
        if (sat > 0.0f) {
            k = 1.0f / fmax_(1.0f - sat, 1e-6f);
            if (limit) {
                if (cmn < mid && k >= mid / (mid - cmn)) k = mid / (mid - cmn);
                if (ranges_active && cmx > mid) k = fmin_(fmax_(k, 1.0f), fmax_((1.0f - mid) / (cmx - mid), 1.0f));
            }
        } else {
            k = 1.0f + sat;
        }
        for (float& v : c) v = mid + (v - mid) * k;

        if (ml > 0.0f) {
            for (float& v : c) v += (1.0f - v) * ml;
        } else if (ml < 0.0f) {
            for (float& v : c) v *= 1.0f + ml;
        }
        for (int q = 0; q < 3; ++q) px[q] = clamp01(c[static_cast<std::size_t>(q)]);
    });
}

void apply_vibrance(const doc::Vibrance& a, RgbaF32Buffer& buffer, const Transfer& transfer) {
    const Lut t = vibrance_lut(a.vibrance);
    const float blend = 1.0f + clampf(finite_or(a.saturation, 0.0f) / 100.0f, -1.0f, 1.0f);
    for_each_visible(buffer, [&](Pixel& p, std::size_t) {
        float c[3] = {transfer.decode(p[0]), transfer.decode(p[1]), transfer.decode(p[2])};
        const float mx = std::max({c[0], c[1], c[2]});
        const float mn = std::min({c[0], c[1], c[2]});
        if (mx > 0.0f) {
            const float f = lut_lookup(t, 1.0f - mn / mx);
            for (float& v : c) v = fmax_(mx - (mx - v) * f, 0.0f);
        }
        const float y = 0.29f * c[0] + 0.71f * c[1];
        for (float& v : c) v = fmax_(y + blend * (v - y), 0.0f);
        for (int k = 0; k < 3; ++k) p[k] = clamp01(transfer.encode(c[k]));
    });
}

}  // namespace adjust_detail
}  // namespace lf::compose
