#pragma once
// The box engine: repeated sliding means (one box, or three boxes that
// approximate a Gaussian) whose cost per pixel does not grow with the radius.
// Rows are averaged first, then columns in bands of 64 columns; outside the
// bounds the outermost row and column repeat.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// Fills `out` with the samples of row y over columns x0..x1 (channels per pixel).
using RowReader = std::function<void(std::int32_t y, std::int32_t x0, std::int32_t x1, std::span<float> out)>;
// Asked from worker threads; true stops the pass.
using CancelCheck = std::function<bool()>;

// A rectangle of output pixels, interleaved, row after row.
struct PixelBand {
    geom::Rect rect;
    std::vector<float> pixels;
};

// Largest radii the engine accepts (the filters' ranges); larger values are
// taken as these, NaN as 0.
inline constexpr float kMaxGaussianRadius = 1000.0f;
inline constexpr float kMaxBoxRadius = 2000.0f;

// The box widths of a blur: mode 0 (Gaussian, sigma above 4) gives three
// boxes, mode 1 (box, radius rounding above 4) one box of 2n + 1; otherwise
// none (exact taps are used instead).
std::optional<std::vector<std::uint32_t>> blur_box_plan(std::uint8_t mode, float radius);

// The three box widths that approximate a Gaussian of deviation `sigma`.
std::vector<std::uint32_t> three_box_widths(double sigma);

// Sliding mean of window 2h + 1 over elements of `element` floats: output i
// is the mean of source elements i .. i + 2h. The destination's length
// decides the number of outputs; the source must hold 2h more elements.
void box_mean_run(std::span<const float> source, std::span<float> destination, std::size_t element,
                  std::uint32_t half);

// The engine over `target`: reads rows of `bounds` through `reader`, blurs
// with `widths` in order (premultiplied when `alpha`), and returns the target
// as column bands of up to 64 columns aligned to multiples of 64; none when
// `cancel` reports cancellation.
std::optional<std::vector<PixelBand>> box_blur_bands(const geom::Rect& bounds, const RowReader& reader,
                                                     const geom::Rect& target, std::size_t channels,
                                                     bool alpha, std::span<const std::uint32_t> widths,
                                                     const CancelCheck& cancel);

// The engine over a float image (its rectangle as bounds, never cancelled);
// the target's pixels.
std::vector<float> box_blur_float_image(const FloatImage& image, const geom::Rect& target, bool alpha,
                                        std::span<const std::uint32_t> widths);

}  // namespace lf::ops
