#pragma once
// A layer's layer style: an ordered list of layer effects (shadows, glows, a
// stroke, overlays, satin, bevel and emboss) and a switch for the whole list.
// Plain values: copies are deep except `psd_raw`, which copies share.
//
// Units: angles in degrees; sizes, distances, softening and phases in pixels;
// opacities and every other percentage as fractions (1.0 = 100 %).
// A default-constructed record holds the factory values a newly added effect
// starts from.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "color/blend_mode.h"
#include "color/color.h"
#include "core/reflect.h"
#include "doc/adjustment.h"
#include "doc/fill.h"
#include "doc/shared_list.h"

namespace lf::doc {

// The switch, blend mode and opacity every effect has.
struct FxCommon {
    bool enabled = true;
    color::BlendMode blend = color::BlendMode::Normal;
    float opacity = 1;
    bool operator==(const FxCommon&) const = default;
};
LF_REFLECT(FxCommon, enabled, blend, opacity)

// The identity transfer curve.
struct LinearContour {
    bool operator==(const LinearContour&) const = default;
};
LF_REFLECT(LinearContour)

struct CustomContour {
    std::string name;
    std::vector<CurvePoint> points;
    bool operator==(const CustomContour&) const = default;
};
LF_REFLECT(CustomContour, name, points)

using Contour = std::variant<LinearContour, CustomContour>;

// The named contours the layer-style commands know: "Linear" (any letter
// case), "Cone", "Cone (Inverted)", "Domed", "Domed (Inverted)",
// "Diagonal (Descending)" (exact). None for any other name.
std::optional<Contour> contour_preset(std::string_view name);

struct PatternPaint {
    std::string name;
    std::string id;
    float scale = 1;
    bool operator==(const PatternPaint&) const = default;
};
LF_REFLECT(PatternPaint, name, id, scale)

// The paint of a glow or a stroke effect.
using FxPaint = std::variant<color::Color, Gradient, PatternPaint>;

enum class GlowTechnique : std::uint8_t { Softer, Precise };
LF_ENUM(GlowTechnique, Softer, Precise)

enum class GlowSource : std::uint8_t { Center, Edge };
LF_ENUM(GlowSource, Center, Edge)

// Not the order of the shape stroke's StrokeAlign.
enum class StrokePosition : std::uint8_t { Outside, Inside, Center };
LF_ENUM(StrokePosition, Outside, Inside, Center)

enum class BevelStyle : std::uint8_t { OuterBevel, InnerBevel, Emboss, PillowEmboss, StrokeEmboss };
LF_ENUM(BevelStyle, OuterBevel, InnerBevel, Emboss, PillowEmboss, StrokeEmboss)

enum class BevelTechnique : std::uint8_t { Smooth, ChiselHard, ChiselSoft };
LF_ENUM(BevelTechnique, Smooth, ChiselHard, ChiselSoft)

// Drop and inner shadow. The default is the drop shadow's factory value; an
// inner shadow starts with `knocks_out` false.
struct Shadow {
    FxCommon common{true, color::BlendMode::Multiply, 0.75f};
    color::Color color = color::Color::rgb(0, 0, 0);
    float angle = 120;
    bool use_global_light = true;
    float distance = 5;
    // The inner shadow's choke.
    float spread = 0;
    float size = 5;
    Contour contour;
    bool anti_alias = false;
    float noise = 0;
    bool knocks_out = true;
    bool operator==(const Shadow&) const = default;
};
LF_REFLECT(Shadow, common, color, angle, use_global_light, distance, spread, size, contour, anti_alias, noise,
           knocks_out)

// Outer and inner glow (same factory values).
struct Glow {
    FxCommon common{true, color::BlendMode::Screen, 0.75f};
    FxPaint paint = color::Color::rgb(1, 1, 190.0f / 255.0f);
    GlowTechnique technique = GlowTechnique::Softer;
    // The inner glow's choke.
    float spread = 0;
    float size = 5;
    Contour contour;
    bool anti_alias = false;
    float range = 0.5f;
    float jitter = 0;
    float noise = 0;
    // The inner glow's source.
    GlowSource source = GlowSource::Edge;
    bool operator==(const Glow&) const = default;
};
LF_REFLECT(Glow, common, paint, technique, spread, size, contour, anti_alias, range, jitter, noise, source)

struct StrokeFx {
    FxCommon common;
    float size = 3;
    StrokePosition position = StrokePosition::Outside;
    FxPaint paint = color::Color::rgb(1, 0, 0);
    bool operator==(const StrokeFx&) const = default;
};
LF_REFLECT(StrokeFx, common, size, position, paint)

// How far a stroke's band reaches outside the layer's edge: its whole size
// outside, half of it centred on the edge, nothing inside.
float band_outside(const StrokeFx& s);

struct Satin {
    FxCommon common{true, color::BlendMode::Multiply, 0.5f};
    color::Color color = color::Color::rgb(0, 0, 0);
    float angle = 19;
    float distance = 11;
    float size = 14;
    Contour contour;
    bool anti_alias = true;
    bool invert = true;
    bool operator==(const Satin&) const = default;
};
LF_REFLECT(Satin, common, color, angle, distance, size, contour, anti_alias, invert)

struct BevelContour {
    Contour contour;
    float range = 0.5f;
    bool anti_alias = false;
    bool operator==(const BevelContour&) const = default;
};
LF_REFLECT(BevelContour, contour, range, anti_alias)

struct BevelTexture {
    std::string name;
    std::string id;
    float scale = 1;
    // Negative values allowed.
    float depth = 1;
    bool invert = false;
    // Linked with the layer.
    bool link = true;
    std::array<float, 2> phase{0, 0};
    bool operator==(const BevelTexture&) const = default;
};
LF_REFLECT(BevelTexture, name, id, scale, depth, invert, link, phase)

struct Bevel {
    bool enabled = true;
    BevelStyle style = BevelStyle::InnerBevel;
    BevelTechnique technique = BevelTechnique::Smooth;
    float depth = 1;
    // Direction up (false = down).
    bool up = true;
    float size = 5;
    float soften = 0;
    float angle = 120;
    float altitude = 30;
    bool use_global_light = true;
    Contour gloss_contour;
    FxCommon highlight{true, color::BlendMode::Screen, 0.75f};
    color::Color highlight_color = color::Color::rgb(1, 1, 1);
    FxCommon shadow{true, color::BlendMode::Multiply, 0.75f};
    color::Color shadow_color = color::Color::rgb(0, 0, 0);
    std::optional<BevelContour> contour;
    std::optional<BevelTexture> texture;
    bool operator==(const Bevel&) const = default;
};
LF_REFLECT(Bevel, enabled, style, technique, depth, up, size, soften, angle, altitude, use_global_light,
           gloss_contour, highlight, highlight_color, shadow, shadow_color, contour, texture)

// ---- the ten effect kinds ---------------------------------------------------

struct DropShadow {
    Shadow shadow;
    bool operator==(const DropShadow&) const = default;
};
LF_REFLECT(DropShadow, shadow)

struct InnerShadow {
    Shadow shadow = [] {
        Shadow s;
        s.knocks_out = false;
        return s;
    }();
    bool operator==(const InnerShadow&) const = default;
};
LF_REFLECT(InnerShadow, shadow)

struct OuterGlow {
    Glow glow;
    bool operator==(const OuterGlow&) const = default;
};
LF_REFLECT(OuterGlow, glow)

struct InnerGlow {
    Glow glow;
    bool operator==(const InnerGlow&) const = default;
};
LF_REFLECT(InnerGlow, glow)

struct Stroke {
    StrokeFx stroke;
    bool operator==(const Stroke&) const = default;
};
LF_REFLECT(Stroke, stroke)

struct ColorOverlay {
    FxCommon common;
    color::Color color = color::Color::rgb(1, 0, 0);
    bool operator==(const ColorOverlay&) const = default;
};
LF_REFLECT(ColorOverlay, common, color)

struct GradientOverlay {
    FxCommon common;
    Gradient gradient;
    bool dither = false;
    bool operator==(const GradientOverlay&) const = default;
};
LF_REFLECT(GradientOverlay, common, gradient, dither)

struct PatternOverlay {
    FxCommon common;
    std::string name;
    std::string id;
    float scale = 1;
    float angle = 0;
    bool link = true;
    std::array<float, 2> phase{0, 0};
    bool operator==(const PatternOverlay&) const = default;
};
LF_REFLECT(PatternOverlay, common, name, id, scale, angle, link, phase)

// The Satin kind's payload is the Satin record itself.
struct BevelEmboss {
    Bevel bevel;
    bool operator==(const BevelEmboss&) const = default;
};
LF_REFLECT(BevelEmboss, bevel)

using Effect = std::variant<DropShadow, InnerShadow, OuterGlow, InnerGlow, Stroke, ColorOverlay, GradientOverlay,
                            PatternOverlay, Satin, BevelEmboss>;

inline constexpr std::size_t kEffectKindCount = std::variant_size_v<Effect>;

// The command identifier of the kind: "dropShadow", ..., "bevelEmboss".
std::string_view effect_kind_id(const Effect& e);
// The kind's variant name: "DropShadow", ..., "BevelEmboss".
std::string_view effect_kind_name(const Effect& e);
// A new effect with its factory values, by command identifier; none for an
// unknown identifier.
std::optional<Effect> new_effect(std::string_view kind_id);

// Whether the effect itself is switched on (a bevel by its own `enabled`).
bool effect_enabled(const Effect& e);
void set_effect_enabled(Effect& e, bool on);

// A layer's layer style.
struct Effects {
    // Switches the whole list.
    bool enabled = true;
    // In stored order; a kind may occur more than once.
    std::vector<Effect> items;
    // The layer's effects block as read from a PSD file, kept opaque.
    std::optional<SharedBytes> psd_raw;
    // The point, in document pixels, the effects are rendered against; when
    // absent the renderer uses the top-left corner of the layer's extent.
    std::optional<std::array<double, 2>> reference;

    // Switched on with at least one enabled item.
    bool any_enabled() const;
    bool operator==(const Effects&) const = default;
};
LF_REFLECT(Effects, enabled, items, psd_raw, reference)

}  // namespace lf::doc
