#include "color/pixel_format.h"

#include <fmt/format.h>

namespace lf::color {

namespace {
constexpr std::string_view kModeNames[8] = {"Bitmap", "Grayscale", "Indexed", "Rgb",
                                            "Cmyk",   "Lab",       "Multichannel", "Duotone"};
constexpr std::string_view kSampleNames[3] = {"U8", "U16", "F32"};
}  // namespace

std::string_view name(ColorMode m) { return kModeNames[static_cast<std::uint8_t>(m)]; }
std::string_view name(SampleType s) { return kSampleNames[static_cast<std::uint8_t>(s)]; }

std::optional<ColorMode> parse_color_mode(std::string_view n) {
    for (std::uint8_t i = 0; i < 8; ++i)
        if (kModeNames[i] == n) return static_cast<ColorMode>(i);
    return std::nullopt;
}

std::optional<SampleType> parse_sample_type(std::string_view n) {
    for (std::uint8_t i = 0; i < 3; ++i)
        if (kSampleNames[i] == n) return static_cast<SampleType>(i);
    return std::nullopt;
}

std::string debug_string(const PixelFormat& f) {
    return fmt::format("PixelFormat {{ mode: {}, sample: {}, alpha: {} }}", name(f.mode), name(f.sample), f.alpha);
}

}  // namespace lf::color
