#include "paint/stamp_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lf::paint {

namespace {

// Salts of the random draws, one per purpose.
constexpr std::uint64_t kSaltCount = 0x65C95D3979EC6EB8ull;
constexpr std::uint64_t kSaltSize = 0x8CB92BA72F3D8DD7ull;
constexpr std::uint64_t kSaltAngle = 0x1972574E5E7B1BAEull;
constexpr std::uint64_t kSaltRoundness = 0xA62B82F58DB8A985ull;
constexpr std::uint64_t kSaltFlipX = 0x32E4AE9CBCF6375Cull;
constexpr std::uint64_t kSaltFlipY = 0xBF9DDA43EC33C533ull;
constexpr std::uint64_t kSaltScatter1 = 0x4C5705EB1B71530Aull;
constexpr std::uint64_t kSaltScatter2 = 0xD91031924AAEE0E1ull;
constexpr std::uint64_t kSaltOpacity = 0xF28288E0A929FC8Full;
constexpr std::uint64_t kSaltFlow = 0x7F3BB487D8678A66ull;
constexpr std::uint64_t kSaltWetness = 0x71BE3D68819186F5ull;
constexpr std::uint64_t kSaltMix = 0xFE77690FB0CF14CCull;
constexpr std::uint64_t kSaltDepth = 0x3ED98ECBC49B4F99ull;
constexpr std::uint64_t kSaltFgBg = 0x0BF4E02F07A5183Dull;
constexpr std::uint64_t kSaltSaturation = 0x2567377D662033EBull;
constexpr std::uint64_t kSaltHue = 0x98AE0BD636E2A614ull;
constexpr std::uint64_t kSaltBrightness = 0xB2206324955DC1C2ull;
constexpr std::uint64_t kSaltDualScatter1 = 0xCB92BA72F3D8DD70ull;
constexpr std::uint64_t kSaltDualScatter2 = 0x584BE61A23166B47ull;
constexpr std::uint64_t kSaltDualFlip = 0xE50511C15253F91Eull;

constexpr std::uint64_t kIndexMul = 0xD1B54A32D192ED03ull;
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// Clamps with NaN landing on the lower bound.
float clampf(float v, float lo, float hi) { return std::fmin(std::fmax(v, lo), hi); }
float clamp01(float v) { return clampf(v, 0.0f, 1.0f); }

float fade_fraction(std::uint64_t index, std::uint32_t fade_steps) {
    return static_cast<float>(std::min(static_cast<double>(index) / std::max<double>(fade_steps, 1.0), 1.0));
}

float tilt_of(const Dab& dab) { return clampf(std::hypot(dab.tilt_x, dab.tilt_y), 0.0f, 90.0f); }

// The angle, in degrees, an angle control gives at a dab.
float control_angle(const Dynamic& d, const Dab& dab) {
    switch (d.control) {
        case BrushControl::Off: return 0.0f;
        case BrushControl::Fade: return fade_fraction(dab.index, d.fade_steps) * 360.0f;
        case BrushControl::PenPressure: return clamp01(dab.pressure) * 360.0f;
        case BrushControl::PenTilt:
            if (dab.tilt_x == 0.0f && dab.tilt_y == 0.0f) return 0.0f;
            return std::atan2(-dab.tilt_y, dab.tilt_x) * kRadToDeg;
        case BrushControl::StylusWheel: return clamp01(dab.wheel) * 360.0f;
        case BrushControl::Rotation: return dab.rotation;
        case BrushControl::InitialDirection: return dab.initial_direction * kRadToDeg;
        case BrushControl::Direction: return dab.direction * kRadToDeg;
    }
    return 0.0f;
}

std::uint32_t clamp_count(std::uint32_t count) { return std::clamp<std::uint32_t>(count, 1, 16); }

// The foreground/background mix a colour control gives at a dab.
float color_control_mix(const Dynamic& d, const Dab& dab) {
    switch (d.control) {
        case BrushControl::Off: return 0.0f;
        case BrushControl::Fade: return fade_fraction(dab.index, d.fade_steps);
        case BrushControl::PenPressure: return 1.0f - clamp01(dab.pressure);
        case BrushControl::PenTilt: return clamp01(std::hypot(dab.tilt_x, dab.tilt_y) / 90.0f);
        case BrushControl::StylusWheel: return 1.0f - clamp01(dab.wheel);
        case BrushControl::Rotation: return 1.0f - control_value(BrushControl::Rotation, d.fade_steps, dab);
        case BrushControl::InitialDirection:
        case BrushControl::Direction: return 0.0f;
    }
    return 0.0f;
}

}  // namespace

float stamp_random(std::uint64_t seed, std::uint64_t index, std::uint64_t salt) {
    const std::uint64_t inner = splitmix64((index * kIndexMul) ^ salt);
    const std::uint64_t outer = splitmix64(seed ^ inner);
    return static_cast<float>(outer >> 40) * 0x1p-24f;
}

