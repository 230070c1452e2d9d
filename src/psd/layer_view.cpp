#include "psd/layer_view.h"

#include <fmt/format.h>

namespace lf::psd {

namespace {

PsdResult<SectionDivider> parse_divider(ByteView data) {
    PsdReader r(data);
    SectionDivider d;
    LF_PSD_LET(d.raw_kind, r.read_u32());
    d.kind = d.raw_kind <= 3 ? static_cast<SectionDivider::Kind>(d.raw_kind) : SectionDivider::Kind::Unknown;
    if (data.size() >= 12) {
        const FourCC sig = *r.read_code();
        if (sig != fourcc("8BIM")) return std::unexpected(PsdError::invalid_signature(sig, "8BIM"));
        d.blend_mode = PsdBlendMode::from_key(*r.read_code());
    }
    if (data.size() >= 16) d.sub_type = *r.read_u32();
    return d;
}

}  // namespace

PsdResult<std::optional<LayerProperty>> layer_property(const TaggedBlock& block) {
    PsdReader r(block.data);
    const FourCC& k = block.key;
    if (k == fourcc("luni")) {
        LF_PSD_LET(auto units, r.read_unicode_units());
        return LayerProperty{prop::UnicodeName{unicode_string_to_string(units)}};
    }
    if (k == fourcc("lsct") || k == fourcc("lsdk")) {
        LF_PSD_LET(SectionDivider d, parse_divider(block.data));
        return LayerProperty{d};
    }
    if (k == fourcc("lyid")) {
        LF_PSD_LET(std::uint32_t v, r.read_u32());
        return LayerProperty{prop::LayerId{v}};
    }
    if (k == fourcc("lnsr")) {
        LF_PSD_LET(FourCC v, r.read_code());
        return LayerProperty{prop::NameSource{v}};
    }
    if (k == fourcc("clbl")) {
        LF_PSD_LET(std::uint8_t v, r.read_u8());
        return LayerProperty{prop::BlendClipped{v != 0}};
    }
    if (k == fourcc("infx")) {
        LF_PSD_LET(std::uint8_t v, r.read_u8());
        return LayerProperty{prop::BlendInterior{v != 0}};
    }
    if (k == fourcc("knko")) {
        LF_PSD_LET(std::uint8_t v, r.read_u8());
        return LayerProperty{prop::Knockout{v}};
    }
    if (k == fourcc("lspf")) {
        LF_PSD_LET(std::uint32_t v, r.read_u32());
        return LayerProperty{prop::Protection{v}};
    }
    if (k == fourcc("lclr")) {
        LF_PSD_LET(std::uint16_t v, r.read_u16());
        return LayerProperty{prop::SheetColor{v}};
    }
    if (k == fourcc("iOpa")) {
        LF_PSD_LET(std::uint8_t v, r.read_u8());
        return LayerProperty{prop::FillOpacity{v}};
    }
    if (k == fourcc("shmd")) return LayerProperty{prop::MetadataSetting{block.data}};
    return std::optional<LayerProperty>{};
}

std::string layer_name(const LayerRecord& record) {
    for (const auto& b : record.blocks) {
        if (b.key != fourcc("luni")) continue;
        PsdReader r(b.data);
        if (auto units = r.read_unicode_units()) return unicode_string_to_string(*units);
        break;
    }
    if (is_valid_utf8(record.name)) return std::string(record.name.begin(), record.name.end());
    return latin1_to_utf8(record.name);
}

std::optional<std::uint32_t> layer_id(const LayerRecord& record) {
    for (const auto& b : record.blocks) {
        if (b.key != fourcc("lyid")) continue;
        PsdReader r(b.data);
        if (auto v = r.read_u32()) return *v;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SectionDivider> section_divider(const LayerRecord& record) {
    for (const FourCC key : {fourcc("lsct"), fourcc("lsdk")}) {
        for (const auto& b : record.blocks) {
            if (b.key != key) continue;
            if (auto d = parse_divider(b.data)) return *d;
            break;
        }
    }
    return std::nullopt;
}

TaggedBlock section_divider_block(SectionDivider::Kind kind, std::uint32_t raw_kind,
                                  std::optional<PsdBlendMode> blend_mode, std::optional<std::uint32_t> sub_type) {
    TaggedBlock b;
    b.key = fourcc("lsct");
    write_u32(b.data, kind == SectionDivider::Kind::Unknown ? raw_kind : static_cast<std::uint32_t>(kind));
    if (blend_mode) {
        write_code(b.data, fourcc("8BIM"));
        write_code(b.data, blend_mode->key());
    }
    if (sub_type) write_u32(b.data, *sub_type);
    return b;
}

TaggedBlock unicode_name_block(std::string_view text) {
    TaggedBlock b;
    b.key = fourcc("luni");
    write_unicode_string(b.data, text);
    b.data.resize((b.data.size() + 3) / 4 * 4, 0);
    return b;
}

Bytes default_blending_ranges(std::size_t channel_count) {
    Bytes out;
    out.reserve((channel_count + 1) * 8);
    for (std::size_t i = 0; i <= channel_count; ++i) out.insert(out.end(), {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF});
    return out;
}

PsdResult<Bytes> channel_plane(const LayerRecord& record, std::int16_t id, std::uint16_t depth, bool psb) {
    const ChannelData* channel = nullptr;
    for (const auto& c : record.channels) {
        if (c.id == id) {
            channel = &c;
            break;
        }
    }
    if (!channel) return std::unexpected(PsdError::invalid(fmt::format("layer has no channel {}", id)));
    Rect rect = record.rect;
    if (const auto* m = std::get_if<LayerMaskData>(&record.mask)) {
        if (id == -3) rect = m->real ? m->real->rect : m->rect;
        if (id == -2) rect = m->rect;
    }
    LF_PSD_LET(RectSize size, rect_size(rect));
    return decode_layer_channel(*channel, size.width, size.height, depth, psb);
}

}  // namespace lf::psd
