#pragma once
// The brush as the painting kernels read it: tip, size, spacing, colours and
// the dynamics groups. Colours are straight sRGB RGBA in 0..1, angles degrees,
// distances document pixels. Persistence (JSON) lives with the callers.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "color/blend_mode.h"
#include "core/reflect.h"
#include "paint/gray_tile.h"
#include "paint/stroke_point.h"

namespace lf::paint {

// What drives a dynamic. Numbered 0..7 in this order.
enum class BrushControl : std::uint8_t { Off, Fade, PenPressure, PenTilt, StylusWheel, Rotation, InitialDirection, Direction };
LF_ENUM(BrushControl, Off, Fade, PenPressure, PenTilt, StylusWheel, Rotation, InitialDirection, Direction)

// How a texture or the dual brush combines with the tip. Numbered 0..9.
enum class BrushTextureMode : std::uint8_t {
    Multiply, Subtract, Darken, Overlay, ColorDodge, ColorBurn, LinearBurn, HardMix, LinearHeight, Height
};
LF_ENUM(BrushTextureMode, Multiply, Subtract, Darken, Overlay, ColorDodge, ColorBurn, LinearBurn, HardMix, LinearHeight,
        Height)

// Style of a procedural texture pattern. Numbered 0..3.
enum class PaperTexture : std::uint8_t { Noise, Canvas, Paper, Dots };
LF_ENUM(PaperTexture, Noise, Canvas, Paper, Dots)

// Stored names: "off", "penPressure", "colorDodge", "canvas", ...
std::string_view brush_control_name(BrushControl c);
std::string_view texture_mode_name(BrushTextureMode m);
std::string_view paper_texture_name(PaperTexture p);
std::optional<BrushControl> parse_brush_control(std::string_view name);
std::optional<BrushTextureMode> parse_texture_mode(std::string_view name);
std::optional<PaperTexture> parse_paper_texture(std::string_view name);

// The value a control gives at a dab, 0..1 (1 for off and the direction
// controls, whose angle forms are used by the angle dynamic).
float control_value(BrushControl control, std::uint32_t fade_steps, const Dab& dab);

// A jitter-and-control dynamic.
struct Dynamic {
    float jitter = 0;  // 0..1 after clamping
    BrushControl control = BrushControl::Off;
    std::uint32_t fade_steps = 25;
    float minimum = 0;  // 0..1 after clamping

    // The factor at a dab for a random draw r in [0, 1): 1 when neither
    // jitter nor control is set, otherwise at least the minimum.
    float value(const Dab& dab, float r) const;

