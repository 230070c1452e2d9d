#pragma once
// The colour parameter of commands that never refuse a colour: a text of six
// or eight hexadecimal digits after any number of leading "#" (rrggbb with
// alpha 1, or rrggbbaa), or an array of three or more elements taken as
// straight sRGB 0..1 (an element that is not a number counts 0; the fourth is
// alpha, 1 when there are three). Anything else, or no key, gives the default.

#include <array>
#include <string_view>

#include "engine/command.h"

namespace lf::engine {

std::array<float, 4> param_color(const Json& params, std::string_view key, const std::array<float, 4>& fallback);

}  // namespace lf::engine
