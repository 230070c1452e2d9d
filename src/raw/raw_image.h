#pragma once
// The decoded camera raw record: undeveloped sensor samples plus everything
// development needs to know about them, and the helpers the decoders share.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/decode_limits.h"
#include "raw/raw_error.h"

namespace lf::raw {

enum class RawFormat : std::uint8_t { Dng = 0, Cr2, Cr3, Nef, Arw, Pef, Orf, Rw2, Raf, TiffEp };
inline constexpr std::uint8_t kNotRaw = 255;

const char* raw_format_name(RawFormat f);

using Mat3 = std::array<double, 9>;  // row-major, acts on column vectors

struct CfaPattern {
    std::vector<std::uint8_t> colors;  // row-major, width x height; 0 red, 1 green, 2 blue
    std::uint64_t width = 0, height = 0;
    std::uint64_t origin_x = 0, origin_y = 0;

    // Colour of sensor sample (x, y); an index outside `colors` reads green.
    std::uint8_t color_at(std::uint64_t x, std::uint64_t y) const;
    // Colours at (x, y), (x+1, y), (x, y+1), (x+1, y+1).
    std::array<std::uint8_t, 4> block_at(std::uint64_t x, std::uint64_t y) const;
    bool is_bayer() const;
};

struct BlackLevel {
    std::vector<float> values{0.0f};
    std::vector<float> delta_h, delta_v;
    std::uint64_t repeat_rows = 1, repeat_cols = 1;

    static BlackLevel constant(float v);
    // A 2x2 pattern re-ordered so that it starts at sensor position (x, y).
    static BlackLevel rephase(const BlackLevel& b, std::uint64_t x, std::uint64_t y);
};

struct ColorCalibration {
    bool has_forward_matrix = false;
    Mat3 forward_matrix{};
    double temperature = 0;
    Mat3 color_matrix{};
    Mat3 camera_calibration{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct GainMap {
    std::vector<float> gains;
    std::uint64_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint64_t plane = 0, planes = 0, row_pitch = 0, col_pitch = 0;
    std::uint64_t map_points_v = 0, map_points_h = 0;
    double map_spacing_v = 0, map_spacing_h = 0, map_origin_v = 0, map_origin_h = 0;
    std::uint64_t map_planes = 0;
};

struct Rect {
    std::uint64_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct RawImage {
    std::uint64_t width = 0, height = 0, samples_per_pixel = 1;
    std::vector<std::uint16_t> samples;
    RawFormat format = RawFormat::Dng;
    std::optional<CfaPattern> cfa;
    BlackLevel black;
    std::array<float, 3> white_level{65535.0f, 65535.0f, 65535.0f};
    Rect active_area, crop;
    std::uint16_t orientation = 1;
    std::optional<std::array<double, 3>> as_shot_multipliers, analog_balance, as_shot_neutral;
    std::optional<std::array<double, 2>> as_shot_white_xy;
    std::vector<ColorCalibration> calibrations;
    std::vector<GainMap> gain_maps;
    std::optional<std::vector<std::uint16_t>> linearization;
    double baseline_exposure = 0;
    std::optional<std::string> make, model;
    std::vector<std::string> notes;
};

// The size gate every decoder passes before it allocates sample memory.
RawResult<void> check_raw_limits(const codecs::DecodeLimits& limits, std::uint64_t width, std::uint64_t height,
                                 std::uint64_t bytes_per_pixel);

// Rows of one band of pixel work for an image `width` wide (about 65536 samples).
std::uint64_t rows_per_band(std::uint64_t width);

// White level of a file that records none: near the sampled maximum when enough
// samples sit there (clipped highlights), else the full range of `bits`.
float estimate_white_level(std::span<const std::uint16_t> samples, std::uint32_t bits);

}  // namespace lf::raw
