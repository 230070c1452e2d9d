#pragma once
// Cached pixel data of smart filters ("FXid" and "FEid" blocks): items with
// still-compressed planes, decoded on demand.

#include <optional>
#include <string>
#include <vector>

#include "psd/bytes.h"
#include "psd/compression.h"

namespace lf::psd {

struct FilterEffectsPlane {
    Compression compression;
    Bytes data;  // after the compression code
    bool operator==(const FilterEffectsPlane&) const = default;
};

struct FilterEffectsExtra {
    Rect rect;
    FilterEffectsPlane plane;
    bool operator==(const FilterEffectsExtra&) const = default;
};

struct FilterEffectsItem {
    std::string identifier;
    std::uint32_t version = 0;
    Rect rect;
    std::uint32_t depth = 8;
    std::uint32_t max_channels = 0;
    std::vector<std::optional<FilterEffectsPlane>> channels;  // max_channels + 2 entries when read
    std::optional<FilterEffectsExtra> extra;
    bool operator==(const FilterEffectsItem&) const = default;
};

struct FilterEffects {
    std::uint32_t version = 3;
    std::vector<FilterEffectsItem> items;
    bool operator==(const FilterEffects&) const = default;
};

PsdResult<FilterEffects> read_filter_effects(ByteView data);
PsdResult<FilterEffectsPlane> read_filter_effects_plane(PsdReader& reader);
// The data of an "FXid"/"FEid" block; each item is a group of its own.
Bytes write_filter_effects(const FilterEffects& effects);

// One plane of width x height at `depth` (4-byte RLE row counts), after checking
// that its stored bytes could hold it at all.
PsdResult<Bytes> decode_filter_effects_plane(const FilterEffectsPlane& plane, std::uint64_t width,
                                             std::uint64_t height, std::uint16_t depth);
struct FilterEffectsPixels {
    Rect rect;
    Bytes pixels;
};
// The item's extra mask plane decoded, or nothing when it is missing or does not decode.
std::optional<FilterEffectsPixels> filter_effects_plane_pixels(const FilterEffectsItem& item);

}  // namespace lf::psd
