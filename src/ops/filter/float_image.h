#pragma once
// The filter pipeline's float image: a rectangle of normalised f32 samples cut
// out of a surface, and the reads every filter kernel shares (crops, edge-mode
// samples, bilinear samples).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "color/pixel_format.h"
#include "geom/rect.h"

namespace lf::ops {

// How a read outside a frame rectangle is answered.
enum class EdgeMode : std::uint8_t {
    Zero = 0,   // every channel reads 0
    Clamp = 1,  // the position is clamped into the frame
    Wrap = 2,   // the position wraps around the frame
};

// Interleaved samples, rows top to bottom, covering `rect` (half-open, surface
// coordinates); alpha, when the layer has it, is the last channel.
// Invariant: data.size() == channels * rect.area().
struct FloatImage {
    std::vector<float> data;
    geom::Rect rect;
    std::size_t channels = 0;

    std::int64_t width() const { return rect.width(); }
    std::int64_t height() const { return rect.height(); }
    // Index of sample 0 of pixel (x, y), which must lie inside `rect`.
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(((std::int64_t{y} - rect.y0) * width() + (std::int64_t{x} - rect.x0))) *
               channels;
    }

    // One channel at (x, y): inside `frame` as is, outside it by `mode`; a
    // position that then lies outside `rect` reads 0.
    float sample_edge_mode(std::int32_t x, std::int32_t y, std::size_t channel, EdgeMode mode,
                           const geom::Rect& frame) const;
    // All channels at a fractional position (pixel centres at +0.5) into `out`.
    // Alpha-weighted: colour is the alpha-weighted mix (left as summed when the
    // weight is 0), the last channel the interpolated alpha.
    void sample_bilinear(float x, float y, EdgeMode mode, const geom::Rect& frame, bool alpha_weighted,
                         std::span<float> out) const;
    // Adds a bilinear sample at (x, y), clamped into `clamp` (which must be
    // non-empty and inside `rect`), to `acc`; alpha-weighted, the last slot
    // collects the weight and the caller divides.
    void accumulate_bilinear(float x, float y, const geom::Rect& clamp, bool alpha_weighted,
                             std::span<float> acc) const;
};

// The checked constructor: panics when the data length does not match.
FloatImage make_float_image(std::vector<float> data, const geom::Rect& rect, std::size_t channels);

// What the pipeline hands a kernel besides the image: the whole filtered area,
// the colour mode and whether the last channel is alpha.
struct FilterEnv {
    geom::Rect area;
    color::ColorMode mode = color::ColorMode::Rgb;
    bool alpha = false;
};

// The samples of `rect`, 0 outside the image.
std::vector<float> crop_float_image(const FloatImage& image, const geom::Rect& rect);
// As crop_float_image; with `premultiply` every colour sample is multiplied by
// its pixel's alpha (alpha itself copied).
std::vector<float> crop_float_image_premultiplied(const FloatImage& image, const geom::Rect& rect,
                                                  bool premultiply);

}  // namespace lf::ops
