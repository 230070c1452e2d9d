#pragma once
// Single-channel maps of the layer-style renderer: one f32 per pixel of an
// effect region, row-major (index x + width * y). Coverage maps hold 0..1,
// distance fields hold pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lf::compose::effects {

// A pixel counts as inside a layer's shape when its coverage exceeds this.
inline constexpr float INSIDE_EPS = 0.5f / 255.0f;
// A covered pixel is fully covered at or above this.
inline constexpr float OPAQUE_THRESHOLD = 1.0f - 0.5f / 255.0f;
// The start value of pixels that are no seed of a distance transform.
inline constexpr float FAR_VALUE = 1e20f;

struct Map {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<float> values;

    Map() = default;
    Map(std::size_t w, std::size_t h, float fill = 0.0f) : width(w), height(h), values(w * h, fill) {}
    Map(std::size_t w, std::size_t h, std::vector<float> v) : width(w), height(h), values(std::move(v)) {}

    std::size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    float at(std::size_t x, std::size_t y) const { return values[x + width * y]; }
    float& at(std::size_t x, std::size_t y) { return values[x + width * y]; }

    bool operator==(const Map&) const = default;
};

}  // namespace lf::compose::effects
