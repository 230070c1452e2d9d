#pragma once
// The content of an adjustment layer: which tonal or colour correction it
// applies to everything below it, with its parameters. Plain values: copying
// copies every list, except the colour lookup samples, which copies share.
//
// Units: levels, curve points and colours are fractions of the channel's full
// range (255 in 8-bit terms is 1.0); colours are plain RGB triples; hue angles
// in degrees; the remaining percentages as the adjustment commands take them.
// The kind number of an Adjustment is its variant index.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "color/pixel_format.h"
#include "core/reflect.h"
#include "doc/shared_list.h"

namespace lf::doc {

using Rgb = std::array<float, 3>;

// The channel set of the per-channel lists of Levels and Curves: red, green,
// blue; cyan, magenta, yellow (black kept apart); lightness, a, b.
enum class ChannelSpace : std::uint8_t { Rgb, Cmyk, Lab };
LF_ENUM(ChannelSpace, Rgb, Cmyk, Lab)

// The channel set a new Levels or Curves adjustment takes in a document of `mode`.
ChannelSpace channel_space_for(color::ColorMode mode);

struct LevelsChannel {
    float in_black = 0;
    float in_white = 1;
    // Midtone exponent, 0.01..9.99.
    float gamma = 1;
    float out_black = 0;
    float out_white = 1;
    bool operator==(const LevelsChannel&) const = default;
};
LF_REFLECT(LevelsChannel, in_black, in_white, gamma, out_black, out_white)

// A point of a curve, also of effect contours.
struct CurvePoint {
    float input = 0;
    float output = 0;
    bool operator==(const CurvePoint&) const = default;
};
LF_REFLECT(CurvePoint, input, output)

// (0, 0) and (1, 1).
std::vector<CurvePoint> identity_curve();

struct HueRange {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    // Four hue angles in degrees, non-decreasing, in the form normalized() gives.
    std::array<float, 4> bounds{-45, -15, 15, 45};

    // Canonical form of four hue angles: each bound moves forward around the
    // circle from the one before (by less than a turn, capped at b0 + 359), then
    // the whole range shifts by a multiple of 360 so that the middle of its two
    // inner bounds lies in [-30, 330). Non-finite input gives the red range.
    static std::array<float, 4> normalized(std::array<float, 4> bounds);
    bool operator==(const HueRange&) const = default;
};
LF_REFLECT(HueRange, hue, saturation, lightness, bounds)

// Reds, yellows, greens, cyans, blues, magentas, centred on 0, 60, ..., 300.
std::array<HueRange, 6> default_hue_ranges();

struct BrightnessContrast {
    float brightness = 0;
    float contrast = 0;
    bool legacy = false;
    bool operator==(const BrightnessContrast&) const = default;
};
LF_REFLECT(BrightnessContrast, brightness, contrast, legacy)

struct Levels {
    LevelsChannel master;
    std::array<LevelsChannel, 3> per_channel{};
    ChannelSpace space = ChannelSpace::Rgb;
    // The fourth (K) channel, used with Cmyk only.
    LevelsChannel black;

    // Switching to another channel set resets per_channel and black.
    void switch_space(ChannelSpace to);
    bool operator==(const Levels&) const = default;
};
LF_REFLECT(Levels, master, per_channel, space, black)

struct Curves {
    std::vector<CurvePoint> master = identity_curve();
    std::array<std::vector<CurvePoint>, 3> per_channel{identity_curve(), identity_curve(), identity_curve()};
    ChannelSpace space = ChannelSpace::Rgb;
    std::vector<CurvePoint> black = identity_curve();

    // Switching to another channel set resets per_channel and black.
    void switch_space(ChannelSpace to);
    bool operator==(const Curves&) const = default;
};
LF_REFLECT(Curves, master, per_channel, space, black)

struct Exposure {
    float exposure = 0;
    float offset = 0;
    float gamma = 1;
    bool operator==(const Exposure&) const = default;
};
LF_REFLECT(Exposure, exposure, offset, gamma)

struct Vibrance {
    float vibrance = 0;
    float saturation = 0;
    bool operator==(const Vibrance&) const = default;
};
LF_REFLECT(Vibrance, vibrance, saturation)

struct HueSaturation {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    bool colorize = false;
    std::array<HueRange, 6> ranges = default_hue_ranges();
    bool operator==(const HueSaturation&) const = default;
};
LF_REFLECT(HueSaturation, hue, saturation, lightness, colorize, ranges)

struct ColorBalance {
    std::array<float, 3> shadows{0, 0, 0};
    std::array<float, 3> midtones{0, 0, 0};
    std::array<float, 3> highlights{0, 0, 0};
    bool preserve_luminosity = true;
    bool operator==(const ColorBalance&) const = default;
};
LF_REFLECT(ColorBalance, shadows, midtones, highlights, preserve_luminosity)

// The tint a Black & White adjustment gets when tinting is switched on
// without a colour.
inline constexpr Rgb kDefaultBlackWhiteTint{0.882f, 0.827f, 0.702f};

struct BlackWhite {
    // Percent for reds, yellows, greens, cyans, blues, magentas.
    std::array<float, 6> weights{40, 60, 40, 60, 20, 80};
    std::optional<Rgb> tint;
    bool operator==(const BlackWhite&) const = default;
};
LF_REFLECT(BlackWhite, weights, tint)

struct PhotoFilter {
    Rgb color{236.0f / 255.0f, 138.0f / 255.0f, 0.0f};
    // Fraction 0..1.
    float density = 0.25f;
    bool preserve_luminosity = true;
    bool operator==(const PhotoFilter&) const = default;
};
LF_REFLECT(PhotoFilter, color, density, preserve_luminosity)

using MixerMatrix = std::array<std::array<float, 4>, 3>;
using CmykMixerMatrix = std::array<std::array<float, 5>, 4>;

// The grey mix the first row takes when monochrome is switched on without one.
inline constexpr std::array<float, 4> kDefaultMonochromeMix{0.4f, 0.4f, 0.2f, 0.0f};

struct ChannelMixer {
    // Rows: red, green, blue outputs; columns: red, green, blue weights and a
    // constant, as fractions.
    MixerMatrix matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    // The first row is a grey mix and the output is grey.
    bool monochrome = false;
    // Rows: cyan, magenta, yellow, black outputs; four source weights and a
    // constant. Belongs to the RGB matrix and monochrome setting it was made with.
    std::optional<CmykMixerMatrix> cmyk;

