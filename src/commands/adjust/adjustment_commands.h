#pragma once
// Destructive adjustments: an Adjustment applied to whatever the command
// targets in the active document (the active layer's pixels, its layer mask,
// an extra channel or the quick mask), within the selection, as one step.

#include <string>

#include "doc/adjustment.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

// Only `target` of params is read: "mask" adjusts the active layer's mask (a
// whole mask, default value included, without a selection); {"channel": n} or
// "quickMask" that channel; anything else the active layer's pixels, refused
// like every pixel edit when the layer or a group above it has the `pixels` or
// `all` lock ("Could not complete your request because the layer "{}" is
// locked"), then "not a pixel layer" for other kinds. Commits under `label`.
CommandResult apply_adjustment_command(Engine& engine, std::string label, const doc::Adjustment& adjustment,
                                       const Json& params);

// image.adjustments.<kind>: the kind from `__kind` ("invert" without it),
// labelled by the parsed kind's display name.
CommandResult run_image_adjustment(Engine& engine, const Json& params);
// image.adjustments.desaturate: Hue/Saturation at saturation -100 on the
// pixels (no parameter is read), step "Desaturate".
CommandResult run_desaturate(Engine& engine, const Json& params);

// The fixed Hue/Saturation record of Desaturate.
doc::HueSaturation desaturate_adjustment();

}  // namespace lf::commands
