#pragma once
// How a raster's pixels are described and stored: colour mode, sample width and
// an optional straight alpha channel (always last). Samples are interleaved per
// pixel; U16 and F32 samples are little-endian. All processing works on f32
// channel values: U8/U16 normalised to 0..1, F32 passed through as stored.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "core/panic.h"
#include "core/reflect.h"
#include "core/sample_type.h"
#include "core/saturate.h"

namespace lf::color {

enum class ColorMode : std::uint8_t {
    Bitmap = 0,
    Grayscale = 1,
    Indexed = 2,
    Rgb = 3,
    Cmyk = 4,
    Lab = 5,
    Multichannel = 6,
    Duotone = 7,
};

using SampleType = core::SampleType;

LF_ENUM(ColorMode, Bitmap, Grayscale, Indexed, Rgb, Cmyk, Lab, Multichannel, Duotone)

inline constexpr std::uint8_t kColorChannels[8] = {1, 1, 3, 3, 4, 3, 3, 1};
inline constexpr std::uint8_t kBytesPerSample[3] = {1, 2, 4};

constexpr std::size_t color_channels(ColorMode m) { return kColorChannels[static_cast<std::uint8_t>(m)]; }
constexpr std::size_t bytes_per_sample(SampleType s) { return kBytesPerSample[static_cast<std::uint8_t>(s)]; }

std::string_view name(ColorMode m);
std::string_view name(SampleType s);
std::optional<ColorMode> parse_color_mode(std::string_view name);
std::optional<SampleType> parse_sample_type(std::string_view name);

struct PixelFormat {
    ColorMode mode = ColorMode::Rgb;
    SampleType sample = SampleType::U8;
    bool alpha = false;

    constexpr std::size_t color_channels() const { return color::color_channels(mode); }
    constexpr std::size_t channel_count() const { return color_channels() + (alpha ? 1 : 0); }
    constexpr std::size_t bytes_per_sample() const { return color::bytes_per_sample(sample); }
    constexpr std::size_t bytes_per_pixel() const { return channel_count() * bytes_per_sample(); }

    constexpr bool operator==(const PixelFormat&) const = default;
};
LF_REFLECT(PixelFormat, mode, sample, alpha)

// Common formats.
inline constexpr PixelFormat kRgba8{ColorMode::Rgb, SampleType::U8, true};
inline constexpr PixelFormat kRgbaF32{ColorMode::Rgb, SampleType::F32, true};
inline constexpr PixelFormat kGray8{ColorMode::Grayscale, SampleType::U8, false};

// Debug form: PixelFormat { mode: Rgb, sample: U8, alpha: true }.
std::string debug_string(const PixelFormat& f);

// One value to a U8 sample: clamp to 0..1 (NaN stays NaN), * 255 + 0.5 in f32,
// truncate with saturation (NaN gives 0). 0.5 -> 128, 0.2 -> 51.
inline std::uint8_t f32_to_u8(float v) noexcept {
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return saturating_cast<std::uint8_t>(c * 255.0f + 0.5f);
}
inline std::uint16_t f32_to_u16(float v) noexcept {
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return saturating_cast<std::uint16_t>(c * 65535.0f + 0.5f);
}
inline float u8_to_f32(std::uint8_t v) noexcept { return static_cast<float>(v) / 255.0f; }
inline float u16_to_f32(std::uint16_t v) noexcept { return static_cast<float>(v) / 65535.0f; }

// Unchecked sample access for inner loops whose bounds are known.
inline float load_sample(const std::uint8_t* p, SampleType s) noexcept {
    switch (s) {
        case SampleType::U8: return u8_to_f32(p[0]);
        case SampleType::U16: return u16_to_f32(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        case SampleType::F32: {
            std::uint32_t bits = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                 (std::uint32_t{p[3]} << 24);
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
    }
    return 0.0f;
}
inline void store_sample(std::uint8_t* p, SampleType s, float v) noexcept {
    switch (s) {
        case SampleType::U8: p[0] = f32_to_u8(v); return;
        case SampleType::U16: {
            const std::uint16_t u = f32_to_u16(v);
            p[0] = static_cast<std::uint8_t>(u);
            p[1] = static_cast<std::uint8_t>(u >> 8);
            return;
        }
        case SampleType::F32: {
            std::uint32_t bits;
            std::memcpy(&bits, &v, 4);
            p[0] = static_cast<std::uint8_t>(bits);
            p[1] = static_cast<std::uint8_t>(bits >> 8);
            p[2] = static_cast<std::uint8_t>(bits >> 16);
            p[3] = static_cast<std::uint8_t>(bits >> 24);
            return;
        }
    }
}

// Sample number `index` (counted in samples) of bytes holding samples of type s.
inline float read_sample_f32(std::span<const std::uint8_t> bytes, SampleType s, std::size_t index) {
    const std::size_t w = bytes_per_sample(s);
    const std::size_t end = (index + 1) * w;
    if (end > bytes.size()) panic_index(end - 1, bytes.size());
    return load_sample(bytes.data() + index * w, s);
}

// Writes min(values.size(), channel count) samples of `format` from the first byte.
inline void write_samples_f32(const PixelFormat& format, std::span<const float> values, std::span<std::uint8_t> bytes) {
    const std::size_t n = values.size() < format.channel_count() ? values.size() : format.channel_count();
    const std::size_t w = format.bytes_per_sample();
    if (n * w > bytes.size()) panic_index(n * w - 1, bytes.size());
    for (std::size_t i = 0; i < n; ++i) store_sample(bytes.data() + i * w, format.sample, values[i]);
}

}  // namespace lf::color
