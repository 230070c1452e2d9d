#pragma once
// Auto Tone, Auto Contrast and Auto Color: a Levels adjustment derived from
// the histograms of the active pixel layer (black and white points clipping a
// thousandth of the samples at each end; for Auto Color a gamma per channel
// that brings the channel's median to the common grey), applied to the layer.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "doc/adjustment.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

using Histogram = std::array<std::uint64_t, 256>;

// (low, high) in 0..255 with high >= low + 1; (0, 255) for an empty histogram.
std::pair<int, int> black_white_points(const Histogram& h);
// The Levels of a mode ("tone", "contrast", "color") for the three histograms.
doc::Levels auto_levels(std::string_view mode, const std::array<Histogram, 3>& rgb);

// Samples the layer, applies the Levels through the selection and records
// "Auto Tone", "Auto Contrast" or "Auto Color".
CommandResult run_auto_adjust(Engine& engine, std::string_view mode);

CommandResult run_auto_tone(Engine& engine, const Json& params);
CommandResult run_auto_contrast(Engine& engine, const Json& params);
CommandResult run_auto_color(Engine& engine, const Json& params);

}  // namespace lf::commands
