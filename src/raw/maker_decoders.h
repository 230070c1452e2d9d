#pragma once
// Decoders of the camera makers' TIFF-based containers, and the tag helpers
// they share.

#include <array>
#include <cmath>
#include <optional>
#include <vector>
#include <span>
#include <string>

#include "codecs/decode_limits.h"
#include "raw/raw_image.h"
#include "raw/tiff_reader.h"

namespace lf::raw {

RawResult<RawImage> decode_cr2(const TiffReader& r, const codecs::DecodeLimits& limits);
// NEF, ARW, PEF and other TIFF/EP raws with an ordinary CFA directory.
RawResult<RawImage> decode_tiff_ep(const TiffReader& r, RawFormat format, const codecs::DecodeLimits& limits);

bool is_sony_raw(const TiffReader& r, std::span<const Ifd> ifds);
std::optional<CfaPattern> read_tiff_ep_cfa(const TiffReader& r, std::span<const TiffEntry> entries,
                                           std::span<const Ifd> tree);
// Black levels of sensor positions (0,0), (1,0), (0,1), (1,1) from four
// levels in the order red, green, green, blue.
std::optional<std::array<float, 4>> orf_black_levels(const CfaPattern& cfa, const std::vector<double>& levels);

// Rounds half away from zero, saturating at the largest u64.
inline std::uint64_t saturating_round_u64(double v) {
    const double r = std::round(v);
    if (!(r >= 0)) return 0;
    if (r >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(r);
}

// Orientation 1 to 8 of the first Orientation entry; anything else gives 1.
std::uint16_t orientation_of(const TiffReader& r, std::span<const TiffEntry> entries);
std::optional<std::string> find_make(const TiffReader& r, std::span<const Ifd> ifds);
std::optional<std::string> find_model(const TiffReader& r, std::span<const Ifd> ifds);

}  // namespace lf::raw
