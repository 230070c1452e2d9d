#pragma once
// The capture facts of an EXIF block (camera, lens, focal length, aperture,
// exposure, ISO) and a minimal little-endian EXIF block holding them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lf::ops {

struct ExifInfo {
    std::optional<double> exposure_time;  // seconds
    std::optional<double> f_number;
    std::optional<double> iso;
    std::optional<double> focal_length;       // mm
    std::optional<double> focal_length_35mm;  // mm, above 0
    std::optional<std::string> make;
    std::optional<std::string> model;
    std::optional<std::string> lens_model;
    bool operator==(const ExifInfo&) const = default;
};

// Never fails: what cannot be read is absent.
ExifInfo read_exif_info(std::span<const std::uint8_t> block);
std::vector<std::uint8_t> exif_block_from_info(const ExifInfo& info);

// A TIFF RATIONAL (numerator, denominator) for x.
std::pair<std::uint32_t, std::uint32_t> rational_from_f64(double x);

}  // namespace lf::ops
