#include "doc/effects.h"

namespace lf::doc {

std::optional<Contour> contour_preset(std::string_view name) {
    auto lower_eq = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char c = a[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != b[i]) return false;
        }
        return true;
    };
    if (lower_eq(name, "linear")) return Contour{LinearContour{}};
    struct Preset {
        std::string_view name;
        std::vector<CurvePoint> points;
    };
    static const Preset presets[] = {
        {"Cone", {{0, 0}, {0.5f, 1}, {1, 1}}},
        {"Cone (Inverted)", {{0, 1}, {0.5f, 0}, {1, 0}}},
        {"Domed", {{0, 0}, {0.25f, 1}, {0.75f, 1}, {1, 0}}},
        {"Domed (Inverted)", {{0, 1}, {0.25f, 0}, {0.75f, 0}, {1, 1}}},
        {"Diagonal (Descending)", {{0, 1}, {1, 0}}},
    };
    for (const auto& p : presets)
        if (p.name == name) return Contour{CustomContour{std::string(p.name), p.points}};
    return std::nullopt;
}

namespace {
constexpr std::string_view kIds[] = {"dropShadow",  "innerShadow",    "outerGlow",       "innerGlow",
                                     "stroke",      "colorOverlay",   "gradientOverlay", "patternOverlay",
                                     "satin",       "bevelEmboss"};
constexpr std::string_view kNames[] = {"DropShadow",   "InnerShadow",     "OuterGlow",      "InnerGlow",
                                       "Stroke",       "ColorOverlay",    "GradientOverlay", "PatternOverlay",
                                       "Satin",        "BevelEmboss"};
static_assert(std::size(kIds) == kEffectKindCount && std::size(kNames) == kEffectKindCount);

template <std::size_t... I>
Effect make_kind(std::size_t kind, std::index_sequence<I...>) {
    Effect out;
    ((kind == I ? (out.emplace<I>(), 0) : 0), ...);
    return out;
}

// The FxCommon of every kind but BevelEmboss (const kept).
template <class E>
auto* common_of(E& e) {
    using T = std::remove_cvref_t<E>;
    if constexpr (std::is_same_v<T, DropShadow> || std::is_same_v<T, InnerShadow>) return &e.shadow.common;
    else if constexpr (std::is_same_v<T, OuterGlow> || std::is_same_v<T, InnerGlow>) return &e.glow.common;
    else if constexpr (std::is_same_v<T, Stroke>) return &e.stroke.common;
    else return &e.common;
}
}  // namespace

std::string_view effect_kind_id(const Effect& e) { return kIds[e.index()]; }
std::string_view effect_kind_name(const Effect& e) { return kNames[e.index()]; }

std::optional<Effect> new_effect(std::string_view kind_id) {
    for (std::size_t i = 0; i < kEffectKindCount; ++i)
        if (kIds[i] == kind_id) return make_kind(i, std::make_index_sequence<kEffectKindCount>{});
    return std::nullopt;
}

bool effect_enabled(const Effect& e) {
    return std::visit(
        [](const auto& v) {
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<T, BevelEmboss>) return v.bevel.enabled;
            else return common_of(v)->enabled;
        },
        e);
}

void set_effect_enabled(Effect& e, bool on) {
    std::visit(
        [on](auto& v) {
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<T, BevelEmboss>) v.bevel.enabled = on;
            else common_of(v)->enabled = on;
        },
        e);
}

bool Effects::any_enabled() const {
    if (!enabled) return false;
    for (const auto& e : items)
        if (effect_enabled(e)) return true;
    return false;
}

float band_outside(const StrokeFx& s) {
    switch (s.position) {
        case StrokePosition::Outside: return s.size;
        case StrokePosition::Center: return s.size * 0.5f;
        case StrokePosition::Inside: return 0.0f;
    }
    return 0.0f;
}

}  // namespace lf::doc
