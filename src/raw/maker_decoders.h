#pragma once
// Decoders of the camera makers' TIFF-based containers, and the tag helpers
// they share.

#include <optional>
#include <span>
#include <string>

#include "codecs/decode_limits.h"
#include "raw/raw_image.h"
#include "raw/tiff_reader.h"

namespace lf::raw {

RawResult<RawImage> decode_cr2(const TiffReader& r, const codecs::DecodeLimits& limits);

// Orientation 1 to 8 of the first Orientation entry; anything else gives 1.
std::uint16_t orientation_of(const TiffReader& r, std::span<const TiffEntry> entries);
std::optional<std::string> find_make(const TiffReader& r, std::span<const Ifd> ifds);
std::optional<std::string> find_model(const TiffReader& r, std::span<const Ifd> ifds);

}  // namespace lf::raw
