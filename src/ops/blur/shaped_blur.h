#pragma once
// Shape Blur, Lens Blur and Smart Blur. Shape and Lens Blur average an
// aperture (a list of horizontal spans) through per-row prefix sums, built
// for one band of 64 target rows at a time (the band plus the aperture's
// height) so memory follows the band, not the whole tile; bands run in
// parallel and give the same pixels as one table of the whole image.

#include <cstdint>
#include <memory>
#include <vector>

#include "color/pixel_format.h"
#include "geom/rect.h"
#include "ops/blur/row_prefix_sums.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// Spans and the number of pixels they cover; never empty (a single pixel
// when nothing qualifies).
using Aperture = SpanKernel;

// The aperture of radius r for the test inside(u, v), u = dx / r, v = dy / r.
template <class Inside>
Aperture build_aperture(float r, Inside inside);

// Shape numbers: 0 circle, 1 ring, 2 square, 3 diamond, 4 triangle, 5 hexagon,
// 6 star, 7 heart, 8 cross.
Aperture shape_aperture(float radius, std::uint8_t shape);
// Lens Blur's aperture at level radius r: an n-bladed polygon rounded towards
// a circle by `curvature` (0..1), turned by `rotation` radians.
Aperture lens_aperture(float r, std::uint32_t blades, float curvature, float rotation);

// Mean of the aperture around every target pixel (premultiplied with `alpha`),
// everything outside the source counting as 0.
std::vector<float> aperture_blur(const FloatImage& image, const geom::Rect& target, bool alpha,
                                 const Aperture& aperture);

// Shape Blur: radius 0..1000 (NaN as 0), shape 0..8 (others as a circle).
std::vector<float> shape_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius,
                              std::uint8_t shape);

struct LensBlurParams {
    std::shared_ptr<const FloatImage> depth_map;  // the layer mask, for depth source 2
    float radius = 15.0f;
    std::uint32_t blades = 6;
    float curvature = 0.0f;
    float rotation = 0.0f;  // degrees
    float focal_distance = 0.0f;
    float brightness = 0.0f;
    float threshold = 255.0f;
    float noise = 0.0f;
    std::uint32_t seed = 0;
    std::uint8_t depth_source = 0;  // 0 none, 1 transparency, 2 layer mask
    bool invert = false;
    bool gaussian = false;
    bool monochromatic = false;
};
std::vector<float> lens_blur(const FloatImage& image, const geom::Rect& target, color::ColorMode mode, bool alpha,
                             const LensBlurParams& params);

// Smart Blur: radius and threshold 0.1..100, quality 0 low, 1 medium, 2 high;
// edge mode 0 normal, 1 edges only, 2 edges over the image.
std::vector<float> smart_blur(const FloatImage& image, const geom::Rect& target, color::ColorMode mode, bool alpha,
                              float radius, float threshold, std::uint8_t quality, std::uint8_t edge_mode);

// The luminance filters use for a pixel of `mode`.
float pixel_luma(color::ColorMode mode, bool alpha, std::span<const float> pixel);

}  // namespace lf::ops
