#pragma once
// Gamut check: how far a colour of a source profile moves in CIE Lab when it
// is printed on a destination profile (sent through the destination's device
// space, clipped to its range, and back). The distance is CIE 1976 dE*ab;
// callers flag a colour as out of gamut when threshold < deviation.
//
// For the common colour spaces the distance is precomputed on a grid (33^3
// for three channels, 17^4 for CMYK, 256 points for gray) so that a query is
// one table interpolation; other spaces are evaluated stage by stage.

#include <cstddef>
#include <optional>
#include <span>

#include "cms/clut.h"
#include "cms/pipeline.h"
#include "cms/profile.h"

namespace lf::cms {

class GamutCheck {
public:
    // Fails with the transform builder's error for either leg.
    static IccResult<GamutCheck> create(const Profile& source, const Profile& destination, float threshold);

    // The distance in dE*ab units for a colour of the source space (`colour`
    // holds at least the source's channel count). With a table the inputs are
    // clamped to 0..1 first.
    float deviation(std::span<const float> colour) const;

    float threshold() const { return threshold_; }
    const Pipeline& to_lab() const { return to_lab_; }
    const Pipeline& round_trip() const { return round_trip_; }
    const std::optional<Clut>& deviation_table() const { return table_; }
    std::size_t table_inputs() const { return table_inputs_; }

private:
    float evaluate(std::span<const float> colour) const;

    Pipeline to_lab_;
    Pipeline round_trip_;
    std::optional<Clut> table_;
    std::size_t table_inputs_ = 0;
    float threshold_ = 0.0f;
};

}  // namespace lf::cms
