#pragma once
// layer.setProps: the simple properties of one layer (name, visibility,
// opacities, blend mode, clipping, locks, advanced blending, knockout, label
// colour) as one history step.

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Applies the given keys in a fixed order; one faulty key fails the whole
// command and changes nothing. Step "Layer Visibility" when only `visible`
// (with `layer` and `coalesce`) is given, else "Layer Properties". A change
// that cannot reach other layers marks only the layer's area as changed.
CommandResult run_set_layer_props(Engine& engine, const Json& params);

}  // namespace lf::commands
