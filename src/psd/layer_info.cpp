#include "psd/layer_info.h"

#include <algorithm>
#include <cstring>

namespace lf::psd {

namespace {

std::uint64_t param_size(std::uint8_t p) {
    return ((p & 1) ? 1 : 0) + ((p & 2) ? 8 : 0) + ((p & 4) ? 1 : 0) + ((p & 8) ? 8 : 0);
}

}  // namespace

// The file format documents the parameters before the real user mask data;
// some writers put the real data first. Both layouts are tried against the
// mask length, and when both fit, the byte that would be the real mask's
// default colour (0 or 255 in sound files) decides.
bool mask_real_data_first(ByteView p) {
    const std::uint64_t w = p.size();
    if (w <= 18) return false;
    const std::uint8_t params_here = p[18];  // the parameter byte in the documented layout
    const std::uint64_t n = param_size(params_here);
    if (w <= 36 || (w > 18 + n && w <= 22 + n)) return false;
    const std::uint8_t params_after_real = p[36];  // the parameter byte when the real data comes first
    const std::uint64_t c = 36 + param_size(params_after_real);
    if (!(c < w && w <= c + 4)) return false;
    if (params_here > 15) return true;
    if (w < 37 + n || w > 40 + n) return true;
    const std::uint8_t documented_color = p[20 + n];
    const std::uint8_t real_first_color = p[19];
    return (documented_color != 0 && documented_color != 255) ||
           (params_after_real <= 15 && (real_first_color == 0 || real_first_color == 255));
}

namespace {

PsdResult<RealMaskData> read_real(PsdReader& r) {
    RealMaskData real;
    LF_PSD_LET(real.flags, r.read_u8());
    LF_PSD_LET(real.default_color, r.read_u8());
    LF_PSD_LET(real.rect, r.read_rect());
    return real;
}

PsdResult<LayerMaskData> parse_mask(ByteView data) {
    PsdReader r(data);
    LayerMaskData m;
    LF_PSD_LET(m.rect, r.read_rect());
    LF_PSD_LET(m.default_color, r.read_u8());
    LF_PSD_LET(m.flags, r.read_u8());
    const bool has_params = (m.flags & 16) != 0;
    const bool first = has_params && mask_real_data_first(data);
    bool real_read = false;
    if (first && r.remaining() >= 18) {
        LF_PSD_LET(m.real, read_real(r));
        real_read = true;
    }
    if (has_params) {
        MaskParams params;
        LF_PSD_LET(params.flags, r.read_u8());
        if (params.flags & 1) { LF_PSD_LET(params.user_density, r.read_u8()); }
        if (params.flags & 2) { LF_PSD_LET(params.user_feather, r.read_f64()); }
        if (params.flags & 4) { LF_PSD_LET(params.vector_density, r.read_u8()); }
        if (params.flags & 8) { LF_PSD_LET(params.vector_feather, r.read_f64()); }
        m.params = params;
    }
    if (!first && !real_read && r.remaining() >= 18) { LF_PSD_LET(m.real, read_real(r)); }
    LF_PSD_LET(ByteView extra, r.take(r.remaining()));
    m.extra.assign(extra.begin(), extra.end());
    m.real_first = first || !m.real || !m.params;
    return m;
}

PsdResult<LayerRecord> read_record(PsdReader& r, bool psb, std::vector<std::uint64_t>& lengths) {
    LayerRecord rec;
    LF_PSD_LET(rec.rect, r.read_rect());
    LF_PSD_LET(std::uint16_t count, r.read_u16());
    if (count > 64) return std::unexpected(PsdError::limit("too many channels in layer"));
    rec.channels.resize(count);
    for (auto& ch : rec.channels) {
        LF_PSD_LET(ch.id, r.read_i16());
        LF_PSD_LET(std::uint64_t len, r.read_length(psb));
        lengths.push_back(len);
    }
    LF_PSD_LET(FourCC sig, r.read_code());
    if (sig != fourcc("8BIM")) return std::unexpected(PsdError::invalid_signature(sig, "8BIM (layer blend mode)"));
    LF_PSD_LET(FourCC key, r.read_code());
    rec.blend_mode = PsdBlendMode::from_key(key);
    LF_PSD_LET(rec.opacity, r.read_u8());
    LF_PSD_LET(rec.clipping, r.read_u8());
    LF_PSD_LET(rec.flags, r.read_u8());
    LF_PSD_LET(rec.filler, r.read_u8());
    LF_PSD_LET(std::uint32_t extra_len, r.read_u32());
    LF_PSD_LET(PsdReader extra, r.sub_reader(extra_len));
    LF_PSD_LET(std::uint32_t mask_len, extra.read_u32());
    LF_PSD_LET(ByteView mask, extra.take(mask_len));
    rec.mask = read_layer_mask(mask);
    LF_PSD_LET(std::uint32_t ranges_len, extra.read_u32());
    LF_PSD_LET(ByteView ranges, extra.take(ranges_len));
    rec.blending_ranges.assign(ranges.begin(), ranges.end());
    LF_PSD_LET(rec.name, extra.read_pascal_string(4));
    LF_PSD_LET(TaggedBlockList list, read_tagged_blocks(extra, psb));
    rec.blocks = std::move(list.blocks);
    rec.blocks_tail = std::move(list.trailing);
    return rec;
}

}  // namespace

LayerMaskInfo read_layer_mask(ByteView data) {
    if (data.empty()) return MaskAbsent{};
    auto parsed = parse_mask(data);
    if (!parsed) return MaskRaw{Bytes(data.begin(), data.end())};
    return std::move(*parsed);
}

void write_layer_mask(const LayerMaskInfo& mask, Bytes& out) {
    if (const auto* raw = std::get_if<MaskRaw>(&mask)) {
        write_bytes(out, raw->bytes);
        return;
    }
    const auto* m = std::get_if<LayerMaskData>(&mask);
    if (!m) return;
    auto write_real = [&] {
        write_u8(out, m->real->flags);
        write_u8(out, m->real->default_color);
        write_rect(out, m->real->rect);
    };
    write_rect(out, m->rect);
    write_u8(out, m->default_color);
    write_u8(out, m->flags);
    if (m->real && m->real_first) write_real();
    if (m->params) {
        const MaskParams& p = *m->params;
        write_u8(out, p.flags);
        if (p.user_density) write_u8(out, *p.user_density);
        if (p.user_feather) write_f64(out, *p.user_feather);
        if (p.vector_density) write_u8(out, *p.vector_density);
        if (p.vector_feather) write_f64(out, *p.vector_feather);
    }
    if (m->real && !m->real_first) write_real();
    write_bytes(out, m->extra);
}

PsdResult<LayerInfo> read_layer_info(ByteView data, bool psb) {
    PsdReader r(data);
    LF_PSD_LET(std::int16_t stored, r.read_i16());
    LayerInfo info;
    info.merged_alpha = stored < 0;
    const std::uint64_t count = static_cast<std::uint64_t>(stored < 0 ? -std::int32_t(stored) : stored);
    if (r.remaining() < 34 * count) return std::unexpected(PsdError::unexpected_end(2, 34 * count - r.remaining()));
    info.layers.reserve(count);
    std::vector<std::uint64_t> lengths;
    for (std::uint64_t i = 0; i < count; ++i) {
        LF_PSD_LET(LayerRecord rec, read_record(r, psb, lengths));
        info.layers.push_back(std::move(rec));
    }
    std::size_t k = 0;
    for (auto& rec : info.layers) {
        for (auto& ch : rec.channels) {
            const std::uint64_t len = lengths[k++];
            if (len == 0) continue;
            if (len == 1) return std::unexpected(PsdError::invalid("channel data length 1"));
            LF_PSD_LET(std::uint16_t code, r.read_u16());
            LF_PSD_LET(ByteView body, r.take(len - 2));
            ch.compression = Compression::from_code(code);
            ch.data.assign(body.begin(), body.end());
        }
    }
    const std::uint64_t rem = r.remaining();
    ByteView rest = *r.take(rem);
    const std::uint64_t parity = (data.size() - rem) % 2;
    const bool zero = std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; });
    if (!(rem == parity && zero)) info.trailing = Bytes(rest.begin(), rest.end());
    return info;
}

