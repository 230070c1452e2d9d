#pragma once
// Conversion between pixel layouts by plain arithmetic (no colour management,
// no premultiplication), and the one rule that stores working floats.

#include <span>

#include "codecs/image_buf.h"

namespace lf::codecs {

ImageBuf convert_pixel_layout(const ImageBuf& image, ColorModel model, SampleFormat sample);
// U8/U16: NaN → 0, clamp to 0..1, scale, round half away from zero.
// F16: round to nearest even, no clamping. F32: unchanged.
Bytes f32_to_sample_bytes(std::span<const float> values, SampleFormat sample);

}  // namespace lf::codecs
