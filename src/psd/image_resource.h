#pragma once
// Image resource blocks: kept as raw bytes and decoded only on request.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "psd/bytes.h"
#include "psd/descriptor.h"

namespace lf::psd {

struct ResourceBlock {
    FourCC signature = fourcc("8BIM");
    std::uint16_t id = 0;
    Bytes name;
    Bytes data;
    bool operator==(const ResourceBlock&) const = default;
};

struct ResolutionInfo {
    std::int32_t h_res = 0;  // 16.16 fixed point
    std::uint16_t h_res_unit = 0;
    std::uint16_t width_unit = 0;
    std::int32_t v_res = 0;
    std::uint16_t v_res_unit = 0;
    std::uint16_t height_unit = 0;
    bool operator==(const ResolutionInfo&) const = default;
};

struct VersionInfo {
    std::uint32_t version = 0;
    bool has_real_merged_data = false;
    std::string writer_name;
    std::string reader_name;
    std::uint32_t file_version = 0;
    bool operator==(const VersionInfo&) const = default;
};

namespace resource {
struct LayerState { std::uint16_t target = 0; bool operator==(const LayerState&) const = default; };
struct LayerGroupInfo { std::vector<std::uint16_t> ids; bool operator==(const LayerGroupInfo&) const = default; };
struct Thumbnail { Bytes data; bool operator==(const Thumbnail&) const = default; };
struct GlobalAngle { std::int32_t value = 0; bool operator==(const GlobalAngle&) const = default; };
struct IccProfile { Bytes data; bool operator==(const IccProfile&) const = default; };
struct GlobalAltitude { std::int32_t value = 0; bool operator==(const GlobalAltitude&) const = default; };
struct Exif { Bytes data; bool operator==(const Exif&) const = default; };
struct Xmp { Bytes data; bool operator==(const Xmp&) const = default; };
}  // namespace resource

using KnownResource = std::variant<ResolutionInfo, resource::LayerState, resource::LayerGroupInfo, resource::Thumbnail,
                                   resource::GlobalAngle, resource::IccProfile, resource::GlobalAltitude, VersionInfo,
                                   resource::Exif, resource::Xmp>;

struct Slice {
    std::uint32_t id = 0;
    std::uint32_t group_id = 0;
    std::uint32_t origin = 0;
    std::optional<std::uint32_t> layer_id;
    std::string name;
    std::uint32_t kind = 0;
    Rect rect;  // stored left, top, right, bottom
    std::string url, target, message, alt_tag;
    bool cell_text_is_html = false;
    std::string cell_text;
    std::uint32_t horizontal_alignment = 0;
    std::uint32_t vertical_alignment = 0;
    std::array<std::uint8_t, 4> color{};  // alpha, red, green, blue
    Rect outsets;
    bool operator==(const Slice&) const = default;
};

struct Slices {
    std::uint32_t version = 6;
    Rect bounds;
    std::string group_name;
    std::vector<Slice> slices;
    bool operator==(const Slices&) const = default;
};

struct MetadataItem {
    FourCC signature{};
    FourCC key{};
    bool copy_on_duplicate = false;
    std::array<std::uint8_t, 3> padding{};
    Bytes data;
    bool operator==(const MetadataItem&) const = default;
};

PsdResult<ResourceBlock> read_image_resource(PsdReader& reader);
PsdResult<void> write_resource_block(Bytes& out, const ResourceBlock& block);
// Nothing when the id has no typed payload here.
PsdResult<std::optional<KnownResource>> parse_known(const ResourceBlock& block);
PsdResult<ResolutionInfo> parse_resolution_info(ByteView payload);
PsdResult<VersionInfo> parse_version_info(ByteView payload);
PsdResult<Slices> parse_slices(ByteView payload);
std::vector<std::string> parse_alpha_names(ByteView payload);
PsdResult<std::vector<MetadataItem>> parse_metadata_items(ByteView data);
Bytes write_metadata_items(const std::vector<MetadataItem>& items);

Slice slice_from_descriptor(const Descriptor& d);
std::optional<std::string> descriptor_enum_value(const Descriptor& d, std::string_view key);
std::optional<Rect> descriptor_bounds(const Descriptor& d);

}  // namespace lf::psd
