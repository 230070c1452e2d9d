#pragma once
// IEEE 754 binary16 from binary32, rounded to nearest even: overflow gives an
// infinity, a NaN stays a NaN (quiet, its top payload bits kept).

#include <cstdint>

namespace lf::gpu {

std::uint16_t f32_to_f16(float value) noexcept;

}  // namespace lf::gpu
