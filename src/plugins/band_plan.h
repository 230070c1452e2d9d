#pragma once
// How a filter run cuts its work rectangle into bands aligned to the 256-pixel
// tile grid, and how a plug-in's output sample is blended over the source.

#include "geom/rect.h"
#include "plugins/plugin_error.h"
#include "plugins/plugin_limits.h"

#include <cstdint>
#include <expected>
#include <vector>

namespace lf::plugins {

inline constexpr std::int32_t TILE = 256;

// The band width in tiles for `channels` floats per pixel, after checking that
// a band with its overlap fits in half of the plug-in's memory.
std::expected<std::uint32_t, PluginError> band_width_tiles(const PluginLimits& limits, std::uint32_t channels,
                                                           std::uint32_t overlap);

// The bands of `work` in reading order: one tile row high, `tiles` tile columns wide.
std::vector<geom::Rect> plan_bands(const geom::Rect& work, std::uint32_t tiles);

// A band grown by `overlap` on every side, saturating at the 32-bit range.
geom::Rect block_of(const geom::Rect& band, std::uint32_t overlap);

enum class BlendKind { Integer, FloatColour, FloatAlpha };

// The plug-in's value `n` blended over the source value `o` with weight `w`
// (0..1). A value that is not finite is replaced by the source's.
float blend_sample(float o, float n, float w, BlendKind kind);

}  // namespace lf::plugins
