#pragma once
// Transform Again and Transform Again on a Copy: the newest free transform of
// the engine's command log repeated on the active layer (a matrix as it was;
// a frame-and-corners transform as the same projective change of the layer's
// own bounds), through edit.transform.

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// The edit.transform parameters that repeat the newest logged free transform.
// Errors: "there is no transform to repeat", "the last transform can't be
// repeated", "nothing to transform", "no active layer", NoActiveDocument.
CommandResult transform_again_params(const Engine& engine);

CommandResult run_transform_again(Engine& engine, const Json& params);
// Duplicates the active layer and transforms the copy, as one step "Transform Again".
CommandResult run_transform_again_copy(Engine& engine, const Json& params);

}  // namespace lf::commands
