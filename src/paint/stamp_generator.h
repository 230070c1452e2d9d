#pragma once
// Turns placed dabs into stamps: stamps per dab, size, angle, roundness and
// flip jitter, tilt projection, scatter, transfer, colour dynamics and
// per-stamp texture depth. Every random draw is a pure function of the
// stroke's seed, a counter and a salt per purpose.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "paint/brush_settings.h"
#include "paint/stroke_point.h"

namespace lf::paint {

// The SplitMix64 step (all arithmetic modulo 2^64).
constexpr std::uint64_t splitmix64(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A draw in [0, 1) with 24 bits.
float stamp_random(std::uint64_t seed, std::uint64_t index, std::uint64_t salt);

// The dual brush draws with the stroke seed XOR this value.
inline constexpr std::uint64_t kDualSeedMix = 0xD0A1;

class StampGenerator {
public:
    // Copies the settings with `size` and the dual size clamped and without
    // their images (no dynamic reads them); the seed is the settings' seed. A
    // stroke keeps one generator for the main brush and, with the dual brush
    // on, one for the dual brush.
    explicit StampGenerator(const BrushSettings& settings);

    // Appends the 1..16 main stamps of a dab.
    void stamps_for_dab(const Dab& dab, std::vector<DabStamp>& out);
    // Appends the 1..16 dual-brush stamps of a dab (drawing with seed ^ kDualSeedMix).
    void dual_stamps_for_dab(const Dab& dab, std::vector<DabStamp>& out);
    // Diameter at a dab before size jitter (also the first spacing distance).
    float dab_size(const Dab& dab) const;

    const BrushSettings& settings() const { return settings_; }
    std::uint64_t seed() const { return seed_; }
    std::uint64_t stamp_counter() const { return counter_; }

    bool operator==(const StampGenerator&) const = default;

private:
    BrushSettings settings_;
    std::uint64_t seed_ = 0;
    std::uint64_t counter_ = 0;
    std::optional<std::array<float, 4>> stroke_color_;
};

// The colour of a stamp under colour dynamics: foreground/background mix,
// then hue, saturation, purity and brightness jitter.
std::array<float, 4> color_dynamics_color(const StampGenerator& generator, const Dab& dab, std::uint64_t seed,
                                          std::uint64_t index);

}  // namespace lf::paint
