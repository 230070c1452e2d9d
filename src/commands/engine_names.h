#pragma once
// The command families are written against the engine core: inside
// lf::commands its types and helpers (Engine, Json, CommandError, the
// preconditions, the parameter readers, ...) are named without qualification.

#include "engine/command.h"

namespace lf::commands {
using namespace lf::engine;
}  // namespace lf::commands
