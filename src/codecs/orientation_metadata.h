#pragma once
// The orientation recorded in EXIF and XMP blocks: read, and rewritten to 1
// once the pixels have been turned upright. Never fails: a block that cannot
// be understood has no orientation and is returned unchanged.

#include <cstdint>
#include <optional>
#include <span>

#include "codecs/image_buf.h"

namespace lf::codecs {

struct Ifd0Location {
    std::uint64_t entries_offset = 0;
    std::uint64_t entry_count = 0;
    std::uint32_t entry_size = 12;
    bool big_endian = false;
    bool bigtiff = false;
};

// The first directory of a TIFF-structured block (without the "Exif\0\0" prefix).
std::optional<Ifd0Location> locate_exif_ifd0(std::span<const std::uint8_t> block);
// 1..8; 1 when the block holds no usable orientation.
std::uint16_t read_exif_orientation(std::span<const std::uint8_t> exif);
// A rewritten copy when some Orientation entry is not 1, else none (keep the input).
std::optional<Bytes> reset_exif_orientation(std::span<const std::uint8_t> exif);
// A rewritten packet when some tiff:Orientation value is not 1, else none.
std::optional<Bytes> reset_xmp_orientation(std::span<const std::uint8_t> xmp);

// Convenience forms that always return the block to keep.
Bytes exif_reset_orientation(const Bytes& exif);
Bytes xmp_reset_orientation(const Bytes& xmp);

}  // namespace lf::codecs
