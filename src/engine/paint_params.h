#pragma once
// What the point-driven painting commands and the canvas's live strokes read
// from their params: the stroke points, the brush of one stroke (the current
// brush with the preset, `brush` patch and overrides laid over it), the
// Pencil's settings, the paint target with the view zoom, and the Pencil's
// auto-erase rule. Also the availability check of those commands.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/layer_id.h"
#include "engine/command.h"
#include "engine/defaults.h"
#include "engine/targets.h"
#include "paint/stroke_point.h"
#include "raster/surface.h"

namespace lf::engine {

class Engine;

// ---- availability ------------------------------------------------------------------

// Passes in Quick Mask mode with the composite targeted in the Channels
// panel, or with an existing extra channel targeted; otherwise the active
// layer must hold pixels or have a layer mask: "no document open", "no active
// layer" or "active layer is a {kind} layer without a mask".
std::expected<void, std::string> needs_paintable_layer(const Engine& engine);

// ---- stroke points -------------------------------------------------------------------

inline constexpr double kMaxStrokeCoordinate = 1'000'000.0;

// The `points` parameter: arrays [x, y, pressure, tiltX, tiltY, rotation,
// timeMs, wheel] (x and y required) or objects with those keys (`time` for the
// time); elements that do not read are skipped. InvalidParams for `cmd`:
// "missing `points`", "`points` is empty", "point coordinates must be finite
// and within ±1000000".
std::expected<std::vector<paint::StrokePoint>, CommandError> parse_stroke_points(const Json& params,
                                                                                 std::string_view cmd);

// ---- brush of one stroke ----------------------------------------------------------------

inline constexpr float kMaxBrushSize = 5000.0f;

// A brush colour: "#rrggbb" / "#rrggbbaa" (any number of leading "#"; a last
// pair that is not hexadecimal leaves alpha 1), or an array of three or more
// numbers taken as they are (other elements read 0; alpha 1 with three).
// Anything else gives the fallback.
std::array<float, 4> parse_brush_color(const Json& value, const std::array<float, 4>& fallback);

// The jitter seed of a stroke without `seed`: FNV-1a of the compact JSON text
// of `points`, finished with a SplitMix64 step. The same points always give
// the same seed.
std::uint64_t stroke_seed_from_points(const Json& params);

// The first preset whose name equals `name` with ASCII letters folded.
const BrushPreset* find_brush_preset(const std::vector<BrushPreset>& presets, std::string_view name);

// The preset's settings taken over the current brush: smoothing and the lock
// flags stay the current ones, and so does every group a current lock keeps;
// Protect Texture carries the current pattern and scale into an enabled
// texture.
BrushSettings apply_brush_preset(BrushSettings preset, const BrushSettings& current);

// Deep merge: objects key by key, recursively; any other value (null
// included) replaces the target's.
void merge_json(Json& target, const Json& patch);

// Reads brush settings from a JSON value (object by key, or array in field
// order); the text of the first reading error otherwise.
std::expected<BrushSettings, std::string> brush_settings_from_json(const Json& value);

// `patch` laid over the settings' written form and read back; sampled tips
// and a tile pattern survive unless the patch names them. "invalid brush: {}".
std::expected<BrushSettings, CommandError> merge_brush_json(const BrushSettings& settings, const Json& patch,
                                                            std::string_view cmd);

// "brush size must be finite and at most 5000", "dual brush size must be
// finite and at most 5000" (the latter only with the dual brush enabled).
std::expected<void, CommandError> check_brush_size(const BrushSettings& settings, std::string_view cmd);

// The brush of one stroke: the engine's current brush, then `preset`,
// `brush`, the numeric overrides `size`, `hardness`, `opacity`, `flow`,
// `spacing`, `smoothing`, then `color` (foreground by default) and the
// engine's background colour, `erase`, `seed`. The engine is not changed.
std::expected<BrushSettings, CommandError> brush_settings_from_params(const Engine& engine, const Json& params,
                                                                      std::string_view cmd);

// The blend mode of a stroke: Normal when erasing, else a recognised `mode`
// name; anything else keeps the brush's mode.
void apply_stroke_mode(BrushSettings& settings, const Json& params);

// The Pencil's brush: brush_settings_from_params for "paint.pencil", the
// stroke mode, aliased exactly at hardness 1, and flow 1 unless `flow` is given.
std::expected<BrushSettings, CommandError> pencil_settings_from_params(const Engine& engine, const Json& params);

// ---- paint target --------------------------------------------------------------------

struct PaintTarget {
    CommandTarget target;
    // The layer painted for a pixels or mask target; none for a channel or
    // the quick mask.
    std::optional<doc::LayerId> layer;
    // The view magnification the stroke is drawn at (brush scale factor).
    float zoom = 1;
    bool operator==(const PaintTarget&) const = default;
};

// `target`, the layer (`layer` or the active layer, for pixels and mask) and
// `zoom` (any number, else 1). Erasing anywhere but on layer pixels paints the
// background colour instead: `settings` is changed accordingly.
std::expected<PaintTarget, CommandError> resolve_paint_target(const Engine& engine, const Json& params,
                                                              BrushSettings& settings);

// Auto Erase: when the first point lies on a pixel (read as sRGB with alpha)
// with alpha above 0 and each of red, green and blue within 1.5/255 of
// `brush_color`, the settings paint `background` instead. No points: nothing.
void pencil_auto_erase(BrushSettings& settings, const raster::Surface& target,
                       std::span<const paint::StrokePoint> points, const std::array<float, 4>& brush_color,
                       const std::array<float, 4>& background);

}  // namespace lf::engine
