#include "psd/tiff_data.h"

#include <algorithm>
#include <cstring>

namespace lf::psd {

namespace {

constexpr char kHeaderPsd[] = "Adobe Photoshop Document Data Block";  // 35 characters and the terminator
constexpr char kHeaderPsb[] = "Adobe Photoshop Document Data V0002";
static_assert(sizeof kHeaderPsd == 36 && sizeof kHeaderPsb == 36);

bool starts_with(ByteView b, const char* text, std::size_t n) { return b.size() >= n && std::memcmp(b.data(), text, n) == 0; }

enum class Order { Big, Little, Bad };

Order first_signature(ByteView b) {
    if (starts_with(b, "MIB8", 4) || starts_with(b, "46B8", 4)) return Order::Little;
    if (starts_with(b, "8BIM", 4) || starts_with(b, "8B64", 4)) return Order::Big;
    return Order::Bad;
}

PsdError bad_signature(ByteView b) {
    FourCC found{};
    std::memcpy(found.data(), b.data(), 4);
    return PsdError::invalid_signature(found, "8BIM or MIB8 (Photoshop image source data block)");
}

std::optional<Bytes> zero_padding_to_4(std::size_t len) { return Bytes((4 - len % 4) % 4, 0); }

}  // namespace

PsdResult<TiffPhotoshopRead> read_tiff_photoshop_data(ByteView bytes) {
    TiffPhotoshopRead result;
    TiffPhotoshopData& d = result.data;
    if (starts_with(bytes, kHeaderPsd, 36)) {
        d.psb = false;
    } else if (starts_with(bytes, kHeaderPsb, 36)) {
        d.psb = true;
    } else {
        return std::unexpected(PsdError::invalid(
            "not Photoshop image source data (missing \"Adobe Photoshop Document Data Block\")"));
    }
    ByteView rest = bytes.subspan(36);
    Bytes converted;
    if (rest.size() >= 4) {
        const Order order = first_signature(rest);
        if (order == Order::Bad) return std::unexpected(bad_signature(rest));
        if (order == Order::Little) {
            LF_PSD_LET(ConvertedBytes c, convert_byte_order(rest, d.psb, true, false));
            converted = std::move(c.bytes);
            result.notes = std::move(c.notes);
            rest = converted;
            d.little_endian = true;
        }
    }
    PsdReader r(rest);
    LF_PSD_LET(TaggedBlockList list, read_tagged_blocks(r, d.psb));
    d.trailing = std::move(list.trailing);
    for (auto& b : list.blocks) {
        if (b.padding && b.padding->size() <= 3 &&
            std::all_of(b.padding->begin(), b.padding->end(), [](std::uint8_t x) { return x == 0; }))
            b.padding.reset();
    }
    if (auto i = find_layer_block(list.blocks)) {
        LF_PSD_LET(d.layer_info, read_layer_info(list.blocks[*i].data, d.psb));
        d.layer_key = list.blocks[*i].key;
        list.blocks.erase(list.blocks.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    if (auto i = find_layer_block(list.blocks, fourcc("LMsk"))) {
        d.global_mask = std::move(list.blocks[*i].data);
        list.blocks.erase(list.blocks.begin() + static_cast<std::ptrdiff_t>(*i));
    }
    d.tagged_blocks = std::move(list.blocks);
    return result;
}

PsdResult<ConvertedBytes> write_photoshop_data_block(const TiffPhotoshopData& d, bool little_endian) {
    std::vector<TaggedBlock> blocks;
    if (d.layer_info) {
        LayerInfo info = *d.layer_info;
        LF_PSD_TRY(layer_info_pad_to_multiple(info, d.psb, 4));
        TaggedBlock b{fourcc("8BIM"), d.layer_key, {}, std::nullopt};
        LF_PSD_TRY(write_layer_info(info, b.data, d.psb));
        b.padding = zero_padding_to_4(b.data.size());
        blocks.push_back(std::move(b));
    }
    if (d.global_mask) {
        TaggedBlock b{fourcc("8BIM"), fourcc("LMsk"), *d.global_mask, std::nullopt};
        if (b.data.empty()) b.data = {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x32, 0x80, 0};
        b.padding = zero_padding_to_4(b.data.size());
        blocks.push_back(std::move(b));
    }
    for (const auto& t : d.tagged_blocks) {
        TaggedBlock b = t;
        if (!b.padding) {
            b.signature = fourcc("8BIM");
            b.padding = zero_padding_to_4(b.data.size());
        }
        blocks.push_back(std::move(b));
    }
    Bytes body;
    LF_PSD_TRY(write_tagged_blocks(body, blocks, d.psb));
    write_bytes(body, d.trailing);
    ConvertedBytes result;
    if (little_endian) {
        LF_PSD_LET(ConvertedBytes c, convert_byte_order(body, d.psb, false, true));
        body = std::move(c.bytes);
        result.notes = std::move(c.notes);
    }
    const char* header = d.psb ? kHeaderPsb : kHeaderPsd;
    result.bytes.assign(header, header + 36);
    write_bytes(result.bytes, body);
    return result;
}

TiffPhotoshopData layer_data_for_embedding(const PsdFile& file) {
    TiffPhotoshopData d;
    d.tagged_blocks = file.tagged_blocks;
    d.trailing = file.layer_mask_trailing;
    d.layer_info = file.layer_info;
    d.global_mask = file.global_mask;
    d.psb = file.psb;
    if (file.layer_source) {
        d.layer_key = file.layer_source->key;
    } else {
        d.layer_key = file.depth == 16 ? fourcc("Lr16") : file.depth == 32 ? fourcc("Lr32") : fourcc("Layr");
    }
    return d;
}

PsdResult<ResourceBlocksRead> read_image_resource_blocks(ByteView bytes) {
    ResourceBlocksRead result;
    Bytes converted;
    if (bytes.size() >= 4) {
        const Order order = first_signature(bytes);
        if (order == Order::Bad) return std::unexpected(bad_signature(bytes));
        if (order == Order::Little) {
            LF_PSD_LET(ConvertedBytes c, convert_image_resources(bytes, true, false));
            converted = std::move(c.bytes);
            result.notes = std::move(c.notes);
            bytes = converted;
        }
    }
    PsdReader r(bytes);
    while (r.remaining() > 0) {
        const ByteView rest = bytes.subspan(r.pos());
        if (rest.size() < 12 && std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; })) break;
        LF_PSD_LET(ResourceBlock b, read_image_resource(r));
        result.blocks.push_back(std::move(b));
    }
    return result;
}

PsdResult<Bytes> write_image_resources(const std::vector<ResourceBlock>& blocks) {
    Bytes out;
    for (const auto& b : blocks) LF_PSD_TRY(write_resource_block(out, b));
    return out;
}

}  // namespace lf::psd
