#pragma once
// The Photoshop document data block of layered TIFF files (and Photoshop PDF
// editing data): a 36-byte header and a tagged block list holding the layer
// information, the global layer mask and the other global blocks, big- or
// little-endian; and the image resource blocks those files carry.

#include <string>
#include <vector>

#include "psd/byte_order.h"
#include "psd/image_resource.h"
#include "psd/layer_info.h"
#include "psd/psd_file.h"
#include "psd/tagged_block.h"

namespace lf::psd {

struct TiffPhotoshopData {
    std::vector<TaggedBlock> tagged_blocks;  // without the layer information and the first "LMsk"
    Bytes trailing;
    std::optional<LayerInfo> layer_info;
    std::optional<Bytes> global_mask;
    FourCC layer_key = fourcc("Layr");
    bool psb = false;
    bool little_endian = false;
    bool operator==(const TiffPhotoshopData&) const = default;
};

struct TiffPhotoshopRead {
    TiffPhotoshopData data;
    std::vector<std::string> notes;  // blocks the byte-order conversion left out
};

struct ResourceBlocksRead {
    std::vector<ResourceBlock> blocks;
    std::vector<std::string> notes;
};

PsdResult<TiffPhotoshopRead> read_tiff_photoshop_data(ByteView bytes);
PsdResult<ConvertedBytes> write_photoshop_data_block(const TiffPhotoshopData& data, bool little_endian);
TiffPhotoshopData layer_data_for_embedding(const PsdFile& file);
PsdResult<ResourceBlocksRead> read_image_resource_blocks(ByteView bytes);
PsdResult<Bytes> write_image_resources(const std::vector<ResourceBlock>& blocks);

}  // namespace lf::psd
