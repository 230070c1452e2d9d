#pragma once
// Reduce Noise: luminance and colour-difference planes smoothed by an
// edge-preserving guided filter, optional JPEG deblocking and detail sharpening.

#include <cstddef>
#include <span>
#include <vector>

#include "color/pixel_format.h"
#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

struct ReduceNoiseParams {
    float strength = 6.0f;            // 0..10
    float preserve_details = 60.0f;   // 0..100
    float reduce_color_noise = 45.0f; // 0..100
    float sharpen_details = 25.0f;    // 0..100
    bool remove_jpeg_artifact = false;
};

// The guided filter of `input` steered by `guide` (both width x height).
std::vector<float> guided_filter(std::span<const float> guide, std::span<const float> input, std::size_t width,
                                 std::size_t height, std::uint32_t radius, float eps);

std::vector<float> reduce_noise(const FloatImage& image, const geom::Rect& target, color::ColorMode mode, bool alpha,
                                const ReduceNoiseParams& params);

}  // namespace lf::ops
