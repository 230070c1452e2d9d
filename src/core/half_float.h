#pragma once
// IEEE 754 binary16 from binary32 by bit manipulation, rounded to nearest
// even: overflow gives an infinity, a NaN stays a NaN (quiet, its top payload
// bits kept). Gives the same bits as the F16C instruction.

#include <cstdint>

namespace lf {

std::uint16_t f32_to_f16(float value) noexcept;

}  // namespace lf
