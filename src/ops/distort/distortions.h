#pragma once
// The inverse-mapping distortion filters: for every target pixel a source
// position inside the filter area, sampled bilinearly.

#include <cstdint>
#include <vector>

#include "geom/rect.h"
#include "ops/filter/float_image.h"

namespace lf::ops {

// angle in degrees, -999..999.
std::vector<float> twirl_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float angle);
// amount -100..100.
std::vector<float> pinch_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float amount);
// amount -100..100; mode 0 normal, 1 horizontal only, 2 vertical only.
std::vector<float> spherize_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env,
                                   float amount, std::uint8_t mode);

struct WaveParams {
    float wavelength_min = 10.0f;
    float wavelength_max = 120.0f;
    float amplitude_min = 5.0f;
    float amplitude_max = 35.0f;
    std::uint32_t generators = 5;
    std::uint32_t seed = 0;
    std::uint8_t wave_type = 0;        // 0 sine, 1 triangle, 2 square
    std::uint8_t undefined_areas = 0;  // 0 wrap, 1 repeat, 2 transparent
};
std::vector<float> wave_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env,
                               const WaveParams& params);
// amount -999..999; size 0 small, 1 medium, 2 large.
std::vector<float> ripple_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float amount,
                                 std::uint8_t size);
// mode 0 rectangular to polar, 1 polar to rectangular.
std::vector<float> polar_coordinates_kernel(const FloatImage& image, const geom::Rect& target, const FilterEnv& env,
                                            std::uint8_t mode);

}  // namespace lf::ops
