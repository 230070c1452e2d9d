#pragma once
// Development of a decoded raw image into upright 16-bit ProPhoto RGB (ROMM
// primaries, D50 white, pure gamma 1.8).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "codecs/decode_limits.h"
#include "raw/color_model.h"
#include "raw/demosaic.h"
#include "raw/raw_image.h"

namespace lf::raw {

struct WhiteBalanceAsShot {};
struct WhiteBalanceAuto {};
struct WhiteBalanceCustom {
    std::array<double, 3> multipliers{1, 1, 1};
};
using WhiteBalance = std::variant<WhiteBalanceAsShot, WhiteBalanceAuto, WhiteBalanceCustom>;

struct DevelopOptions {
    WhiteBalance white_balance = WhiteBalanceAsShot{};
    double exposure = 0;
    codecs::DecodeLimits limits{};
    bool apply_orientation = true;
    DemosaicMethod demosaic_method = DemosaicMethod::Ahd;
};

struct DevelopedRaw {
    std::vector<std::uint16_t> pixels;
    std::vector<std::string> notes;
    std::optional<std::string> make, model, cfa_pattern;
    std::uint64_t sensor_width = 0, sensor_height = 0;
    std::array<double, 3> wb_multipliers{1, 1, 1};
    double baseline_exposure = 0;
    std::uint16_t orientation = 1;
    RawFormat format = RawFormat::Dng;
    std::uint32_t width = 0, height = 0;
};

RawResult<DevelopedRaw> develop_raw_color(const RawImage& raw, const DevelopOptions& options);

// --- Sample normalisation ---
std::uint16_t linearize(const RawImage& raw, std::uint16_t v);
float black_at(const RawImage& raw, std::uint64_t row, std::uint64_t column, std::uint64_t s);
// White level of a site: its colour's entry for colour-filter data, entry s otherwise.
float white_at(const RawImage& raw, std::uint64_t row, std::uint64_t column, std::uint64_t s);
// Colour of a colour-filter site (0..2).
unsigned site_color(const RawImage& raw, std::uint64_t column, std::uint64_t row);
std::optional<std::vector<float>> gain_map_factors(const RawImage& raw, std::uint64_t row, std::uint64_t c0,
                                                   std::uint64_t n, std::uint32_t plane);

// --- White balance ---
std::optional<Vec3> normalize_neutral(const Vec3& v);
std::optional<Vec3> as_shot_neutral_of(const RawImage& raw);
Vec3 estimate_grey_world(const RawImage& raw);
RawResult<Vec3> choose_white_balance(const RawImage& raw, const WhiteBalance& wb, std::vector<std::string>& notes);

// --- Encoding and orientation ---
std::vector<float> prophoto_gamma_lut();
std::uint16_t encode_prophoto_value(float y, std::span<const float> lut);
// Returns the oriented pixels and their width and height.
std::vector<std::uint16_t> orient_pixels(std::vector<std::uint16_t> pixels, std::uint64_t& width,
                                         std::uint64_t& height, std::uint16_t orientation);

}  // namespace lf::raw
