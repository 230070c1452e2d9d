#pragma once
// The values a new engine starts with and that the reset commands and the
// preference readers fall back to: colour settings, scratch disks, the
// painting state (current brush, foreground and background colours) and the
// library state (clone-source slots and overlay). Each default is built fresh
// by its function; nothing is shared between two calls.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "color/blend_mode.h"
#include "engine/command.h"

namespace lf::engine {

// ---- colour settings -------------------------------------------------------------

struct ColorSettings {
    std::string working_rgb = "srgb";
    std::string working_cmyk = "coated-cmyk";
    std::string working_gray = "sgray";
    // "preserve", "convert" or "off".
    std::string policy_rgb = "preserve";
    std::string policy_cmyk = "preserve";
    std::string policy_gray = "preserve";
    bool ask_on_mismatch = true;
    bool ask_on_paste = true;
    bool ask_on_missing = false;
    std::string intent = "relative";
    bool bpc = true;
    bool dither = true;
    float blend_text_gamma = 1.45f;
    std::string monitor_profile = "auto";
    bool operator==(const ColorSettings&) const = default;
};

// {"askOnMismatch", ..., "workingRgb"}: the serialised keys.
Json color_settings_json(const ColorSettings& s);
// Reads the keys that are present and of the right kind; the others keep the defaults.
ColorSettings color_settings_from_json(const Json& v);

// ---- scratch disks -----------------------------------------------------------------

struct ScratchDisk {
    std::string path;
    bool enabled = true;
    bool operator==(const ScratchDisk&) const = default;
};
// One enabled entry, "(system temp)".
std::vector<ScratchDisk> default_scratch_disks();

// ---- brush settings ------------------------------------------------------------------

enum class DynamicControl : std::uint8_t { Off, Fade, PenPressure, PenTilt, StylusWheel, Rotation, InitialDirection, Direction };

struct Dynamic {
    float jitter = 0;
    DynamicControl control = DynamicControl::Off;
    std::uint32_t fade_steps = 25;
    float minimum = 0;
    bool operator==(const Dynamic&) const = default;
};

// Texture and dual-brush modes in stored order.
enum class TextureMode : std::uint8_t { Multiply, Subtract, Darken, Overlay, ColorDodge, ColorBurn, LinearBurn, HardMix, LinearHeight, Height };

// A 16-bit single-channel image of a brush tip or texture.
struct GrayTile {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint16_t> samples;
    bool operator==(const GrayTile&) const = default;
};

struct RoundTip {
    bool operator==(const RoundTip&) const = default;
};
struct SampledTip {
    GrayTile tile;
    bool operator==(const SampledTip&) const = default;
};
using BrushTip = std::variant<RoundTip, SampledTip>;

enum class ProceduralStyle : std::uint8_t { Noise, Canvas, Paper, Dots };
struct ProceduralPattern {
    ProceduralStyle style = ProceduralStyle::Paper;
    std::uint32_t size = 128;
    std::uint32_t seed = 1;
    bool operator==(const ProceduralPattern&) const = default;
};
struct TilePattern {
    GrayTile tile;
    bool operator==(const TilePattern&) const = default;
};
using TexturePattern = std::variant<ProceduralPattern, TilePattern>;

struct ShapeDynamics {
    bool enabled = false;
    Dynamic size, angle, roundness;
    float tilt_scale = 0;
    bool flip_x_jitter = false, flip_y_jitter = false, brush_projection = false;
    bool operator==(const ShapeDynamics&) const = default;
};
struct Scattering {
    bool enabled = false;
    Dynamic scatter, count_jitter;
    bool both_axes = false;
    std::uint32_t count = 1;
    bool operator==(const Scattering&) const = default;
};
struct Texture {
    bool enabled = false;
    TexturePattern pattern = ProceduralPattern{};
    bool invert = false;
    float scale = 1, brightness = 0, contrast = 0;
    bool each_tip = false;
    TextureMode mode = TextureMode::Multiply;
    float depth = 1;
    Dynamic depth_jitter;
    bool operator==(const Texture&) const = default;
};
struct DualBrush {
    bool enabled = false;
    TextureMode mode = TextureMode::Multiply;
    BrushTip tip = RoundTip{};
    float size = 20, hardness = 1, roundness = 1, angle = 0, spacing = 0.25f, scatter = 0;
    bool both_axes = false;
    std::uint32_t count = 1;
    bool flip = false;
    bool operator==(const DualBrush&) const = default;
};
struct ColorDynamics {
    bool enabled = false;
    bool per_tip = true;
    Dynamic fg_bg;
    float hue_jitter = 0, saturation_jitter = 0, brightness_jitter = 0, purity = 0;
    bool operator==(const ColorDynamics&) const = default;
};
struct Transfer {
    bool enabled = false;
    Dynamic opacity, flow, wetness, mix;
    bool operator==(const Transfer&) const = default;
};
struct Pose {
    bool enabled = false;
    float tilt_x = 0, tilt_y = 0, rotation = 0, pressure = 1;
    bool override_tilt = false, override_rotation = false, override_pressure = false;
    bool operator==(const Pose&) const = default;
};
struct Smoothing {
    float amount = 0.1f;
    bool pulled_string = false, catch_up = true, catch_up_on_end = true, adjust_for_zoom = true;
    bool operator==(const Smoothing&) const = default;
};
struct BrushLocks {
    bool shape_dynamics = false, scattering = false, texture = false, dual_brush = false, color_dynamics = false,
         transfer = false, pose = false, noise = false, wet_edges = false, build_up = false, smoothing = false,
         protect_texture = false;
    bool operator==(const BrushLocks&) const = default;
};
struct Mixer {
    float wet = 0.5f, load = 0.5f, mix = 0.5f, flow = 1;
    bool sample_all_layers = false;
    bool operator==(const Mixer&) const = default;
};

struct BrushSettings {
    BrushTip tip = RoundTip{};
    float size = 20, hardness = 1, spacing = 0.1f;
    bool spacing_enabled = true;
    float opacity = 1, flow = 1;
    bool pressure_size = true, pressure_opacity = false;
    std::array<float, 4> color{0, 0, 0, 1};
    std::array<float, 4> background{1, 1, 1, 1};
    bool erase = false;
    color::BlendMode mode = color::BlendMode::Normal;
    float angle = 0, roundness = 1;
    bool flip_x = false, flip_y = false, aliased = false;
    bool noise = false, wet_edges = false, build_up = false, protect_texture = false;
    float build_up_rate = 20;
    std::uint64_t seed = 0;
    ShapeDynamics shape_dynamics;
    Scattering scattering;
    Texture texture;
    DualBrush dual_brush;
    ColorDynamics color_dynamics;
    Transfer transfer;
    Pose pose;
    Smoothing smoothing;
    BrushLocks locks;
    Mixer mixer;
    bool operator==(const BrushSettings&) const = default;
};

// The serialised form: {"size": 20, "tip": "round", "shapeDynamics": {...}, ...}.
Json brush_settings_json(const BrushSettings& b);

// ---- painting and library state ---------------------------------------------------------

struct BrushPreset {
    std::string name;
    std::string group;
    BrushSettings settings;
    bool builtin = false;
    bool operator==(const BrushPreset&) const = default;
};

struct ToolState {
    // The built-in brush presets come from the brush library; empty until it
    // is installed.
    std::vector<BrushPreset> brush_presets;
    BrushSettings brush;
    std::optional<std::string> active_brush_preset;
    std::array<float, 4> foreground{0, 0, 0, 1};
    std::array<float, 4> background{1, 1, 1, 1};
    bool operator==(const ToolState&) const = default;
};

struct CloneSourceSlot {
    std::optional<std::array<double, 2>> source;
    std::optional<std::array<double, 2>> anchor;
    std::optional<std::uint64_t> layer;
    double width = 100;
    double height = 100;
    double rotation = 0;
    bool flip_x = false;
    bool flip_y = false;
    bool operator==(const CloneSourceSlot&) const = default;
};

struct CloneOverlay {
    std::string blend = "normal";
    float opacity = 100;
    bool show = true;
    bool clipped = true;
    bool auto_hide = true;
    bool invert = false;
    bool operator==(const CloneOverlay&) const = default;
};

// The library state. The built-in gradient, style, shape, pattern and tool
// preset lists are filled by the preset library when it is installed.
struct PresetLibraries {
    std::array<CloneSourceSlot, 5> clone_sources{};
    CloneOverlay clone_overlay;
    std::size_t active_clone_source = 0;
    std::string current_gradient = "Foreground to Background";
    bool operator==(const PresetLibraries&) const = default;
};

}  // namespace lf::engine
