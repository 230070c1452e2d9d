#pragma once
// The ICC bytes of the built-in coated CMYK profile, synthesised once at build
// time (generate/coated_cmyk_generate.cpp) and compiled in, so that the
// profile's first use is a parse of these bytes rather than a synthesis.
// Empty inside the generating program itself, which synthesises instead.

#include <cstdint>
#include <span>

namespace lf::cms {

std::span<const std::uint8_t> embedded_coated_cmyk();

}  // namespace lf::cms
