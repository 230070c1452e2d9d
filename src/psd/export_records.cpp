#include "psd/export_records.h"

#include <bit>

#include "psd/descriptor.h"
#include "psd/layer_view.h"

namespace lf::psd {

namespace {
void write_f32(Bytes& out, float v) { write_u32(out, std::bit_cast<std::uint32_t>(v)); }
}  // namespace

Bytes default_hdr_color_mode_data() {
    Bytes out;
    write_code(out, fourcc("hdrt"));
    write_u32(out, 3);
    write_f32(out, 0.23f);
    write_u32(out, 2);
    write_unicode_units(out, string_to_utf16_nul("Linear"));
    write_u16(out, 2);
    write_u16(out, 2);
    write_u16(out, 0), write_u16(out, 0);
    write_u16(out, 255), write_u16(out, 255);
    out.insert(out.end(), {1, 1});
    out.resize(out.size() + 8, 0);
    write_f32(out, 16.0f);
    write_u32(out, 1);
    write_u32(out, 0);
    write_f32(out, 1.0f);
    write_code(out, fourcc("hdra"));
    write_u32(out, 6);
    write_u32(out, 0);
    write_f32(out, 20.0f);
    write_f32(out, 30.0f);
    write_u32(out, 0);
    write_u32(out, 0);
    write_f32(out, 1.0f);
    out.resize(out.size() + 6, 0);
    return out;
}

ResourceBlock version_info_resource(bool has_real_merged_data) {
    ResourceBlock b;
    b.id = 1057;
    write_u32(b.data, 1);
    write_u8(b.data, has_real_merged_data ? 1 : 0);
    write_unicode_string(b.data, "Adobe Photoshop");
    write_unicode_string(b.data, "Adobe Photoshop 2020");
    write_u32(b.data, 1);
    return b;
}

Bytes write_slices_resource(const Slices& s) {
    Bytes out;
    write_u32(out, 6);
    write_rect(out, s.bounds);
    write_unicode_string(out, s.group_name);
    write_u32(out, static_cast<std::uint32_t>(s.slices.size()));
    bool outsets = false;
    for (const Slice& sl : s.slices) {
        write_u32(out, sl.id);
        write_u32(out, sl.group_id);
        write_u32(out, sl.origin);
        if (sl.origin == 1) write_u32(out, sl.layer_id.value_or(0));
        write_unicode_string(out, sl.name);
        write_u32(out, sl.kind);
        write_i32(out, sl.rect.left);
        write_i32(out, sl.rect.top);
        write_i32(out, sl.rect.right);
        write_i32(out, sl.rect.bottom);
        write_unicode_string(out, sl.url);
        write_unicode_string(out, sl.target);
        write_unicode_string(out, sl.message);
        write_unicode_string(out, sl.alt_tag);
        write_u8(out, sl.cell_text_is_html ? 1 : 0);
        write_unicode_string(out, sl.cell_text);
        write_u32(out, sl.horizontal_alignment);
        write_u32(out, sl.vertical_alignment);
        write_bytes(out, sl.color);
        outsets = outsets || sl.outsets != Rect{};
    }
    if (outsets) {
        desc::List list;
        for (const Slice& sl : s.slices) {
            Descriptor d = Descriptor{}
                               .push("sliceID", desc::Integer{static_cast<std::int32_t>(sl.id)})
                               .push("topOutset", desc::Integer{sl.outsets.top})
                               .push("leftOutset", desc::Integer{sl.outsets.left})
                               .push("bottomOutset", desc::Integer{sl.outsets.bottom})
                               .push("rightOutset", desc::Integer{sl.outsets.right});
            d.class_id = DescKey::str("slice");
            list.values.push_back(desc::Object{std::move(d)});
        }
        Descriptor top;
        top.items.push_back({DescKey::str("slices"), std::move(list)});
        const Bytes vd = write_versioned_descriptor({16, top});
        write_bytes(out, vd);
    }
    return out;
}

TaggedBlock sheet_color_block(std::uint16_t color_index) {
    TaggedBlock b;
    b.key = fourcc("lclr");
    write_u16(b.data, color_index);
    b.data.resize(8, 0);
    return b;
}

std::uint8_t fill_opacity(const LayerRecord& record) {
    for (const auto& b : record.blocks) {
        if (b.key != fourcc("iOpa")) continue;
        auto p = layer_property(b);
        if (p && *p)
            if (const auto* f = std::get_if<prop::FillOpacity>(&**p)) return f->value;
        return 255;
    }
    return 255;
}

}  // namespace lf::psd
