#pragma once
// The blending parameters of Apply Image and Calculations; the sample
// arithmetic is ops/calc_blend.h.

#include "engine/command.h"
#include "ops/calc_blend.h"

namespace lf::engine {

// `blending` (default "multiply"), `scale` and `offset`; "unsupported
// blending `{}`" for unknown names and the modes without a one-channel meaning.
std::expected<ops::CalcBlending, CommandError> parse_calc_blending(std::string_view cmd, const Json& params);

}  // namespace lf::engine
