#pragma once
// The one in-memory image of the codecs: a single frame of interleaved pixels
// with its colour profile, metadata blocks and the notes of its decode.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codecs/codec_error.h"

namespace lf::codecs {

using Bytes = std::vector<std::uint8_t>;

// Colour channels first, alpha last. Odd codes carry alpha; code / 2 is the
// family (grey, RGB, CMYK). CMYK samples are ink amounts.
enum class ColorModel : std::uint8_t { Gray = 0, GrayA, Rgb, Rgba, Cmyk, CmykA };
enum class SampleFormat : std::uint8_t { U8 = 0, U16, F16, F32 };

constexpr unsigned channels(ColorModel m) {
    constexpr unsigned k[] = {1, 2, 3, 4, 4, 5};
    return k[static_cast<int>(m)];
}
constexpr bool has_alpha(ColorModel m) { return (static_cast<int>(m) & 1) != 0; }
constexpr int family(ColorModel m) { return static_cast<int>(m) / 2; }
constexpr unsigned sample_bytes(SampleFormat s) {
    constexpr unsigned k[] = {1, 2, 2, 4};
    return k[static_cast<int>(s)];
}
constexpr unsigned pixel_bytes(ColorModel m, SampleFormat s) { return channels(m) * sample_bytes(s); }
std::string_view model_name(ColorModel m);
std::string_view sample_name(SampleFormat s);
// width × channels × bytes per sample.
std::uint64_t row_bytes(std::uint64_t width, ColorModel m, SampleFormat s);

struct ImageMetadata {
    std::vector<std::pair<std::string, std::string>> text;
    std::optional<Bytes> exif;
    std::optional<Bytes> xmp;
    std::optional<Bytes> photoshop_resources;
    std::optional<Bytes> image_source_data;
    std::optional<std::pair<float, float>> resolution_dpi;
    bool operator==(const ImageMetadata&) const = default;
};

struct ImageBuf {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ColorModel model = ColorModel::Gray;
    SampleFormat sample = SampleFormat::U8;
    Bytes pixels;
    std::optional<Bytes> icc_profile;
    ImageMetadata metadata;
    std::vector<DecodeNote> notes;

    // Takes the vector without copying; fails when its length is not
    // width × height × channels × sample bytes.
    static CodecResult<ImageBuf> from_pixels(std::uint32_t width, std::uint32_t height, ColorModel model,
                                             SampleFormat sample, Bytes pixels);
    static CodecResult<ImageBuf> from_f16_samples(std::uint32_t width, std::uint32_t height, ColorModel model,
                                                  std::span<const std::uint16_t> samples);
    static CodecResult<ImageBuf> from_f32_samples(std::uint32_t width, std::uint32_t height, ColorModel model,
                                                  std::span<const float> samples);
    ImageBuf with_icc_profile(Bytes profile) &&;

    std::size_t sample_count() const { return pixels.size() / sample_bytes(sample); }
    // Every sample on the 0..1 scale (floats as stored), in storage order.
    std::vector<float> samples_f32() const;
    float sample_f32(std::size_t index) const;

    bool operator==(const ImageBuf&) const = default;
};

}  // namespace lf::codecs
