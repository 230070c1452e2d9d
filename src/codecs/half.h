#pragma once
// IEEE 754 half-precision conversions. The F16C instructions are used when the
// processor has them; the bit-level routines give identical results otherwise.

#include <cstddef>
#include <cstdint>

namespace lf::codecs {

// Exact widening: signed zeros, subnormals, infinities kept; a NaN becomes a
// quiet NaN with the half's payload in the float's high payload bits.
float half_to_float(std::uint16_t h);
// Round to nearest, ties to even; overflow gives infinity, NaN stays a quiet NaN.
std::uint16_t float_to_half(float f);

// Bit-level routines (always available; the tests compare them with F16C).
float half_to_float_scalar(std::uint16_t h);
std::uint16_t float_to_half_scalar(float f);

// Whole-array forms; pick F16C at run time.
void halves_to_floats(const std::uint16_t* in, float* out, std::size_t n);
void floats_to_halves(const float* in, std::uint16_t* out, std::size_t n);

bool cpu_has_f16c();

}  // namespace lf::codecs
