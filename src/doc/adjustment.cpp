#include "doc/adjustment.h"

#include <cmath>

namespace lf::doc {

ChannelSpace channel_space_for(color::ColorMode mode) {
    switch (mode) {
        case color::ColorMode::Cmyk: return ChannelSpace::Cmyk;
        case color::ColorMode::Lab: return ChannelSpace::Lab;
        default: return ChannelSpace::Rgb;
    }
}

std::vector<CurvePoint> identity_curve() { return {{0, 0}, {1, 1}}; }

namespace {
// Remainder by 360 with the sign of x, moved into [0, 360) when negative.
float wrap360(float x) {
    float r = std::fmod(x, 360.0f);
    if (r < 0) r += 360.0f;
    return r;
}
}  // namespace

std::array<float, 4> HueRange::normalized(std::array<float, 4> b) {
    for (float v : b)
        if (!std::isfinite(v)) return {-45, -15, 15, 45};
    const float limit = b[0] + 359.0f;
    const float a0 = b[0];
    const float a1 = std::min(a0 + wrap360(b[1] - a0), limit);
    const float a2 = std::min(a1 + wrap360(b[2] - a1), limit);
    const float a3 = std::min(a2 + wrap360(b[3] - a2), limit);
    const float mid = (a1 + a2) / 2.0f;
    const float shift = (wrap360(mid + 30.0f) - 30.0f) - mid;
    return {a0 + shift, a1 + shift, a2 + shift, a3 + shift};
}

std::array<HueRange, 6> default_hue_ranges() {
    std::array<HueRange, 6> r{};
    for (int i = 0; i < 6; ++i) {
        const float c = 60.0f * static_cast<float>(i);
        r[static_cast<std::size_t>(i)].bounds = {c - 45, c - 15, c + 15, c + 45};
    }
    return r;
}

void Levels::switch_space(ChannelSpace to) {
    if (to == space) return;
    space = to;
    per_channel = {};
    black = {};
}

void Curves::switch_space(ChannelSpace to) {
    if (to == space) return;
    space = to;
    per_channel = {identity_curve(), identity_curve(), identity_curve()};
    black = identity_curve();
}

void ChannelMixer::set_rgb(const MixerMatrix& m, bool mono) {
    if (!(m == matrix) || mono != monochrome) cmyk.reset();
    matrix = m;
    monochrome = mono;
}

bool ColorLookup::is_usable() const {
    if (!lut || size < 2) return false;
    const std::uint64_t s = size;
    // Below 2^20 points per side size^3 * 3 fits 64 bits; no table that large
    // can be held anyway.
    if (s >= (1u << 20)) return false;
    return lut->size() >= s * s * s * 3;
}

void GradientMap::set_stops(std::vector<GradientMapStop> new_stops) {
    if (!(new_stops == stops)) ink_stops.clear();
    stops = std::move(new_stops);
}

namespace {
constexpr std::string_view kKindNames[] = {
    "BrightnessContrast", "Levels",       "Curves",      "Exposure",  "Vibrance",    "HueSaturation",
    "ColorBalance",       "BlackWhite",   "PhotoFilter", "ChannelMixer", "ColorLookup", "Invert",
    "Posterize",          "Threshold",    "GradientMap", "SelectiveColor", "Unsupported"};
static_assert(std::size(kKindNames) == kAdjustmentKindCount);

template <std::size_t... I>
Adjustment make_kind(std::size_t kind, std::index_sequence<I...>) {
    Adjustment out;
    ((kind == I ? (out.emplace<I>(), 0) : 0), ...);
    return out;
}
}  // namespace

std::string_view adjustment_kind_name(const Adjustment& a) { return kKindNames[a.index()]; }

std::string_view adjustment_kind_name(std::size_t kind) {
    return kind < kAdjustmentKindCount ? kKindNames[kind] : std::string_view{};
}

std::optional<std::size_t> adjustment_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kAdjustmentKindCount; ++i)
        if (kKindNames[i] == name) return i;
    return std::nullopt;
}

std::optional<Adjustment> new_adjustment(std::size_t kind, color::ColorMode mode) {
    if (kind >= kAdjustmentKindCount) return std::nullopt;
    Adjustment a = make_kind(kind, std::make_index_sequence<kAdjustmentKindCount>{});
    if (auto* l = std::get_if<Levels>(&a)) l->space = channel_space_for(mode);
    if (auto* c = std::get_if<Curves>(&a)) c->space = channel_space_for(mode);
    return a;
}

}  // namespace lf::doc
