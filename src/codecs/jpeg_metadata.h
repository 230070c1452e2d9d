#pragma once
// JPEG metadata without decoding: a marker scan for profile, EXIF, XMP, frame
// size, density and the luminance table; the APP1 payload builders; a quality
// estimate.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "codecs/image_buf.h"

namespace lf::codecs {

inline constexpr std::string_view kXmpJpegHeader{"http://ns.adobe.com/xap/1.0/\0", 29};

struct JpegMetadata {
    std::optional<Bytes> icc;
    std::optional<Bytes> exif;
    std::optional<Bytes> xmp;
    bool frame_seen = false;
    std::uint16_t width = 0, height = 0;
    std::uint8_t components = 0;
    std::optional<std::pair<float, float>> density;
    std::optional<std::array<std::uint16_t, 64>> luma_table;
    std::optional<std::uint8_t> adobe_transform;
};

JpegMetadata read_jpeg_metadata(std::span<const std::uint8_t> bytes);
std::optional<Bytes> read_jpeg_exif(std::span<const std::uint8_t> bytes);
// "Exif\0\0" + the block with its orientation reset; none above 65533 bytes.
std::optional<Bytes> jpeg_exif_segment(const Bytes& exif);
// The XMP header + the packet, shrunk by dropping bulky elements when needed.
std::optional<Bytes> jpeg_xmp_segment(const Bytes& xmp);
std::optional<int> estimate_jpeg_quality(std::span<const std::uint8_t> bytes);

// Replaces invalid UTF-8 sequences by U+FFFD.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);
bool is_valid_utf8(std::span<const std::uint8_t> bytes);

}  // namespace lf::codecs
