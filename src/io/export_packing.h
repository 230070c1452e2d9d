#pragma once
// Kernels that turn straight-alpha composite pixels into the bytes files
// store: interleaved samples for flat formats, big-endian planes for PSD,
// palette indices for Indexed documents, ink values for CMYK. Each works on
// one range of pixels with its own output, so callers can split an image over
// threads and concatenate the results in order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codecs/image_buf.h"
#include "color/pixel_format.h"
#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::io {

using RgbaPixel = std::array<float, 4>;
using CmykaPixel = std::array<float, 5>;  // C, M, Y, K (0 = no ink), alpha
using Plane = std::vector<std::uint8_t>;

// Appends one little-endian sample: NaN as 0; U8 round(clamp(v) × 255); U16
// round(clamp(v) × 65535), halves away from zero; F16 and F32 as an unclamped
// 32-bit float.
void push_sample(std::vector<std::uint8_t>& out, codecs::SampleFormat sample, float value);

// Grey (0.299 R + 0.587 G + 0.114 B) or R, G, B, then alpha for every pixel.
std::vector<std::uint8_t> composite_to_interleaved(std::span<const RgbaPixel> pixels, codecs::SampleFormat sample,
                                                   bool grey);

struct PlaneSettings {
    color::ColorMode mode = color::ColorMode::Rgb;
    bool alpha = true;  // the transparency plane is always written last
    std::size_t colour_channels = 3;
    color::SampleType sample = color::SampleType::U8;
    bool invert = false;
    bool lab16 = false;  // Lab a and b × 256/257
    bool matte = false;
    std::array<float, 4> matte_colour{1, 1, 1, 1};
};

// colour_channels + 1 big-endian planes (8-bit trunc(clamp × 255 + 0.5),
// 16-bit likewise, float unclamped bits).
std::vector<Plane> composite_to_planes(std::span<const RgbaPixel> pixels, const PlaneSettings& settings);
// Ink planes inverted (so no ink reads 255), matted against no ink when asked;
// alpha last and never inverted.
std::vector<Plane> cmyk_composite_to_planes(std::span<const CmykaPixel> pixels, std::size_t colour_channels,
                                            color::SampleType sample, bool matte);

// sRGB clamped to 0..1 to CMYK through the thread's transform, else the
// process-wide one, else the closed-form formula.
std::array<float, 4> rgb_to_cmyk(std::array<float, 3> rgb);
std::vector<RgbaPixel> cmyk_colors_to_rgb(std::span<const CmykaPixel> colours);

// Every stride-th byte from `channel`, at most `pixels` of them and never past
// the end; complemented when the channel's invert flag is set.
Plane split_channel(std::span<const std::uint8_t> interleaved, std::size_t stride, std::size_t channel,
                    std::size_t pixels, std::span<const bool> invert);

// Whether a pixel of tile (tx, ty) inside `rect` has alpha below full (NaN
// counts as below). An absent tile is judged by the default pixel.
bool tile_has_transparency(const raster::Surface& surface, const geom::Rect& rect, raster::TileKey tile);

// The nearest table colour to an sRGB colour (0..1) by squared distance in
// f32; the lowest index wins a tie, `skip` is never chosen, a colour whose
// distances are all NaN gets 0 (as do an empty table and one whose only entry
// is skipped).
std::size_t nearest_palette_index(std::span<const std::array<std::uint8_t, 3>> table, std::optional<std::size_t> skip,
                                  std::array<float, 3> rgb);

// A thumbnail of tw × th accumulators (R, G, B over white, sample count).
struct ThumbnailAccumulator {
    std::uint32_t width = 0, height = 0;             // thumbnail
    std::uint32_t source_width = 0, source_height = 0;
    std::vector<std::array<float, 4>> sums;          // width × height
};
// Adds the rows [y0, y0 + rows) of a composite whose rows are source_width wide.
void accumulate_thumbnail(ThumbnailAccumulator& acc, std::span<const RgbaPixel> rows, std::uint32_t y0);

}  // namespace lf::io
