#pragma once
// Layer and mask information: the layer records (bounds, channels, blend mode,
// mask, blending ranges, name, tagged blocks) and their compressed channel data,
// read and written byte for byte.

#include <optional>
#include <variant>
#include <vector>

#include "psd/blend_mode.h"
#include "psd/bytes.h"
#include "psd/compression.h"
#include "psd/tagged_block.h"

namespace lf::psd {

struct MaskParams {
    std::uint8_t flags = 0;
    std::optional<std::uint8_t> user_density;
    std::optional<double> user_feather;
    std::optional<std::uint8_t> vector_density;
    std::optional<double> vector_feather;
    bool operator==(const MaskParams&) const = default;
};

struct RealMaskData {
    std::uint8_t flags = 0;
    std::uint8_t default_color = 0;
    Rect rect;
    bool operator==(const RealMaskData&) const = default;
};

struct LayerMaskData {
    Rect rect;
    std::uint8_t default_color = 0;
    std::uint8_t flags = 0;
    std::optional<RealMaskData> real;
    bool real_first = true;
    std::optional<MaskParams> params;
    Bytes extra;
    bool operator==(const LayerMaskData&) const = default;
};

struct MaskAbsent {
    bool operator==(const MaskAbsent&) const = default;
};
struct MaskRaw {
    Bytes bytes;
    bool operator==(const MaskRaw&) const = default;
};
using LayerMaskInfo = std::variant<MaskAbsent, LayerMaskData, MaskRaw>;

struct LayerRecord {
    Rect rect;
    std::vector<ChannelData> channels;
    PsdBlendMode blend_mode;
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;
    std::uint8_t filler = 0;
    LayerMaskInfo mask;
    Bytes blending_ranges;
    Bytes name;  // the Pascal name's payload
    std::vector<TaggedBlock> blocks;
    Bytes blocks_tail;
    bool operator==(const LayerRecord&) const = default;
};

struct LayerInfo {
    std::vector<LayerRecord> layers;  // bottom layer first
    bool merged_alpha = false;        // the stored layer count was negative
    std::optional<Bytes> trailing;    // absent: standard padding
    bool operator==(const LayerInfo&) const = default;
};

PsdResult<LayerInfo> read_layer_info(ByteView data, bool psb);
PsdResult<void> write_layer_info(const LayerInfo& info, Bytes& out, bool psb);
PsdResult<void> write_layer_record(const LayerRecord& record, Bytes& out, bool psb);
// Mask data of one record; data that ends early is kept raw.
LayerMaskInfo read_layer_mask(ByteView data);
void write_layer_mask(const LayerMaskInfo& mask, Bytes& out);

// Whether a mask block with parameters (flags bit 4) stores its real user mask
// data before the parameters; decided from the bytes, as writers differ.
bool mask_real_data_first(ByteView mask);

// The number of bytes write_layer_info will produce.
PsdResult<std::uint64_t> layer_info_encoded_len(const LayerInfo& info, bool psb);
// Replaces the trailing bytes with zeros so that the written body is a multiple of `alignment`.
PsdResult<void> layer_info_pad_to_multiple(LayerInfo& info, bool psb, std::uint64_t alignment);

}  // namespace lf::psd
