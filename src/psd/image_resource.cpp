#include "psd/image_resource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace lf::psd {

PsdResult<ResourceBlock> read_image_resource(PsdReader& r) {
    ResourceBlock b;
    LF_PSD_LET(b.signature, r.read_code());
    static constexpr FourCC accepted[] = {fourcc("8BIM"), fourcc("AgHg"), fourcc("DCSR"), fourcc("MeSa"), fourcc("PHUT")};
    if (std::find(std::begin(accepted), std::end(accepted), b.signature) == std::end(accepted))
        return std::unexpected(PsdError::invalid_signature(b.signature, "8BIM resource"));
    LF_PSD_LET(b.id, r.read_u16());
    LF_PSD_LET(b.name, r.read_pascal_string(2));
    LF_PSD_LET(std::uint32_t len, r.read_u32());
    LF_PSD_LET(ByteView data, r.take(len));
    b.data.assign(data.begin(), data.end());
    if (len % 2 == 1) LF_PSD_TRY(r.skip_byte());
    return b;
}

PsdResult<void> write_resource_block(Bytes& out, const ResourceBlock& b) {
    if (b.data.size() > 0xFFFFFFFFull) return std::unexpected(PsdError::limit(TOO_LARGE_FOR_PSD));
    write_code(out, b.signature);
    write_u16(out, b.id);
    write_pascal_string(out, b.name, 2);
    write_u32(out, static_cast<std::uint32_t>(b.data.size()));
    write_bytes(out, b.data);
    if (b.data.size() % 2 == 1) out.push_back(0);
    return {};
}

PsdResult<ResolutionInfo> parse_resolution_info(ByteView payload) {
    PsdReader r(payload);
    ResolutionInfo i;
    LF_PSD_LET(i.h_res, r.read_i32());
    LF_PSD_LET(i.h_res_unit, r.read_u16());
    LF_PSD_LET(i.width_unit, r.read_u16());
    LF_PSD_LET(i.v_res, r.read_i32());
    LF_PSD_LET(i.v_res_unit, r.read_u16());
    LF_PSD_LET(i.height_unit, r.read_u16());
    return i;
}

PsdResult<VersionInfo> parse_version_info(ByteView payload) {
    PsdReader r(payload);
    VersionInfo v;
    LF_PSD_LET(v.version, r.read_u32());
    LF_PSD_LET(std::uint8_t flag, r.read_u8());
    v.has_real_merged_data = flag != 0;
    LF_PSD_LET(auto writer, r.read_unicode_units());
    LF_PSD_LET(auto reader, r.read_unicode_units());
    v.writer_name = unicode_string_to_string(writer);
    v.reader_name = unicode_string_to_string(reader);
    LF_PSD_LET(v.file_version, r.read_u32());
    return v;
}

PsdResult<std::optional<KnownResource>> parse_known(const ResourceBlock& block) {
    const ByteView p = block.data;
    PsdReader r(p);
    switch (block.id) {
        case 1005: {
            LF_PSD_LET(ResolutionInfo i, parse_resolution_info(p));
            return KnownResource{i};
        }
        case 1024: {
            LF_PSD_LET(std::uint16_t v, r.read_u16());
            return KnownResource{resource::LayerState{v}};
        }
        case 1026: {
            if (p.size() % 2 == 1) return std::unexpected(PsdError::invalid("layer group info has odd length"));
            resource::LayerGroupInfo g;
            for (std::size_t i = 0; i + 1 < p.size(); i += 2) g.ids.push_back(static_cast<std::uint16_t>((p[i] << 8) | p[i + 1]));
            return KnownResource{g};
        }
        case 1033:
        case 1036: return KnownResource{resource::Thumbnail{block.data}};
        case 1037: {
            LF_PSD_LET(std::int32_t v, r.read_i32());
            return KnownResource{resource::GlobalAngle{v}};
        }
        case 1039: return KnownResource{resource::IccProfile{block.data}};
        case 1049: {
            LF_PSD_LET(std::int32_t v, r.read_i32());
            return KnownResource{resource::GlobalAltitude{v}};
        }
        case 1057: {
            LF_PSD_LET(VersionInfo v, parse_version_info(p));
            return KnownResource{v};
        }
        case 1058: return KnownResource{resource::Exif{block.data}};
        case 1060: return KnownResource{resource::Xmp{block.data}};
        default: return std::optional<KnownResource>{};
    }
}

std::vector<std::string> parse_alpha_names(ByteView payload) {
    std::vector<std::string> names;
    PsdReader r(payload);
    while (r.remaining() >= 4) {
        auto units = r.read_unicode_units();
        if (!units) break;
        names.push_back(unicode_string_to_string(*units));
    }
    return names;
}

