#pragma once
// What a command acts on: the `target` parameter (layer pixels, layer mask,
// quick mask or an extra channel), the default target taken from the
// Channels panel, the colour channel an edit is restricted to, and the layer
// surface a command edits.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

class Engine;
class DocState;

enum class TargetKind : std::uint8_t { Pixels, Mask, QuickMask, Channel };

struct CommandTarget {
    TargetKind kind = TargetKind::Pixels;
    // For Channel: the index into Document::channels.
    std::size_t channel = 0;
    bool operator==(const CommandTarget&) const = default;
};

// Whether the registered command `id` takes a `target` (its descriptor's
// traits: filters, adjustments, fills, painting); false for unknown ids.
bool command_takes_target(std::string_view id);
// "mask", "quickMask", {"channel": n} (n a non-negative integer); anything
// else, or none, is the layer pixels.
CommandTarget parse_target_param(const Json& params);
// True when params is an object whose `target` is the text "mask".
bool target_is_mask(const Json& params);
// Fills a missing `target` of a command that takes one from the active
// document's channel targeting; other params unchanged. The id form looks
// the command up (unknown ids: params as given).
Json apply_default_target(const Engine& engine, const CommandDescriptor& command, Json params);
Json apply_default_target(const Engine& engine, std::string_view id, Json params);
// The colour channel the command's pixel edits are restricted to.
std::optional<std::size_t> current_channel_target(const Engine& engine, const CommandDescriptor& command,
                                                  const Json& params);
std::optional<std::size_t> current_channel_target(const Engine& engine, std::string_view id, const Json& params);

// The surface of layer `id` a command edits: its layer mask for
// {"target":"mask"}, else its pixels (refused when locked or not a pixel layer).
std::expected<const raster::Surface*, CommandError> resolve_layer_target(const doc::Document& document,
                                                                          doc::LayerId id, const Json& params);

// Runs fn(surface, preserve_transparency) on the surface the params' target
// names inside `document` (a copy being edited): an extra channel, the quick
// mask, or the active layer's pixels or mask. Errors: "no alpha channel {}
// (document has {})", "not in Quick Mask mode", "no active layer" and those of
// resolve_layer_target; fn is not run then.
std::expected<void, CommandError> edit_target_surface(doc::Document& document, std::optional<doc::LayerId> active_layer,
                                                      const Json& params,
                                                      const std::function<void(raster::Surface&, bool)>& fn);

// After an edit made while colour channel k is targeted: every other channel
// of the changed tiles of layer `layer` comes back from `previous`.
void restrict_edit_to_channel(const doc::Document& previous, doc::Document& edited, doc::LayerId layer, std::size_t k);

// The pixel (raster) surface of a layer for editing: runs fn on it; false
// when the layer is absent or not a pixel layer.
bool edit_layer_pixels(doc::Document& document, doc::LayerId id, const std::function<void(raster::Surface&)>& fn);

}  // namespace lf::engine
