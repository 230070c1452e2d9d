#include "paint/brush_settings.h"

#include <algorithm>
#include <cmath>

namespace lf::paint {

namespace {

constexpr std::string_view kControlNames[] = {"off",      "fade",        "penPressure",      "penTilt",
                                              "stylusWheel", "rotation", "initialDirection", "direction"};
constexpr std::string_view kTextureModeNames[] = {"multiply",  "subtract",   "darken",  "overlay",      "colorDodge",
                                                  "colorBurn", "linearBurn", "hardMix", "linearHeight", "height"};
constexpr std::string_view kPaperNames[] = {"noise", "canvas", "paper", "dots"};

template <class E, std::size_t N>
std::string_view name_of(const std::string_view (&names)[N], E e) {
    const auto i = static_cast<std::size_t>(e);
    return i < N ? names[i] : std::string_view{};
}

template <class E, std::size_t N>
std::optional<E> parse_of(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

std::string_view brush_control_name(BrushControl c) { return name_of(kControlNames, c); }
std::string_view texture_mode_name(BrushTextureMode m) { return name_of(kTextureModeNames, m); }
std::string_view paper_texture_name(PaperTexture p) { return name_of(kPaperNames, p); }
std::optional<BrushControl> parse_brush_control(std::string_view name) {
    return parse_of<BrushControl>(kControlNames, name);
}
std::optional<BrushTextureMode> parse_texture_mode(std::string_view name) {
    return parse_of<BrushTextureMode>(kTextureModeNames, name);
}
std::optional<PaperTexture> parse_paper_texture(std::string_view name) {
    return parse_of<PaperTexture>(kPaperNames, name);
}

float control_value(BrushControl control, std::uint32_t fade_steps, const Dab& dab) {
    switch (control) {
        case BrushControl::Off: return 1.0f;
        case BrushControl::Fade: {
            const double steps = std::max<double>(fade_steps, 1.0);
            return 1.0f - static_cast<float>(std::min(static_cast<double>(dab.index) / steps, 1.0));
        }
        case BrushControl::PenPressure: return clamp01(dab.pressure);
        case BrushControl::PenTilt: return 1.0f - clamp01(std::hypot(dab.tilt_x, dab.tilt_y) / 90.0f);
        case BrushControl::StylusWheel: return clamp01(dab.wheel);
        case BrushControl::Rotation: {
            float r = std::fmod(dab.rotation, 360.0f);
            if (r < 0) r += 360.0f;
            return r / 360.0f;
        }
        case BrushControl::InitialDirection:
        case BrushControl::Direction: return 1.0f;
    }
    return 1.0f;
}

float Dynamic::value(const Dab& dab, float r) const {
    if (!(jitter > 0) && control == BrushControl::Off) return 1.0f;
    const float m = clamp01(minimum);
    const float c = control_value(control, fade_steps, dab);
    const float j = clamp01(jitter);
    const float v = (1.0f - r * j) * ((1.0f - m) * c + m);
    if (std::isnan(v)) return m;
    return std::max(v, m);
}

const GrayTile* sampled_tile(const TipShape& tip) {
    const auto* s = std::get_if<SampledTip>(&tip);
    return s && s->tile.is_valid() ? &s->tile : nullptr;
}

float clamp_brush_size(float size) {
    if (std::isnan(size)) return 0.5f;
    return std::clamp(size, 0.5f, 5000.0f);
}

BrushSettings with_clamped_sizes(BrushSettings settings) {
    settings.size = clamp_brush_size(settings.size);
    settings.dual_brush.size = clamp_brush_size(settings.dual_brush.size);
    return settings;
}

BrushSettings without_images(BrushSettings settings) {
    settings.tip = RoundTip{};
    settings.dual_brush.tip = RoundTip{};
    if (std::holds_alternative<TilePattern>(settings.texture.pattern)) settings.texture.pattern = ProceduralPattern{};
    return settings;
}

}  // namespace lf::paint
