#pragma once
// The smaller layer commands of the Layer menu: Layer From Background, copying
// and pasting layer styles, switching all effects, the layer-mask flags,
// showing and hiding layers, deleting hidden or empty layers and rasterizing
// generated content (fill layers, smart objects; type and shape layers through
// their own commands); with their availability checks.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "doc/layer.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// ---- availability ------------------------------------------------------------------------

// "no document open" / "no active layer".
std::expected<void, std::string> needs_active_layer_via_engine(const Engine& engine);
// As above, then "the active layer has no layer mask".
std::expected<void, std::string> needs_active_layer_mask(const Engine& engine);
// As above, then "no layer style has been copied".
std::expected<void, std::string> needs_copied_layer_style(const Engine& engine);
// As above, then "the active layer is not a group".
std::expected<void, std::string> needs_active_group(const Engine& engine);
// "no document open" / "the document has no Background layer".
std::expected<void, std::string> needs_background_layer(const Engine& engine);

// ---- shared bodies -------------------------------------------------------------------------

// Removes every layer, at any depth, for which `test` holds (a removed group
// goes with everything inside it and counts once) as one step under `label`,
// also when nothing matched → {"deleted": n}; a document keeps at least one layer.
CommandResult delete_layers_where(Engine& engine, std::string label, const std::function<bool(const doc::Layer&)>& test);
// A pixel layer without pixels, mask and effects; a group of empty layers
// (an empty group included). Other kinds are never empty.
bool is_empty_layer(const doc::Layer& layer);
// Switches the effects of every layer that has effects on or off ("Hide All
// Effects" / "Show All Effects") → null.
CommandResult set_all_effects_visible(Engine& engine, std::string label, bool visible);
// Sets the `flag` ("enabled" or "linked") of the layer's mask to the
// parameter of that name, or toggles it → {flag: new value}.
CommandResult run_toggle_mask_flag(Engine& engine, const Json& params, std::string_view flag);
// Shows or hides the `layer` parameter's layer (the key present), else every
// selected layer when several are selected, else the active layer.
CommandResult run_show_hide_layers(Engine& engine, const Json& params, bool visible);
// Rasterizes a fill layer or smart object in place (type and shape layers
// through type.rasterize and layer.rasterize.shape), committing under
// `coalesce_key`; false when the layer has nothing to rasterize or is not of
// the `kind` asked for ("type", "fill", "shape", "smart").
std::expected<bool, CommandError> rasterize_layer(Engine& engine, doc::LayerId id, std::optional<std::string_view> kind,
                                                  const std::string& coalesce_key);
// The one-layer Rasterize commands → {"layer": id}.
CommandResult run_rasterize(Engine& engine, const Json& params, std::optional<std::string_view> kind);

// ---- run operations -------------------------------------------------------------------------

CommandResult run_layer_from_background(Engine& engine, const Json& params);
CommandResult run_copy_layer_style(Engine& engine, const Json& params);
CommandResult run_paste_layer_style(Engine& engine, const Json& params);
CommandResult run_hide_all_effects(Engine& engine, const Json& params);
CommandResult run_show_all_effects(Engine& engine, const Json& params);
CommandResult run_layer_mask_enabled(Engine& engine, const Json& params);
CommandResult run_layer_mask_linked(Engine& engine, const Json& params);
CommandResult run_rasterize_layer(Engine& engine, const Json& params);
CommandResult run_rasterize_type(Engine& engine, const Json& params);
CommandResult run_rasterize_fill_content(Engine& engine, const Json& params);
CommandResult run_rasterize_smart_object(Engine& engine, const Json& params);
CommandResult run_rasterize_all_layers(Engine& engine, const Json& params);
CommandResult run_delete_hidden_layers(Engine& engine, const Json& params);
CommandResult run_delete_all_empty_layers(Engine& engine, const Json& params);
CommandResult run_hide_layers(Engine& engine, const Json& params);
CommandResult run_show_layers(Engine& engine, const Json& params);

}  // namespace lf::commands
