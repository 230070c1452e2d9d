#pragma once
// How one stored sample is encoded: an unsigned 8- or 16-bit integer
// normalised to 0..1, or a 32-bit float. Multi-byte samples are little-endian.
// Pixel formats are built from it, and colour transforms read and write rows in
// it; it lives here so that both can name it without depending on each other.

#include <cstdint>

#include "core/reflect.h"

namespace lf::core {

enum class SampleType : std::uint8_t {
    U8 = 0,
    U16 = 1,
    F32 = 2,
};

LF_ENUM(SampleType, U8, U16, F32)

}  // namespace lf::core
