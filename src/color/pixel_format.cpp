#include "color/pixel_format.h"

#include <fmt/format.h>

namespace lf::color {

std::string_view name(ColorMode m) { return core::enum_name(m); }
std::string_view name(SampleType s) { return core::enum_name(s); }
std::optional<ColorMode> parse_color_mode(std::string_view n) { return core::parse_enum<ColorMode>(n); }
std::optional<SampleType> parse_sample_type(std::string_view n) { return core::parse_enum<SampleType>(n); }

std::string debug_string(const PixelFormat& f) {
    return fmt::format("PixelFormat {{ mode: {}, sample: {}, alpha: {} }}", name(f.mode), name(f.sample), f.alpha);
}

}  // namespace lf::color
