#pragma once
// Codec layouts and sample formats against document modes and depths.

#include "codecs/image_buf.h"
#include "color/pixel_format.h"

namespace lf::io {

// Gray/GrayA → Grayscale, Rgb/Rgba → Rgb, Cmyk/CmykA → Cmyk.
color::ColorMode mode_of(codecs::ColorModel model);
// The layout with alpha of the same family.
codecs::ColorModel with_alpha(codecs::ColorModel model);
codecs::ColorModel without_alpha(codecs::ColorModel model);
// U8 → U8, U16 → U16, F16 and F32 → F32.
color::SampleType depth_of(codecs::SampleFormat sample);
codecs::SampleFormat sample_of(color::SampleType depth);

}  // namespace lf::io
