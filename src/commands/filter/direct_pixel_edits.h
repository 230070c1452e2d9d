#pragma once
// Direct pixel edits of the active layer that share one frame: the edit area
// (the selection's bounds within the canvas, or the whole canvas), the lock
// check, the pixels read as straight sRGB, the new colours computed, and the
// result written back weighted by the selection (pixels outside it keep their
// stored values exactly). Equalize, Average, Clouds and Difference Clouds.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/command.h"
#include "geom/rect.h"
#include "commands/engine_names.h"

namespace lf::commands {

using Rgba = std::array<float, 4>;

// The histogram-equalised colours (alpha unchanged) of the pixels: bins of
// round(clamp(v) * 255) over red, green and blue of pixels with coverage and
// alpha above 0.
std::vector<Rgba> equalized(std::span<const Rgba> pixels, std::span<const float> coverage);
// Every pixel the mean colour (weights alpha x coverage) with the mean alpha;
// the pixels as they were when the weights sum to 0.
std::vector<Rgba> averaged(std::span<const Rgba> pixels, std::span<const float> coverage);
// The cloud noise value 0..1 at a canvas position for a seed, on a canvas
// whose longer side is `longer_side`.
float cloud_noise(std::int32_t x, std::int32_t y, std::uint32_t seed, std::int32_t longer_side);

CommandResult run_equalize(Engine& engine, const Json& params);
CommandResult run_average(Engine& engine, const Json& params);
// {"seed": u32 = 0}: the foreground-to-background cloud pattern, replacing the
// pixels (Clouds) or their colours' difference to it (Difference Clouds).
CommandResult run_clouds(Engine& engine, const Json& params);
CommandResult run_difference_clouds(Engine& engine, const Json& params);

}  // namespace lf::commands