PsdResult<std::vector<MetadataItem>> parse_metadata_items(ByteView data) {
    PsdReader r(data);
    LF_PSD_LET(std::uint32_t count, r.read_u32());
    if (r.remaining() / 16 < count) return std::unexpected(r.end_error(16ull * count));
    std::vector<MetadataItem> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        MetadataItem m;
        LF_PSD_LET(m.signature, r.read_code());
        LF_PSD_LET(m.key, r.read_code());
        LF_PSD_LET(std::uint8_t copy, r.read_u8());
        m.copy_on_duplicate = copy != 0;
        LF_PSD_LET(ByteView pad, r.take(3));
        std::copy(pad.begin(), pad.end(), m.padding.begin());
        LF_PSD_LET(std::uint32_t len, r.read_u32());
        LF_PSD_LET(ByteView body, r.take(len));
        m.data.assign(body.begin(), body.end());
        items.push_back(std::move(m));
    }
    if (r.remaining() != 0) return std::unexpected(PsdError::invalid("trailing bytes after metadata items"));
    return items;
}

Bytes write_metadata_items(const std::vector<MetadataItem>& items) {
    // An item's data is written whole; data of 4 GiB or more cannot occur in a
    // block the reader produced, and its length field keeps the low 32 bits.
    Bytes out;
    write_u32(out, static_cast<std::uint32_t>(items.size()));
    for (const auto& m : items) {
        write_code(out, m.signature);
        write_code(out, m.key);
        write_u8(out, m.copy_on_duplicate ? 1 : 0);
        write_bytes(out, m.padding);
        write_u32(out, static_cast<std::uint32_t>(m.data.size()));
        write_bytes(out, m.data);
    }
    return out;
}

// ---- slices ----