StampGenerator::StampGenerator(const BrushSettings& settings)
    : settings_(without_images(with_clamped_sizes(settings))), seed_(settings.seed) {}

float StampGenerator::dab_size(const Dab& dab) const {
    const auto& sd = settings_.shape_dynamics;
    if (sd.enabled && sd.size.control != BrushControl::Off) {
        const float mn = clamp01(sd.size.minimum);
        return settings_.size * (mn + (1.0f - mn) * control_value(sd.size.control, sd.size.fade_steps, dab));
    }
    return settings_.size * (settings_.pressure_size ? clamp01(dab.pressure) : 1.0f);
}

void StampGenerator::stamps_for_dab(const Dab& dab, std::vector<DabStamp>& out) {
    const BrushSettings& s = settings_;
    const auto& sd = s.shape_dynamics;
    const auto& sc = s.scattering;
    const auto& tr = s.transfer;

    std::uint32_t n = 1;
    if (sc.enabled) {
        const auto c = static_cast<float>(clamp_count(sc.count));
        const float v = sc.count_jitter.value(dab, stamp_random(seed_, dab.index, kSaltCount));
        n = clamp_count(static_cast<std::uint32_t>(std::lround(c * v)));
    }
    const float d0 = dab_size(dab);
    const float tilt = tilt_of(dab);

    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t k = counter_++;
        const auto draw = [&](std::uint64_t salt) { return stamp_random(seed_, k, salt); };

        float d = d0;
        if (sd.enabled && sd.size.jitter > 0.0f)
            d = std::max(clamp01(sd.size.minimum), 1.0f - draw(kSaltSize) * std::min(sd.size.jitter, 1.0f)) * d0;
        const float radius = std::fmax(d * 0.5f, 0.5f);

        float angle = s.angle;
        if (sd.enabled) {
            angle = (2.0f * draw(kSaltAngle) - 1.0f) * clamp01(sd.angle.jitter) * 180.0f + control_angle(sd.angle, dab) +
                    s.angle;
            if (sd.brush_projection) angle += dab.rotation;
        }

        float q = clampf(s.roundness, 0.01f, 1.0f);
        if (sd.enabled) {
            q = clampf(sd.roundness.value(dab, draw(kSaltRoundness)) * q, 0.01f, 1.0f);
            if (sd.size.control == BrushControl::PenTilt && sd.tilt_scale > 0.0f)
                q = clampf(q * (1.0f - std::min(sd.tilt_scale, 2.0f) * 0.5f * tilt / 90.0f), 0.01f, 1.0f);
        }

        bool flip_x = s.flip_x;
        bool flip_y = s.flip_y;
        if (sd.enabled && sd.flip_x_jitter && draw(kSaltFlipX) < 0.5f) flip_x = !flip_x;
        if (sd.enabled && sd.flip_y_jitter && draw(kSaltFlipY) < 0.5f) flip_y = !flip_y;

        float projection_direction = 0.0f;
        float squash = 1.0f;
        if (sd.enabled && sd.brush_projection && tilt > 0.0f) {
            projection_direction = std::atan2(-dab.tilt_y, dab.tilt_x);
            squash = std::max(std::cos(tilt * kDegToRad), 0.05f);
        }

        double x = dab.x;
        double y = dab.y;
        if (sc.enabled && sc.scatter.jitter > 0.0f) {
            const float a = control_value(sc.scatter.control, sc.scatter.fade_steps, dab) * sc.scatter.jitter * radius;
            const float o1 = (2.0f * draw(kSaltScatter1) - 1.0f) * a;
            if (sc.both_axes) {
                x += o1;
                y += (2.0f * draw(kSaltScatter2) - 1.0f) * a;
            } else {
                x += o1 * std::sin(dab.direction);
                y += o1 * std::cos(dab.direction);
            }
        }

        float opacity = 1.0f, flow = s.flow, wetness = 1.0f, mix = 1.0f;
        if (tr.enabled) {
            opacity = tr.opacity.value(dab, draw(kSaltOpacity));
            flow = tr.flow.value(dab, draw(kSaltFlow)) * s.flow;
            wetness = tr.wetness.value(dab, draw(kSaltWetness));
            mix = tr.mix.value(dab, draw(kSaltMix));
        }
        if (s.pressure_opacity && (!tr.enabled || tr.opacity.control == BrushControl::Off))
            opacity *= clamp01(dab.pressure);

        std::array<float, 4> color = s.color;
        if (s.color_dynamics.enabled) {
            if (s.color_dynamics.per_tip) {
                color = color_dynamics_color(*this, dab, seed_, k);
            } else {
                if (!stroke_color_) stroke_color_ = color_dynamics_color(*this, dab, seed_, 0);
                color = *stroke_color_;
            }
        }

        float depth = clamp01(s.texture.depth);
        if (s.texture.enabled && s.texture.each_tip) depth *= s.texture.depth_jitter.value(dab, draw(kSaltDepth));

        out.push_back(DabStamp{.x = x,
                               .y = y,
                               .color = color,
                               .index = k,
                               .radius = radius,
                               .flow = clamp01(flow),
                               .angle = angle * kDegToRad,
                               .roundness = q,
                               .opacity = clamp01(opacity),
                               .depth = depth,
                               .projection_direction = projection_direction,
                               .projection_squash = squash,
                               .wetness = wetness,
                               .mix = mix,
                               .flip_x = flip_x,
                               .flip_y = flip_y});
    }
}

