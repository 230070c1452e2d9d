#pragma once
// The pixel selection commands (Lasso and Select › Modify) and the steps they
// share: the mode word, the memory guard of a working area and the commit of
// a new coverage mask into the document's selection.

#include <array>
#include <cstdint>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "commands/engine_names.h"
#include "engine/command.h"
#include "doc/document.h"
#include "geom/rect.h"
#include "ops/select/selection_mask.h"

namespace lf::commands {

// The string `mode`: "add", "subtract", "intersect"; anything else replaces.
ops::select::SelectionMode parse_selection_mode(const Json& params);

// A JSON number narrowed to f32, clamped to ±FLT_MAX first; NaN stays NaN.
float narrow_to_f32(double value);

// Failed "not enough memory for a selection of {} × {} pixels" when working
// over `area` with `bytes_per_pixel` bytes of buffers per pixel would not fit
// in the memory available now.
std::expected<void, CommandError> check_selection_memory(const geom::Rect& area, std::size_t bytes_per_pixel);

// Merges `coverage` over `rect` (nothing outside it is new) into the
// selection by `mode` and commits it as one step under `label`. Equal to
// merging a canvas-sized array that is 0 outside `rect`: Add and Subtract keep
// the selection outside `rect`, Replace and Intersect drop it, and nothing
// outside the canvas survives. Answers {"selected": bool}.
// The selection `apply_selection_mask` commits, without committing it.
std::optional<raster::Surface> merged_selection(const doc::Document& doc, const geom::Rect& rect,
                                                std::span<const float> coverage, ops::select::SelectionMode mode);
CommandResult apply_selection_mask(Engine& engine, std::string label, const geom::Rect& rect,
                                   std::span<const float> coverage, ops::select::SelectionMode mode);

// The canvas as packed RGBA8 (R in bits 0-7) or RGBA f32: the active layer's
// own pixels, or the composite with `sample_all_layers`, no pixel layer
// active, or a layer without pixels.
std::expected<std::vector<std::uint32_t>, CommandError> sample_canvas_rgba8(const Engine& engine, bool sample_all_layers);
std::expected<std::vector<std::array<float, 4>>, CommandError> sample_canvas_rgba_f32(const Engine& engine,
                                                                                     bool sample_all_layers);

// `color`: "#rrggbb" (any number of leading '#'; a missing or invalid pair
// gives 0), or the first three numbers of an array as they are (a
// non-number gives 0); anything else is black.
std::array<float, 3> parse_color_param(const Json& params);

CommandResult run_lasso(Engine& engine, const Json& params);
CommandResult run_magic_wand(Engine& engine, const Json& params);
CommandResult run_grow_or_similar(Engine& engine, const Json& params, bool grow);
CommandResult run_grow(Engine& engine, const Json& params);
CommandResult run_similar(Engine& engine, const Json& params);

// Select › Modify: the kind word is "border", "smooth", "expand", "contract" or "feather".
CommandResult run_modify_selection(Engine& engine, const Json& params, std::string_view kind);
CommandResult run_modify_border(Engine& engine, const Json& params);
CommandResult run_modify_expand(Engine& engine, const Json& params);
CommandResult run_modify_contract(Engine& engine, const Json& params);
CommandResult run_modify_smooth(Engine& engine, const Json& params);
CommandResult run_modify_feather(Engine& engine, const Json& params);
const std::string& modify_schema(std::string_view kind);

}  // namespace lf::commands
