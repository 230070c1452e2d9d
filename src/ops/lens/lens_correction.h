#pragma once
// The lens correction model (built from the user's settings and an optional
// lens profile), its per-pixel evaluation (source positions per colour channel
// and a brightness gain) and its application to a surface in 128 x 128 tiles.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "geom/rect.h"
#include "ops/lens/lens_profile.h"
#include "raster/surface.h"

namespace lf::ops {

enum class LensProfileChoice : std::uint8_t { None, Generic, Measured };

struct LensCorrectionSettings {
    LensProfileChoice profile = LensProfileChoice::None;
    LensEvaluation measured;  // read with LensProfileChoice::Measured
    // The profile block (the generic lens fills it).
    double k1 = 0, k2 = 0, p1 = 0, p2 = 0;
    double q1 = 0, q2 = 0, q3 = 0;
    double red_scale = 0, blue_scale = 0;
    bool correct_distortion = false;
    bool correct_vignette = false;
    bool correct_ca = false;
    double distortion = 0, red_cyan = 0, green_magenta = 0, blue_yellow = 0;
    double vignette_amount = 0, vignette_midpoint = 50;
    double vertical = 0, horizontal = 0;
    double angle = 0;    // degrees
    double scale = 100;  // percent
};

enum class LensModelKind : std::uint8_t { ProfileWithoutCa = 0, ProfileWithCa = 1, NoProfile = 2 };

struct LensModel {
    LensModelKind kind = LensModelKind::NoProfile;
    std::array<double, 3> tca_red{0, 0, 1};
    std::array<double, 3> tca_blue{0, 0, 1};
    std::optional<std::array<double, 3>> profile_vignetting;
    std::optional<LensDistortion> distortion;
    double profile_radius = 1.0;
    double vignetting_radius = 1.0;
    double cx = 0, cy = 0;
    double half_diagonal = 1.0;
    double k1 = 0, k2 = 0, p1 = 0, p2 = 0;
    std::array<double, 3> channel_scale{};  // red, green, blue
    std::array<double, 3> falloff{};
    double vignette_amount = 0, vignette_midpoint = 0.5;
    double px = 0, py = 0, w0 = 1;
    double sin_angle = 0, cos_angle = 1;
    double scale = 1;
};

struct LensSample {
    std::array<double, 2> base{}, red{}, green{}, blue{};
    float gain = 1.0f;
};

LensModel lens_distortion_map(const LensCorrectionSettings& settings, const geom::Rect& image);

// The normalised source point (units of the half-diagonal, from the centre)
// of output point (x, y); none behind the perspective horizon.
std::optional<std::array<double, 2>> lens_source_point(const LensModel& model, double x, double y);
// Source positions and gain of output point (x, y) (pixel centres at +0.5).
std::optional<LensSample> lens_sample_at(const LensModel& model, double x, double y);

// Catmull-Rom bicubic sample of channel `channel` of a region (channels per
// pixel, `rect`) at (x, y), pixel centres at +0.5; the position is held to the
// region's outer pixel centres and the taps to the region. NaN positions fall
// to the first pixel.
float lens_sample_bicubic(std::span<const float> region, const geom::Rect& rect, std::size_t channels,
                          std::size_t channel, double x, double y);

enum class LensEdge : std::uint8_t { Extension = 0, Transparency = 1, Fill = 2 };

using LensPixelMap = std::function<std::optional<LensSample>(double x, double y)>;

// The corrected surface over `target`, reading `source` within `bounds`.
raster::Surface apply_lens_correction(const raster::Surface& source, const geom::Rect& bounds,
                                      const geom::Rect& target, LensEdge edge, std::array<float, 4> fill_srgb,
                                      const LensPixelMap& map);

}  // namespace lf::ops
