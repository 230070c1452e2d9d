#pragma once
// The JSON form of the brush records, declared once for the record readers
// and writers (records/read.h, records/write.h): the keys in their stored
// order, which is also the order of the array form. Every key may be left
// out (or left off the end of an array) and takes its default; unknown keys
// are skipped.
//
// What differs from the plain record rules:
//   - BrushSettings also reads `pressure_size` and `pressure_opacity` as
//     `pressureSize` and `pressureOpacity`; giving a key and its alias is a
//     duplicate field;
//   - a grey tile is {"width", "height", "data"}: `data` is Base64 of the
//     little-endian samples (a list of 0..1 numbers is read too) and must
//     hold exactly width x height samples, at least one;
//   - the stored smoothing amount defaults to 0 (the tool's starting brush
//     has its own 0.1).
//
// Light: no JSON library beyond its forward declarations.

#include <expected>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "paint/brush_settings.h"
#include "records/error.h"
#include "records/record.h"

namespace lf::paint {

LF_JSON_ENUM_NAMES(BrushControl, "off", "fade", "penPressure", "penTilt", "stylusWheel", "rotation",
                   "initialDirection", "direction")
LF_JSON_ENUM_NAMES(BrushTextureMode, "multiply", "subtract", "darken", "overlay", "colorDodge", "colorBurn",
                   "linearBurn", "hardMix", "linearHeight", "height")
LF_JSON_ENUM_NAMES(PaperTexture, "noise", "canvas", "paper", "dots")

LF_REFLECT(Dynamic, jitter, control, fade_steps, minimum)
LF_RECORD_JSON(Dynamic, all_defaulted(), field(&Self::fade_steps).key("fadeSteps"))

// ---- grey tiles, tips and patterns ------------------------------------------------

// Standard Base64 (RFC 4648 alphabet, "=" filler) of the tile's samples as
// little-endian byte pairs.
std::string gray_tile_data(const GrayTile& tile);

bool lf_json_read(core::Tag<GrayTile>, const nlohmann::json& v, GrayTile& out, records::ReadContext& ctx);

template <class Sink>
void lf_json_write(core::Tag<GrayTile>, Sink& w, const GrayTile& tile) {
    w.begin_object();
    w.key("width");
    w.u64(tile.width);
    w.key("height");
    w.u64(tile.height);
    w.key("data");
    w.string(gray_tile_data(tile));
    w.end_object();
}

LF_JSON_ENUM(TipShape, unit<RoundTip>("round"), newtype<SampledTip>("sampled", &SampledTip::tile))

LF_REFLECT(ProceduralPattern, style, size, seed)
LF_JSON_ENUM(Pattern, fields<ProceduralPattern>("procedural"), newtype<TilePattern>("tile", &TilePattern::tile))

// ---- the groups -----------------------------------------------------------------------

LF_REFLECT(ShapeDynamics, enabled, size, tilt_scale, angle, roundness, flip_x_jitter, flip_y_jitter, brush_projection)
LF_RECORD_JSON(ShapeDynamics, all_defaulted(), field(&Self::tilt_scale).key("tiltScale"),
               field(&Self::flip_x_jitter).key("flipXJitter"), field(&Self::flip_y_jitter).key("flipYJitter"),
               field(&Self::brush_projection).key("brushProjection"))

LF_REFLECT(Scattering, enabled, scatter, both_axes, count, count_jitter)
LF_RECORD_JSON(Scattering, all_defaulted(), field(&Self::both_axes).key("bothAxes"),
               field(&Self::count_jitter).key("countJitter"))

LF_REFLECT(Texture, enabled, pattern, invert, scale, brightness, contrast, each_tip, mode, depth, depth_jitter)
LF_RECORD_JSON(Texture, all_defaulted(), field(&Self::each_tip).key("eachTip"),
               field(&Self::depth_jitter).key("depthJitter"))

LF_REFLECT(DualBrush, enabled, mode, tip, size, hardness, roundness, angle, spacing, scatter, both_axes, count, flip)
LF_RECORD_JSON(DualBrush, all_defaulted(), field(&Self::both_axes).key("bothAxes"))

LF_REFLECT(ColorDynamics, enabled, per_tip, fg_bg, hue_jitter, saturation_jitter, brightness_jitter, purity)
LF_RECORD_JSON(ColorDynamics, all_defaulted(), field(&Self::per_tip).key("perTip"), field(&Self::fg_bg).key("fgBg"),
               field(&Self::hue_jitter).key("hueJitter"), field(&Self::saturation_jitter).key("saturationJitter"),
               field(&Self::brightness_jitter).key("brightnessJitter"))

LF_REFLECT(Transfer, enabled, opacity, flow, wetness, mix)
LF_RECORD_JSON(Transfer, all_defaulted())

LF_REFLECT(Pose, enabled, tilt_x, tilt_y, rotation, pressure, override_tilt, override_rotation, override_pressure)
LF_RECORD_JSON(Pose, all_defaulted(), field(&Self::tilt_x).key("tiltX"), field(&Self::tilt_y).key("tiltY"),
               field(&Self::override_tilt).key("overrideTilt"),
               field(&Self::override_rotation).key("overrideRotation"),
               field(&Self::override_pressure).key("overridePressure"))

LF_REFLECT(Smoothing, amount, pulled_string, catch_up, catch_up_on_end, adjust_for_zoom)
LF_RECORD_JSON(Smoothing, all_defaulted(), field(&Self::amount).defaulted_by([] { return 0.0f; }),
               field(&Self::pulled_string).key("pulledString"), field(&Self::catch_up).key("catchUp"),
               field(&Self::catch_up_on_end).key("catchUpOnEnd"), field(&Self::adjust_for_zoom).key("adjustForZoom"))

LF_REFLECT(SectionLocks, shape_dynamics, scattering, texture, dual_brush, color_dynamics, transfer, pose, noise,
           wet_edges, build_up, smoothing, protect_texture)
LF_RECORD_JSON(SectionLocks, all_defaulted(), field(&Self::shape_dynamics).key("shapeDynamics"),
               field(&Self::dual_brush).key("dualBrush"), field(&Self::color_dynamics).key("colorDynamics"),
               field(&Self::wet_edges).key("wetEdges"), field(&Self::build_up).key("buildUp"),
               field(&Self::protect_texture).key("protectTexture"))

LF_REFLECT(MixerSettings, wet, load, mix, flow, sample_all_layers)
LF_RECORD_JSON(MixerSettings, all_defaulted(), field(&Self::sample_all_layers).key("sampleAllLayers"))

// ---- the brush ------------------------------------------------------------------------

// The smoothing group as stored when its key is absent.
constexpr Smoothing stored_smoothing_default() {
    Smoothing s;
    s.amount = 0;
    return s;
}

LF_REFLECT(BrushSettings, size, hardness, spacing, spacing_enabled, opacity, flow, pressure_size, pressure_opacity,
           color, background, erase, mode, tip, angle, roundness, flip_x, flip_y, aliased, shape_dynamics, scattering,
           texture, dual_brush, color_dynamics, transfer, pose, noise, wet_edges, build_up, build_up_rate, smoothing,
           protect_texture, locks, mixer, seed)
LF_RECORD_JSON(BrushSettings, all_defaulted(), field(&Self::spacing_enabled).key("spacingEnabled"),
               field(&Self::pressure_size).key("pressureSize").alias("pressure_size"),
               field(&Self::pressure_opacity).key("pressureOpacity").alias("pressure_opacity"),
               field(&Self::flip_x).key("flipX"), field(&Self::flip_y).key("flipY"),
               field(&Self::shape_dynamics).key("shapeDynamics"), field(&Self::dual_brush).key("dualBrush"),
               field(&Self::color_dynamics).key("colorDynamics"), field(&Self::wet_edges).key("wetEdges"),
               field(&Self::build_up).key("buildUp"), field(&Self::build_up_rate).key("buildUpRate"),
               field(&Self::smoothing).defaulted_by(stored_smoothing_default),
               field(&Self::protect_texture).key("protectTexture"))

// ---- entry points ---------------------------------------------------------------------

// The written form: every key, in the stored order (a JSON value keeps its
// keys sorted), floats widened exactly, non-finite floats as null.
nlohmann::json brush_settings_to_json(const BrushSettings& settings);
// Reads brush settings from a JSON value (object by key, or array in the
// stored order); the first reading error otherwise.
std::expected<BrushSettings, records::RecordError> brush_settings_from_value(const nlohmann::json& value);

}  // namespace lf::paint