PsdResult<void> write_layer_record(const LayerRecord& rec, Bytes& out, bool psb) {
    write_rect(out, rec.rect);
    if (rec.channels.size() > 0xFFFF) return std::unexpected(PsdError::limit("too many channels"));
    write_u16(out, static_cast<std::uint16_t>(rec.channels.size()));
    for (const auto& ch : rec.channels) {
        write_i16(out, ch.id);
        const std::uint64_t len = ch.compression ? ch.data.size() + 2 : 0;
        if (psb) {
            write_u64(out, len);
        } else {
            if (len > 0xFFFFFFFFull) return std::unexpected(PsdError::limit(TOO_LARGE_FOR_PSD));
            write_u32(out, static_cast<std::uint32_t>(len));
        }
    }
    write_code(out, fourcc("8BIM"));
    write_code(out, rec.blend_mode.key());
    write_u8(out, rec.opacity);
    write_u8(out, rec.clipping);
    write_u8(out, rec.flags);
    write_u8(out, rec.filler);
    const std::size_t extra_at = begin_length(out, false);
    const std::size_t mask_at = begin_length(out, false);
    write_layer_mask(rec.mask, out);
    LF_PSD_TRY(end_length(out, mask_at, false));
    LF_PSD_TRY(write_length(out, rec.blending_ranges.size(), false));
    write_bytes(out, rec.blending_ranges);
    write_pascal_string(out, rec.name, 4);
    LF_PSD_TRY(write_tagged_blocks(out, rec.blocks, psb));
    write_bytes(out, rec.blocks_tail);
    return end_length(out, extra_at, false);
}