void StampGenerator::dual_stamps_for_dab(const Dab& dab, std::vector<DabStamp>& out) {
    const auto& db = settings_.dual_brush;
    const std::uint64_t seed = seed_ ^ kDualSeedMix;
    const std::uint32_t n = clamp_count(db.count);
    const float radius = std::fmax(db.size * 0.5f, 0.5f);
    const float a = db.scatter * radius;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint64_t k = counter_++;
        double x = dab.x;
        double y = dab.y;
        if (a > 0.0f) {
            const float o1 = (2.0f * stamp_random(seed, k, kSaltDualScatter1) - 1.0f) * a;
            if (db.both_axes) {
                x += o1;
                y += (2.0f * stamp_random(seed, k, kSaltDualScatter2) - 1.0f) * a;
            } else {
                x += o1 * std::sin(dab.direction);
                y += o1 * std::cos(dab.direction);
            }
        }
        out.push_back(DabStamp{.x = x,
                               .y = y,
                               .color = {0, 0, 0, 1},
                               .index = k,
                               .radius = radius,
                               .flow = 1,
                               .angle = db.angle * kDegToRad,
                               .roundness = clampf(db.roundness, 0.01f, 1.0f),
                               .opacity = 1,
                               .depth = 1,
                               .projection_direction = 0,
                               .projection_squash = 1,
                               .wetness = 1,
                               .mix = 1,
                               .flip_x = db.flip && stamp_random(seed, k, kSaltDualFlip) < 0.5f,
                               .flip_y = false});
    }
}

std::array<float, 4> color_dynamics_color(const StampGenerator& generator, const Dab& dab, std::uint64_t seed,
                                          std::uint64_t index) {
    const BrushSettings& s = generator.settings();
    const ColorDynamics& cd = s.color_dynamics;
    const auto draw = [&](std::uint64_t salt) { return stamp_random(seed, index, salt); };

    const float m = color_control_mix(cd.fg_bg, dab);
    const float t = clamp01(draw(kSaltFgBg) * clamp01(cd.fg_bg.jitter) * (1.0f - m) + m);
    std::array<float, 4> mixed{};
    for (std::size_t i = 0; i < 4; ++i) mixed[i] = s.color[i] + (s.background[i] - s.color[i]) * t;

    const float r = mixed[0], g = mixed[1], b = mixed[2];
    const float value = std::max({r, g, b});
    const float chroma = value - std::min({r, g, b});
    float hue = 0.0f;
    if (chroma > 0.0f) {
        if (value == r) {
            hue = std::fmod((g - b) / chroma, 6.0f);
            if (hue < 0.0f) hue += 6.0f;
        } else if (value == g) {
            hue = (b - r) / chroma + 2.0f;
        } else {
            hue = (r - g) / chroma + 4.0f;
        }
    }
    hue /= 6.0f;
    const float sat = value > 0.0f ? chroma / value : 0.0f;

    float h = std::fmod(hue + (2.0f * draw(kSaltHue) - 1.0f) * clamp01(cd.hue_jitter) * 0.5f, 1.0f);
    if (h < 0.0f) h += 1.0f;
    if (!(h < 1.0f)) h = 0.0f;  // -tiny + 1 rounds to 1
    const float s1 = clamp01(clamp01(cd.saturation_jitter) * (2.0f * draw(kSaltSaturation) - 1.0f) + sat);
    const float p = clampf(cd.purity, -1.0f, 1.0f);
    const float s2 = p >= 0.0f ? p * (1.0f - s1) + s1 : (p + 1.0f) * s1;
    const float v = clamp01(clamp01(cd.brightness_jitter) * (2.0f * draw(kSaltBrightness) - 1.0f) + value);

    const float h6 = h * 6.0f;
    const float sector = std::floor(h6);
    const float f = h6 - sector;
    const float pp = v * (1.0f - s2);
    const float qq = v * (1.0f - s2 * f);
    const float tt = v * (1.0f - s2 * (1.0f - f));
    std::array<float, 4> out{0, 0, 0, mixed[3]};
    switch (static_cast<int>(sector) % 6) {
        case 0: out[0] = v, out[1] = tt, out[2] = pp; break;
        case 1: out[0] = qq, out[1] = v, out[2] = pp; break;
        case 2: out[0] = pp, out[1] = v, out[2] = tt; break;
        case 3: out[0] = pp, out[1] = qq, out[2] = v; break;
        case 4: out[0] = tt, out[1] = pp, out[2] = v; break;
        default: out[0] = v, out[1] = pp, out[2] = qq; break;
    }
    return out;
}

}  // namespace lf::paint
