#pragma once
// The front door of the camera raw engine: recognition and decoding.

#include <cstdint>
#include <span>

#include "codecs/decode_limits.h"
#include "raw/raw_image.h"
#include "raw/tiff_reader.h"

namespace lf::raw {

// A RawFormat value, or kNotRaw (255) when the bytes are no camera raw file.
std::uint8_t detect_raw_format(std::span<const std::byte> bytes);

RawResult<RawImage> decode_raw(std::span<const std::byte> bytes, const codecs::DecodeLimits& limits);

// The DNG reader.
RawResult<RawImage> decode_dng(const TiffReader& r, const codecs::DecodeLimits& limits);
std::optional<Mat3> read_dng_matrix(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag);
RawResult<std::uint64_t> dng_round_to_u64(double value, const char* name);
std::optional<Rect> fit_default_crop(std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h,
                                     const Rect& active);

}  // namespace lf::raw