    bool operator==(const Dynamic&) const = default;
};

// ---- tip and texture sources -----------------------------------------------------

// The built-in circular tip, evaluated analytically.
struct RoundTip {
    bool operator==(const RoundTip&) const = default;
};
// A sampled grey tip; an invalid tile falls back to the circular tip.
struct SampledTip {
    GrayTile tile;
    bool operator==(const SampledTip&) const = default;
};
using TipShape = std::variant<RoundTip, SampledTip>;

struct ProceduralPattern {
    PaperTexture style = PaperTexture::Paper;
    std::uint32_t size = 128;  // samples per side
    std::uint32_t seed = 1;
    bool operator==(const ProceduralPattern&) const = default;
};
// A sampled texture tile; an invalid tile means no texture.
struct TilePattern {
    GrayTile tile;
    bool operator==(const TilePattern&) const = default;
};
using Pattern = std::variant<ProceduralPattern, TilePattern>;

// The tip's tile when it is sampled and valid, else null (circular tip).
const GrayTile* sampled_tile(const TipShape& tip);

// ---- groups: each `enabled` switches the whole group ---------------------------------

struct ShapeDynamics {
    bool enabled = false;
    Dynamic size, angle, roundness;
    float tilt_scale = 0;  // used up to 2
    bool flip_x_jitter = false, flip_y_jitter = false, brush_projection = false;
    bool operator==(const ShapeDynamics&) const = default;
};

struct Scattering {
    bool enabled = false;
    Dynamic scatter;  // its jitter is the scatter distance in radii
    Dynamic count_jitter;
    bool both_axes = false;
    std::uint32_t count = 1;  // stamps per dab, 1..16
    bool operator==(const Scattering&) const = default;
};

struct Texture {
    bool enabled = false;
    Pattern pattern = ProceduralPattern{};
    bool invert = false;
    float scale = 1;       // magnification, at least 0.01
    float brightness = 0;  // -1..1
    float contrast = 0;    // -1..1
    bool each_tip = false;  // per stamp instead of per stroke
    BrushTextureMode mode = BrushTextureMode::Multiply;
    float depth = 1;  // 0..1
    Dynamic depth_jitter;
    bool operator==(const Texture&) const = default;
};

struct DualBrush {
    bool enabled = false;
    BrushTextureMode mode = BrushTextureMode::Multiply;
    TipShape tip = RoundTip{};
    float size = 20;  // clamped like the main size
    float hardness = 1, roundness = 1, angle = 0, spacing = 0.25f;
    float scatter = 0;  // radii
    bool both_axes = false;
    std::uint32_t count = 1;
    bool flip = false;  // random horizontal flip
    bool operator==(const DualBrush&) const = default;
};

struct ColorDynamics {
    bool enabled = false;
    bool per_tip = true;
    Dynamic fg_bg;
    float hue_jitter = 0, saturation_jitter = 0, brightness_jitter = 0;  // 0..1
    float purity = 0;                                                    // -1..1
    bool operator==(const ColorDynamics&) const = default;
};

struct Transfer {
    bool enabled = false;
    Dynamic opacity, flow, wetness, mix;
    bool operator==(const Transfer&) const = default;
};

// Fixed pen values replacing the pen's own.
struct Pose {
    bool enabled = false;
    float tilt_x = 0, tilt_y = 0, rotation = 0, pressure = 1;
    bool override_tilt = false, override_rotation = false, override_pressure = false;
    bool operator==(const Pose&) const = default;
};

struct Smoothing {
    float amount = 0.1f;  // 0..1
    bool pulled_string = false, catch_up = true, catch_up_on_end = true, adjust_for_zoom = true;
    bool operator==(const Smoothing&) const = default;
};

// Which sections keep their values when a preset is applied.
struct SectionLocks {
    bool shape_dynamics = false, scattering = false, texture = false, dual_brush = false, color_dynamics = false,
         transfer = false, pose = false, noise = false, wet_edges = false, build_up = false, smoothing = false,
         protect_texture = false;
    bool operator==(const SectionLocks&) const = default;
};

// Read only by the mixer brush.
struct MixerSettings {
    float wet = 0.5f, load = 0.5f, mix = 0.5f, flow = 1;
    bool sample_all_layers = false;
    bool operator==(const MixerSettings&) const = default;
};

struct BrushSettings {
    TipShape tip = RoundTip{};
    float size = 20;       // diameter, clamped to 0.5..5000 when a stroke or tip is built
    float hardness = 1;    // solid fraction of the circular tip's radius
    float spacing = 0.1f;  // fraction of the current diameter, never below 0.01
    bool spacing_enabled = true;  // false: time-based dab placement
    float opacity = 1, flow = 1;
    bool pressure_size = true, pressure_opacity = false;
    std::array<float, 4> color{0, 0, 0, 1};
    std::array<float, 4> background{1, 1, 1, 1};
    bool erase = false;
    color::BlendMode mode = color::BlendMode::Normal;
    float angle = 0;      // degrees
    float roundness = 1;  // clamped to 0.01..1
    bool flip_x = false, flip_y = false;
    bool aliased = false;  // hard edge, centre snapped to the pixel grid
    bool noise = false, wet_edges = false, build_up = false, protect_texture = false;
    float build_up_rate = 20;  // dabs per second, clamped to 0.1..1000
    std::uint64_t seed = 0;
    ShapeDynamics shape_dynamics;
    Scattering scattering;
    Texture texture;
    DualBrush dual_brush;
    ColorDynamics color_dynamics;
    Transfer transfer;
    Pose pose;
    Smoothing smoothing;
    SectionLocks locks;
    MixerSettings mixer;
    bool operator==(const BrushSettings&) const = default;
};

// A diameter clamped to 0.5..5000; NaN becomes 0.5.
float clamp_brush_size(float size);
// The settings with `size` and the dual brush's `size` clamped.
BrushSettings with_clamped_sizes(BrushSettings settings);
// The settings without their images: a sampled tip or dual tip becomes the
// circular tip and a sampled texture the default pattern. For the copies a
// stroke keeps once the images are prepared (and copies on every preview).
BrushSettings without_images(BrushSettings settings);

}  // namespace lf::paint
