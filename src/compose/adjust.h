#pragma once
// Adjustment layers applied to composited pixels: apply_adjustment is the CPU
// implementation of every adjustment kind; the GPU compositor mirrors the
// same operations in its kernels, fed by the same table builders (here and in
// adjust_tables.h).
//
// Rules shared by every kind: a pixel whose alpha is not above 0 is left
// exactly as it is; alpha never changes; each pixel is adjusted on its own
// (only the dithered kinds read its position). Nothing fails: parameters are
// clamped to their ranges and values that are not finite count as neutral.

#include <array>
#include <optional>
#include <span>

#include "color/pixel_format.h"
#include "compose/adjust_tables.h"
#include "compose/rgba_buffer.h"
#include "doc/adjustment.h"

namespace lf::compose {

// How Vibrance, Photo Filter and Exposure reach linear light. With
// `power_gamma` a pure power law v^g (decode) and v^(1/g) (encode); without
// it the sRGB curve (Exposure: the power law with 2.2). The command path
// passes 1.732 for grey documents and 1.0 for 32-bit documents; the
// interface and the layer stack pass the compositing context's value.
//
// `depth` is the document's sample type: it selects the Levels grid, the
// Hue/Saturation limit and the Photo Filter luminosity rule.
//
// Tables are built at the start of every call and dropped at the end; the
// function keeps no state, so callers adjust separate chunks concurrently.
// The Cmyk space of Levels and Curves uses the calling thread's CMYK transform.
void apply_adjustment(const doc::Adjustment& adjustment, RgbaF32Buffer& buffer, std::optional<float> power_gamma,
                      std::optional<color::SampleType> depth);

// ---- Hue/Saturation and Vibrance -----------------------------------------------

// The range tables indexed by the range hue (turns): row 0 the hue shift in
// degrees, row 1 the saturation factor minus 1, row 2 the lightness in -1..1.
std::array<Lut, 3> hue_saturation_range_tables(const std::array<doc::HueRange, 6>& ranges);
// Whether a range takes part (a non-zero hue, saturation or lightness).
bool hue_range_active(const doc::HueRange& range) noexcept;
// The index into the range tables of an HSL hue (turns).
float range_hue(float hue) noexcept;
// HSL (hue in turns) to RGB.
Rgb hsl_to_rgb(float h, float s, float l) noexcept;
// The Vibrance factor table, indexed by the saturation measure 1 - min/max.
Lut vibrance_lut(float vibrance);

// ---- colour mixing -----------------------------------------------------------------

// Black & White grey of one pixel (weights in percent: reds, yellows, greens,
// cyans, blues, magentas).
float black_white_gray(const std::array<float, 6>& weights, float r, float g, float b) noexcept;
// The Photo Filter matrix on linear RGB, row-major, row 0 producing red.
std::array<float, 9> photo_filter_matrix(const Rgb& color, float density, bool normalise) noexcept;
// Selective Color of one pixel.
Rgb selective_color(float r, float g, float b, bool relative, const doc::SelectiveColorRows& rows) noexcept;

// ---- Gradient Map and Color Lookup -------------------------------------------------

// The dither offset of a document pixel: ((D[(y & 3) * 4 + (x & 3)] + 0.5) / 16 - 0.5) / 255
// with D the 4 x 4 Bayer matrix.
float dither_offset(std::int64_t x, std::int64_t y) noexcept;
// The Gradient Map input level: 0.30 r + 0.59 g + 0.11 b (1 - that when
// reversed), not clamped.
float gradient_map_level(float r, float g, float b, bool reverse) noexcept;
// One colour through a 3D table of n points per side (red index fastest);
// the caller has checked that `table` holds 3 n^3 values and n >= 2.
Rgb lut3d_sample(const Rgb& c, std::span<const float> table, std::size_t n, bool tetrahedral) noexcept;

}  // namespace lf::compose