    // Sets the RGB part; drops `cmyk` when either value changes (NaN counts as
    // a change).
    void set_rgb(const MixerMatrix& m, bool mono);
    bool operator==(const ChannelMixer&) const = default;
};
LF_REFLECT(ChannelMixer, matrix, monochrome, cmyk)

struct ColorLookup {
    std::string name;
    // One RGB output triple per grid point, `size` points per side.
    std::optional<SharedFloats> lut;
    std::uint32_t size = 0;
    bool tetrahedral = false;
    bool dither = false;

    // A table with at least 2 points per side and size^3 * 3 samples; any
    // other lookup changes nothing.
    bool is_usable() const;
    bool operator==(const ColorLookup&) const = default;
};
LF_REFLECT(ColorLookup, name, lut, size, tetrahedral, dither)

struct Invert {
    bool operator==(const Invert&) const = default;
};
LF_REFLECT(Invert)

struct Posterize {
    std::uint32_t levels = 4;
    bool operator==(const Posterize&) const = default;
};
LF_REFLECT(Posterize, levels)

struct Threshold {
    // Fraction of the full range.
    float level = 128.0f / 255.0f;
    bool operator==(const Threshold&) const = default;
};
LF_REFLECT(Threshold, level)

struct GradientMapStop {
    float location = 0;
    Rgb color{0, 0, 0};
    bool operator==(const GradientMapStop&) const = default;
};
LF_REFLECT(GradientMapStop, location, color)

struct InkStop {
    float location = 0;
    std::array<float, 4> inks{0, 0, 0, 0};
    bool operator==(const InkStop&) const = default;
};
LF_REFLECT(InkStop, location, inks)

struct GradientMap {
    // 2 to 64 stops; black at 0 and white at 1 by default.
    std::vector<GradientMapStop> stops{{0, {0, 0, 0}}, {1, {1, 1, 1}}};
    bool reverse = false;
    bool dither = false;
    // CMYK inks of the ramp; they belong to the stops they were made with.
    std::vector<InkStop> ink_stops;

    // Replaces the stops; the ink stops are kept only when the new stops equal
    // the old ones element by element.
    void set_stops(std::vector<GradientMapStop> new_stops);
    bool operator==(const GradientMap&) const = default;
};
LF_REFLECT(GradientMap, stops, reverse, dither, ink_stops)

using SelectiveColorRows = std::array<std::array<float, 4>, 9>;

struct SelectiveColor {
    bool relative = true;
    // Rows: reds, yellows, greens, cyans, blues, magentas, whites, neutrals,
    // blacks; each the cyan, magenta, yellow and black change in percent.
    SelectiveColorRows adjustments{};
    bool operator==(const SelectiveColor&) const = default;
};
LF_REFLECT(SelectiveColor, relative, adjustments)

// A PSD adjustment block without a kind of its own, kept for export. Changes
// no pixels.
struct Unsupported {
    std::string psd_key;
    SharedBytes raw;
    bool operator==(const Unsupported&) const = default;
};
LF_REFLECT(Unsupported, psd_key, raw)

using Adjustment = std::variant<BrightnessContrast, Levels, Curves, Exposure, Vibrance, HueSaturation, ColorBalance,
                                BlackWhite, PhotoFilter, ChannelMixer, ColorLookup, Invert, Posterize, Threshold,
                                GradientMap, SelectiveColor, Unsupported>;

inline constexpr std::size_t kAdjustmentKindCount = std::variant_size_v<Adjustment>;

// "BrightnessContrast", ..., "Unsupported".
std::string_view adjustment_kind_name(const Adjustment& a);
std::string_view adjustment_kind_name(std::size_t kind);
std::optional<std::size_t> adjustment_kind_from_name(std::string_view name);

// A new adjustment of the kind with its defaults; Levels and Curves take the
// channel set of a document in `mode`. None for a kind number of 17 or more.
std::optional<Adjustment> new_adjustment(std::size_t kind, color::ColorMode mode = color::ColorMode::Rgb);

}  // namespace lf::doc
