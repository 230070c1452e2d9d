#pragma once
// Shared preconditions of the command descriptors: each answers success or
// a short English reason and never changes anything.

#include <expected>
#include <string>

namespace lf::engine {

class Engine;

using Availability = std::expected<void, std::string>;

Availability always_available(const Engine& engine);
// "no document open".
Availability needs_document(const Engine& engine);
// "no document".
Availability needs_open_document(const Engine& engine);
// "no document open" or "no active layer".
Availability needs_active_layer(const Engine& engine);
// As needs_active_layer, then "active layer is a {} layer, not a pixel layer".
Availability needs_pixel_content(const Engine& engine);
// An existing extra channel targeted, or Quick Mask mode with the composite
// targeted; otherwise the active layer must be a pixel layer.
Availability needs_fill_target(const Engine& engine);
// "nothing to undo" / "nothing to redo".
Availability can_undo(const Engine& engine);
Availability can_redo(const Engine& engine);
// "no active symmetry path".
Availability needs_symmetry_path(const Engine& engine);

}  // namespace lf::engine