PsdResult<void> write_layer_info(const LayerInfo& info, Bytes& out, bool psb) {
    if (info.layers.size() > 32767) return std::unexpected(PsdError::limit("more than 32767 layers"));
    const std::size_t start = out.size();
    const auto count = static_cast<std::int16_t>(info.layers.size());
    write_i16(out, info.merged_alpha ? static_cast<std::int16_t>(-count) : count);
    for (const auto& rec : info.layers) LF_PSD_TRY(write_layer_record(rec, out, psb));
    for (const auto& rec : info.layers) {
        for (const auto& ch : rec.channels) {
            if (!ch.compression) continue;
            write_u16(out, ch.compression->code);
            write_bytes(out, ch.data);
        }
    }
    if (!info.trailing) {
        if ((out.size() - start) % 2 == 1) out.push_back(0);
    } else {
        write_bytes(out, *info.trailing);
    }
    return {};
}

PsdResult<std::uint64_t> layer_info_encoded_len(const LayerInfo& info, bool psb) {
    if (info.layers.size() > 32767) return std::unexpected(PsdError::limit("more than 32767 layers"));
    // Records are small: write them; channel data is only counted.
    Bytes scratch;
    std::uint64_t len = 2;
    for (const auto& rec : info.layers) {
        scratch.clear();
        LF_PSD_TRY(write_layer_record(rec, scratch, psb));
        len += scratch.size();
        for (const auto& ch : rec.channels)
            if (ch.compression) len += 2 + ch.data.size();
    }
    if (info.trailing) return len + info.trailing->size();
    return len + len % 2;
}

PsdResult<void> layer_info_pad_to_multiple(LayerInfo& info, bool psb, std::uint64_t alignment) {
    LayerInfo bare = info;
    bare.trailing = Bytes{};
    LF_PSD_LET(std::uint64_t len, layer_info_encoded_len(bare, psb));
    const std::uint64_t pad = alignment > 1 ? (alignment - len % alignment) % alignment : 0;
    info.trailing = Bytes(pad, 0);
    return {};
}

}  // namespace lf::psd
