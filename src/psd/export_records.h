#pragma once
// Records the PSD exporter takes from the codec with fixed values: the default
// colour mode data of 32-bit documents, version information, slices, filter
// effects (see filter_effects.h), sheet colour and fill opacity.

#include "psd/image_resource.h"
#include "psd/layer_info.h"
#include "psd/tagged_block.h"

namespace lf::psd {

Bytes default_hdr_color_mode_data();
ResourceBlock version_info_resource(bool has_real_merged_data);
// Resource 1050 in version 6, with the outsets descriptor when a slice has outsets.
Bytes write_slices_resource(const Slices& slices);
TaggedBlock sheet_color_block(std::uint16_t color_index);
// The first "iOpa" block's value, else 255.
std::uint8_t fill_opacity(const LayerRecord& record);

}  // namespace lf::psd
