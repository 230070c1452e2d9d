#pragma once
// The GPU pages store binary16 with the same rounding as the F16C instruction.

#include "core/half_float.h"

namespace lf::gpu {

using lf::f32_to_f16;

}  // namespace lf::gpu
