#pragma once
// The whole PSD/PSB file: header, colour mode data, image resources, layer and
// mask information and the merged image (kept compressed). Parsing and writing
// without edits reproduces every section; two forms are normalised: layer
// information in the section that an "Lr16"/"Lr32" block replaces is dropped,
// and a section holding only a zero layer-information length is written empty.

#include <array>
#include <optional>
#include <vector>

#include "psd/bytes.h"
#include "psd/compression.h"
#include "psd/image_resource.h"
#include "psd/layer_info.h"
#include "psd/tagged_block.h"

namespace lf::psd {

struct MergedImageData {
    Compression compression;
    Bytes data;  // everything after the compression code, still compressed
    bool operator==(const MergedImageData&) const = default;
};

// Where the layer information came from when a global tagged block held it.
struct LayerSource {
    std::uint64_t index = 0;
    FourCC signature{};
    FourCC key{};
    std::optional<Bytes> padding;
    bool operator==(const LayerSource&) const = default;
};

struct PsdFile {
    Bytes color_mode_data;
    std::vector<ResourceBlock> image_resources;
    std::vector<TaggedBlock> tagged_blocks;
    Bytes layer_mask_trailing;
    MergedImageData image_data;
    std::optional<LayerInfo> layer_info;
    std::optional<Bytes> global_mask;
    std::optional<LayerSource> layer_source;
    PsdColorMode color_mode;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::array<std::uint8_t, 6> reserved{};
    std::uint16_t channels = 0;
    std::uint16_t depth = 8;
    bool psb = false;

    static PsdResult<PsdFile> parse(ByteView bytes);
    PsdResult<Bytes> write() const;
    static PsdResult<void> check_dimensions(std::uint16_t channels, std::uint32_t height, std::uint32_t width,
                                            std::uint16_t depth);
    bool operator==(const PsdFile&) const = default;
};

// Checks merged image data against the size it must decode to, without decoding it.
PsdResult<void> check_merged_image(Compression compression, ByteView data, const PlaneLayout& layout);

}  // namespace lf::psd
