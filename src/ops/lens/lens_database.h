#pragma once
// The lens database (lens-database.json, made from lensfun's data by
// lensfun_to_json.py): a list of lens profiles.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ops/lens/lens_profile.h"

namespace lf::ops {

struct CameraProfile {
    std::string maker;
    std::string model;
    std::string mount;
    std::vector<std::string> aliases;
    std::string exif_maker;
    double crop_factor = 0.0;
};

// What an image says about its camera and lens.
struct ExifLensInfo {
    std::optional<std::string> make;
    std::optional<std::string> model;
    std::optional<std::string> lens_model;
    std::optional<double> focal_length;
    std::optional<double> aperture;
};

struct LensDatabase {
    std::vector<CameraProfile> cameras;
    std::vector<LensProfile> lenses;

    // Lenses on the camera's mount (all without one), by normalised maker and model.
    std::vector<const LensProfile*> lenses_for_camera(const CameraProfile* camera) const;
    const CameraProfile* find_camera(const std::optional<std::string>& make,
                                     const std::optional<std::string>& model) const;
    const LensProfile* lens_for_camera(const std::optional<std::string>& lens, const CameraProfile* camera) const;
    const LensProfile* lens_by_name(const std::string& text) const;
    // The profile of the matching lens at the image's focal length and
    // aperture (f/8 when unknown); none when nothing matches or the focal
    // length lies outside the lens's calibrations.
    std::optional<LensEvaluation> match_profile(const ExifLensInfo& info) const;
};

struct LensDatabaseError {
    std::string message;  // "lens database: ..."
};

// Reads {"cameras": [...], "lenses": [...]} (or a bare array of lenses).
// Entries that are not objects, or calibrations with missing numbers, are
// skipped; text that is not JSON is an error.
std::expected<LensDatabase, LensDatabaseError> read_lens_database(std::string_view json_text);

}  // namespace lf::ops
