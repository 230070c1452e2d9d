#pragma once
// The input samples of a stroke, the dabs placed along it and the stamps a
// dab turns into.

#include <array>
#include <cstdint>

namespace lf::paint {

// One pen sample. Positions in document pixels, time in milliseconds,
// angles in degrees.
struct StrokePoint {
    double x = 0;
    double y = 0;
    double time = 0;
    float pressure = 1;
    float tilt_x = 0;
    float tilt_y = 0;
    float rotation = 0;
    float wheel = 1;
    bool operator==(const StrokePoint&) const = default;
};

// A position chosen by dab placement: the pen values interpolated along the
// segment it lies on, plus where the dab stands in the stroke.
struct Dab : StrokePoint {
    // Counts the stroke's dabs from 0.
    std::uint64_t index = 0;
    // Radians, atan2(-dy, dx): 0 points right, positive angles turn up.
    float direction = 0;
    // Direction of the stroke's first moving segment (the current direction
    // while none is known yet).
    float initial_direction = 0;
    bool operator==(const Dab&) const = default;
};

// One rasterised stamp of a dab.
struct DabStamp {
    double x = 0;  // centre after scatter
    double y = 0;
    std::array<float, 4> color{0, 0, 0, 1};  // straight RGBA 0..1
    std::uint64_t index = 0;                 // stamp counter of its generator
    float radius = 0.5f;                     // at least 0.5
    float flow = 1;                          // 0..1, multiplies the mask
    float angle = 0;                         // radians
    float roundness = 1;                     // 0.01..1
    float opacity = 1;                       // 0..1, coverage ceiling of this stamp
    float depth = 1;                         // texture depth 0..1
    float projection_direction = 0;          // radians, direction of pen tilt
    float projection_squash = 1;             // 0.05..1; 1 means no projection
    float wetness = 1;
    float mix = 1;
    bool flip_x = false;
    bool flip_y = false;
    bool operator==(const DabStamp&) const = default;
};

}  // namespace lf::paint
