#pragma once
// The shared end of every document-changing run operation: the edited copy
// becomes the open document's Document and one history step is recorded (or
// the newest step absorbs the change under a repeated `coalesce` key).
//
//   doc::Document copy = state.doc();            // shares layers and tiles
//   ...edit the copy...
//   commit_document_edit(engine, state, std::move(copy), state.active_layer, "Layer Properties");
//   return Json(nullptr);

#include <optional>
#include <string>

#include "doc/document.h"

namespace lf::engine {

class Engine;
class DocState;

// (1) With a channel restriction in force and an active layer, every other
// channel of that layer's changed tiles comes back from the previous state.
// (2) The copy becomes current; `active_layer` becomes the active layer; the
// layer selection and channel view are brought in line. (3) With the engine's
// coalesce key equal to the newest step's key (and an undo step present) the
// current state absorbs the change, only its selection snapshot replaced;
// otherwise one step is recorded under `label` and the history trimmed to its
// memory budget. (4) The key is stored, the revision rises, the dirty region
// is cleared. `restrict_layer` names the layer of a restriction when it is
// not the active one (the layer a background job recorded).
void commit_document_edit(Engine& engine, DocState& state, doc::Document edited,
                          std::optional<doc::LayerId> active_layer, std::string label,
                          std::optional<doc::LayerId> restrict_layer = std::nullopt);

}  // namespace lf::engine
