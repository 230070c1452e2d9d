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
#include "paint/brush_settings.h"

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

// The brush records are the paint library's; these names keep the engine's
// callers short.
using paint::BrushControl;
using paint::BrushSettings;
using paint::BrushTextureMode;
using paint::ColorDynamics;
using paint::DualBrush;
using paint::Dynamic;
using paint::GrayTile;
using paint::MixerSettings;
using paint::PaperTexture;
using paint::Pattern;
using paint::Pose;
using paint::ProceduralPattern;
using paint::RoundTip;
using paint::SampledTip;
using paint::Scattering;
using paint::SectionLocks;
using paint::ShapeDynamics;
using paint::Smoothing;
using paint::TilePattern;
using paint::TipShape;
using paint::Transfer;

// The written form of paint/brush_settings_json.h: {"size": 20, "tip": "round",
// "shapeDynamics": {...}, ...}, sampled tips and tiles with Base64 `data`.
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
