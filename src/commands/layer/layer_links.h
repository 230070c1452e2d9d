#pragma once
// Which layers belong together: selecting all layers, deselecting them,
// link groups (selecting linked layers, linking and unlinking) and the layer
// selection changes that are not history steps.

#include <optional>
#include <string>
#include <vector>

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Replaces the active document's layer selection (no history step; the
// revision moves and a clean document stays clean; nothing to recomposite).
// The active layer is `active`, else the last id, else none; the anchor
// `anchor`, else the active layer. NoActiveDocument; NoSuchLayer for the first
// id (or the active id) that names no layer.
std::expected<void, CommandError> select_layer_range(Engine& engine, const std::vector<doc::LayerId>& ids,
                                                     std::optional<doc::LayerId> active,
                                                     std::optional<doc::LayerId> anchor);

// The link groups of the layers that exist and have one, ascending, each once.
std::vector<std::uint64_t> link_groups_of(const doc::Document& document, const std::vector<doc::LayerId>& ids);
// The ids as given, then every other layer (document order) sharing a link group with one of them.
std::vector<doc::LayerId> expand_with_linked_layers(const doc::Document& document, const std::vector<doc::LayerId>& ids);

// "no document open"; "no layer selected".
std::expected<void, std::string> needs_document_and_selected_layer(const Engine& engine);
// "select three or more layers to distribute" (also without a document).
std::expected<void, std::string> needs_three_layers(const Engine& engine);
// "no document open"; "no layer selected"; one selected layer must have a
// link group ("select two or more layers to link").
std::expected<void, std::string> needs_linkable_selection(const Engine& engine);
// "no document open"; "the selected layers are not linked".
std::expected<void, std::string> needs_linked_selection(const Engine& engine);

// {"selected": n}: every layer but the Background.
CommandResult run_select_all_layers(Engine& engine, const Json& params);
CommandResult run_deselect_layers(Engine& engine, const Json& params);
// {"selected": n}: every layer sharing a link group with a selected layer.
CommandResult run_select_linked_layers(Engine& engine, const Json& params);
// {"linked": bool}: links the selected layers under a new number, or unlinks
// them when they already form one link group; step "Link Layers".
CommandResult run_link_layers(Engine& engine, const Json& params);

}  // namespace lf::commands