namespace {

std::string desc_text(const Descriptor& d, std::string_view key) {
    const DescValue* v = d.get(key);
    if (!v) return {};
    if (const auto* t = v->as<desc::Text>()) return unicode_string_to_string(t->units);
    return {};
}

std::int64_t desc_int(const Descriptor& d, std::string_view key) {
    const DescValue* v = d.get(key);
    if (!v) return 0;
    auto trunc = [](double x) -> std::int64_t {
        if (std::isnan(x)) return 0;
        if (x >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
        if (x <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(x);
    };
    if (const auto* x = v->as<desc::Double>()) return trunc(x->value);
    if (const auto* x = v->as<desc::UnitFloat>()) return trunc(x->value);
    if (const auto* x = v->as<desc::Integer>()) return x->value;
    if (const auto* x = v->as<desc::LargeInteger>()) return x->value;
    return 0;
}

std::uint8_t clamp_byte(std::int64_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

std::string trimmed(std::span<const std::uint16_t> units) { return unicode_string_to_string(units); }

}  // namespace

std::optional<std::string> descriptor_enum_value(const Descriptor& d, std::string_view key) {
    const DescValue* v = d.get(key);
    if (!v) return std::nullopt;
    if (const auto* e = v->as<desc::Enum>()) return std::string(e->value.text());
    return std::nullopt;
}

std::optional<Rect> descriptor_bounds(const Descriptor& d) {
    const DescValue* v = d.get("bounds");
    if (!v) return std::nullopt;
    const auto* o = v->as<desc::Object>();
    if (!o) return std::nullopt;
    const Descriptor& b = o->value;
    return Rect{static_cast<std::int32_t>(desc_int(b, "Top ")), static_cast<std::int32_t>(desc_int(b, "Left")),
                static_cast<std::int32_t>(desc_int(b, "Btom")), static_cast<std::int32_t>(desc_int(b, "Rght"))};
}

Slice slice_from_descriptor(const Descriptor& d) {
    Slice s;
    if (auto b = descriptor_bounds(d)) s.rect = *b;
    if (descriptor_enum_value(d, "bgColorType") == "Clr ") {
        const DescValue* c = d.get("bgColor");
        if (const auto* o = c ? c->as<desc::Object>() : nullptr) {
            const Descriptor& col = o->value;
            s.color = {col.get("alpha") ? clamp_byte(desc_int(col, "alpha")) : std::uint8_t(255),
                       clamp_byte(desc_int(col, "Rd  ")), clamp_byte(desc_int(col, "Grn ")),
                       clamp_byte(desc_int(col, "Bl  "))};
        }
    }
    s.id = static_cast<std::uint32_t>(desc_int(d, "sliceID"));
    s.group_id = static_cast<std::uint32_t>(desc_int(d, "groupID"));
    if (d.get("layerID")) s.layer_id = static_cast<std::uint32_t>(desc_int(d, "layerID"));
    const auto origin = descriptor_enum_value(d, "origin");
    s.origin = origin == "autoGenerated" ? 0 : (origin == "layer" || origin == "layerGenerated") ? 1 : 2;
    const auto kind = descriptor_enum_value(d, "Type");
    s.kind = kind == "noImage" ? 0 : (kind == "Tbl " || kind == "table") ? 2 : 1;
    s.name = desc_text(d, "Nm  ");
    s.url = desc_text(d, "url");
    s.target = desc_text(d, "null");
    s.message = desc_text(d, "Msge");
    s.alt_tag = desc_text(d, "altTag");
    s.cell_text = desc_text(d, "cellText");
    if (const DescValue* h = d.get("cellTextIsHTML"))
        if (const auto* b = h->as<desc::Boolean>()) s.cell_text_is_html = b->value;
    s.outsets = Rect{static_cast<std::int32_t>(desc_int(d, "topOutset")),
                     static_cast<std::int32_t>(desc_int(d, "leftOutset")),
                     static_cast<std::int32_t>(desc_int(d, "bottomOutset")),
                     static_cast<std::int32_t>(desc_int(d, "rightOutset"))};
    return s;
}

namespace {

std::vector<Slice> slices_of(const Descriptor& d) {
    std::vector<Slice> out;
    const DescValue* v = d.get("slices");
    const auto* list = v ? v->as<desc::List>() : nullptr;
    if (!list) return out;
    for (const auto& e : list->values)
        if (const auto* o = e.as<desc::Object>()) out.push_back(slice_from_descriptor(o->value));
    return out;
}

PsdResult<std::string> read_text(PsdReader& r) {
    LF_PSD_LET(auto units, r.read_unicode_units());
    return trimmed(units);
}

}  // namespace

PsdResult<Slices> parse_slices(ByteView payload) {
    PsdReader r(payload);
    Slices s;
    LF_PSD_LET(s.version, r.read_u32());
    if (s.version == 7 || s.version == 8) {
        LF_PSD_LET(VersionedDescriptor vd, read_versioned_descriptor(r));
        s.group_name = desc_text(vd.descriptor, "baseName");
        if (auto b = descriptor_bounds(vd.descriptor)) s.bounds = *b;
        s.slices = slices_of(vd.descriptor);
        return s;
    }
    if (s.version != 6) return std::unexpected(PsdError::invalid(fmt::format("unsupported slices resource version {}", s.version)));
    LF_PSD_LET(s.bounds, r.read_rect());
    LF_PSD_LET(s.group_name, read_text(r));
    LF_PSD_LET(std::uint32_t count, r.read_u32());
    if (r.remaining() / 16 < count) return std::unexpected(PsdError::invalid("slice count exceeds the resource size"));
    s.slices.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Slice sl;
        LF_PSD_LET(sl.id, r.read_u32());
        LF_PSD_LET(sl.group_id, r.read_u32());
        LF_PSD_LET(sl.origin, r.read_u32());
        if (sl.origin == 1) { LF_PSD_LET(sl.layer_id, r.read_u32()); }
        LF_PSD_LET(sl.name, read_text(r));
        LF_PSD_LET(sl.kind, r.read_u32());
        LF_PSD_LET(sl.rect.left, r.read_i32());
        LF_PSD_LET(sl.rect.top, r.read_i32());
        LF_PSD_LET(sl.rect.right, r.read_i32());
        LF_PSD_LET(sl.rect.bottom, r.read_i32());
        LF_PSD_LET(sl.url, read_text(r));
        LF_PSD_LET(sl.target, read_text(r));
        LF_PSD_LET(sl.message, read_text(r));
        LF_PSD_LET(sl.alt_tag, read_text(r));
        LF_PSD_LET(std::uint8_t html, r.read_u8());
        sl.cell_text_is_html = html != 0;
        LF_PSD_LET(sl.cell_text, read_text(r));
        LF_PSD_LET(sl.horizontal_alignment, r.read_u32());
        LF_PSD_LET(sl.vertical_alignment, r.read_u32());
        for (auto& c : sl.color) { LF_PSD_LET(c, r.read_u8()); }
        s.slices.push_back(std::move(sl));
    }
    if (r.remaining() >= 4) {
        if (auto vd = read_versioned_descriptor(r)) {
            for (const Slice& from : slices_of(vd->descriptor)) {
                for (Slice& sl : s.slices) {
                    if (sl.id == from.id) {
                        sl.outsets = from.outsets;
                        break;
                    }
                }
            }
        }
    }
    return s;
}

}  // namespace lf::psd
