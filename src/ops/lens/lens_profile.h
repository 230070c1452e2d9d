#pragma once
// Lens profiles from the lens database evaluated at one focal length and
// aperture, their display names, and the built-in generic lens.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lf::ops {

enum class DistortionModel : std::uint8_t { Poly3 = 0, Poly5 = 1, PtLens = 2 };

struct DistortionCalibration {
    double focal = 0.0;
    double model = 0.0;  // 0 poly3, 1 poly5, 2 ptLens (as stored)
    std::array<double, 3> k{};
};
struct TcaCalibration {
    double focal = 0.0;
    std::array<double, 6> k{};
};
struct VignettingCalibration {
    double focal = 0.0;
    double aperture = 0.0;
    double distance = 0.0;
    std::array<double, 3> k{};
};

// One lens of the database.
struct LensProfile {
    std::string maker;
    std::string model;
    std::string mount;
    std::vector<std::string> aliases;
    std::string exif_maker;
    double crop_factor = 0.0;   // 0 or less: unknown
    double aspect_ratio = 0.0;  // 0 or less: unknown
    std::vector<DistortionCalibration> distortion;
    std::vector<TcaCalibration> tca;
    std::vector<VignettingCalibration> vignetting;
};

struct LensDistortion {
    DistortionModel model = DistortionModel::Poly3;
    std::array<double, 3> k{};
    bool operator==(const LensDistortion&) const = default;
};

// The profile at one focal length and aperture.
struct LensEvaluation {
    std::optional<std::array<double, 6>> tca;
    std::optional<std::array<double, 3>> vignetting;
    std::string name;
    std::optional<LensDistortion> distortion;
    double calibration_crop_factor = 1.0;
    double calibration_aspect_ratio = 1.5;
    double image_crop_factor = 1.0;
};

std::optional<LensDistortion> distortion_at_focal(const LensProfile& lens, double focal);
std::optional<std::array<double, 6>> tca_at_focal(const LensProfile& lens, double focal);
std::optional<std::array<double, 3>> vignetting_at(const LensProfile& lens, double focal, double aperture);
std::string lens_display_name(const LensProfile& lens);
LensEvaluation lens_profile_at(const LensProfile& lens, double focal, double aperture,
                               std::optional<double> image_crop_factor);

// Lower-cased, split at white space, joined with single spaces.
std::string tokenize_lens_name(const std::string& text);

// The generic lens's part of the correction settings.
struct GenericLensProfile {
    std::string name;
    double k1 = 0.0, k2 = 0.0;  // radial
    double p1 = 0.0, p2 = 0.0;  // tangential
    double q1 = 0.0, q2 = 0.0, q3 = 0.0;  // vignetting polynomial
    double red_scale = 0.0, blue_scale = 0.0;
};
GenericLensProfile generic_lens_profile(double focal);

}  // namespace lf::ops
