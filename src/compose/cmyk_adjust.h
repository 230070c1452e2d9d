#pragma once
// Adjustment layers of CMYK documents, applied to ink working values
// (1 - ink per plate) in place. How each kind meets the four plates:
//
//   Hue/Saturation, Color Balance, Photo Filter, Selective Color, and any
//       kind the layer stack would otherwise hand to the RGB compositor:
//       the RGB adjustment on the C, M, Y planes taken as red, green, blue;
//       K untouched.
//   Brightness/Contrast, Invert, Posterize: one grey tone curve, the same on
//       all four planes.
//   Levels, Curves (Cmyk channels): the red, green, blue and black tables
//       on C, M, Y and K.
//   Channel Mixer: its CMYK rows on the inks (from the RGB rows when it has
//       none, K unchanged).
//   Threshold: full black or bare paper by the level of the pixel.
//   Gradient Map: the pixel's level mapped through the ink stops (two or
//       more), else through the colour stops converted with srgb_to_cmyk.
//
// Alpha never changes; pixels of alpha 0 or less are left untouched, as with
// every adjustment. Tables are built per call; nothing is kept, so chunks are
// adjusted concurrently. Colour conversions use the calling thread's CMYK
// transform.

#include <optional>

#include "color/pixel_format.h"
#include "compose/cmyk_buffer.h"
#include "doc/adjustment.h"

namespace lf::compose {

// `gamma` and `depth` as apply_adjustment takes them (the compositing
// context's transfer gamma and the document's sample type).
void apply_adjustment_cmyk(const doc::Adjustment& adjustment, CmykBuffer& buffer, std::optional<float> gamma,
                           std::optional<color::SampleType> depth);
// With the compositing context's gamma and depth.
void apply_adjustment_cmyk(const doc::Adjustment& adjustment, CmykBuffer& buffer, const CompositeCtx& ctx);

}  // namespace lf::compose
