#pragma once
// Bounds-checked reading of TIFF and BigTIFF directories, and the walk over
// every directory chain of a file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/image_buf.h"

namespace lf::codecs {

struct TiffSource {
    std::span<const std::uint8_t> bytes;
    bool big_endian = false;
    bool bigtiff = false;
    std::uint64_t first_ifd = 0;
};

// "II"/"MM", magic 42 or 43 (BigTIFF: offset size 8, reserved 0).
std::optional<TiffSource> parse_tiff_header(std::span<const std::uint8_t> bytes);

struct IfdEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint64_t count = 0;
    std::uint64_t value_pos = 0;  // file position of the value bytes
};

struct Ifd {
    std::uint64_t offset = 0;
    std::vector<IfdEntry> entries;
    std::uint64_t next = 0;
    const IfdEntry* find(std::uint16_t tag) const;
};

// Size of a field type (0 for invalid types).
unsigned tiff_type_size(std::uint16_t type);
std::optional<Ifd> read_ifd(const TiffSource& s, std::uint64_t offset);
// The index-th value of an integer-typed entry (BYTE, SHORT, LONG, IFD, LONG8, IFD8).
std::optional<std::uint64_t> ifd_value(const TiffSource& s, const IfdEntry& e, std::uint64_t index);
std::optional<std::vector<std::uint64_t>> ifd_values(const TiffSource& s, const Ifd& d, std::uint16_t tag,
                                                     std::uint64_t max);
std::optional<double> read_ifd_rational(const TiffSource& s, const Ifd& d, std::uint16_t tag);
// BYTE/ASCII/SBYTE/UNDEFINED bytes inside the file.
std::optional<std::span<const std::uint8_t>> ifd_bytes(const TiffSource& s, const IfdEntry& e);
std::optional<std::string> read_tiff_text_tag(const TiffSource& s, const Ifd& d, std::uint16_t tag);
std::uint64_t read_u(const TiffSource& s, std::uint64_t pos, int bytes);

enum class TiffPageKind : std::uint8_t { Full = 0, Reduced = 1, Mask = 2 };

struct TiffPage {
    std::optional<std::size_t> parent;
    std::uint64_t ifd_offset = 0;
    std::optional<std::uint16_t> photometric;
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples_per_pixel = 1, bits_per_sample = 1, sample_format = 1, compression = 1;
    bool tiled = false, planar = false;
    TiffPageKind kind = TiffPageKind::Full;
};

struct TiffScan {
    std::vector<TiffPage> pages;
    bool complete = true;
};

// Depth first over the main chain and SubIFDs (4 levels, 256 per tag, 10000
// directories, each offset once); never fails.
TiffScan scan_tiff_directories(const TiffSource& s, std::uint64_t first_offset);

}  // namespace lf::codecs
