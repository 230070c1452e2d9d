#include "psd/filter_effects.h"

#include <algorithm>

#include <fmt/format.h>

namespace lf::psd {

namespace {

std::string utf8_or_replaced(ByteView b) {
    // Valid UTF-8 stays; each invalid byte becomes U+FFFD.
    if (is_valid_utf8(b)) return std::string(b.begin(), b.end());
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        std::size_t len = 1;
        for (std::size_t n = 4; n >= 1; --n) {
            if (i + n <= b.size() && is_valid_utf8(b.subspan(i, n))) {
                len = n;
                break;
            }
        }
        if (len == 1 && b[i] >= 0x80) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(reinterpret_cast<const char*>(b.data() + i), len);
            i += len - 1;
        }
    }
    return out;
}

PsdResult<FilterEffectsItem> read_item(PsdReader& g, std::size_t index) {
    FilterEffectsItem item;
    LF_PSD_LET(Bytes id, g.read_pascal_string(1));
    item.identifier = utf8_or_replaced(id);
    LF_PSD_LET(item.version, g.read_u32());
    LF_PSD_LET(std::uint64_t body_len, g.read_u64());
    LF_PSD_LET(PsdReader body, g.sub_reader(body_len));
    LF_PSD_LET(item.rect, body.read_rect());
    LF_PSD_LET(item.depth, body.read_u32());
    LF_PSD_LET(item.max_channels, body.read_u32());
    if (item.max_channels > 64) return std::unexpected(PsdError::limit("filter effects: too many channels"));
    item.channels.reserve(item.max_channels + 2);
    for (std::uint32_t c = 0; c < item.max_channels + 2; ++c) {
        LF_PSD_LET(std::uint32_t written, body.read_u32());
        if (written == 0) {
            item.channels.emplace_back();
            continue;
        }
        LF_PSD_LET(FilterEffectsPlane plane, read_filter_effects_plane(body));
        item.channels.emplace_back(std::move(plane));
    }
    if (body.remaining() != 0)
        return std::unexpected(
            PsdError::invalid(fmt::format("filter effects item {}: {} unexpected bytes", index, body.remaining())));
    if (g.remaining() > 0) {
        LF_PSD_LET(std::uint8_t flag, g.read_u8());
        if (flag != 0) {
            FilterEffectsExtra extra;
            LF_PSD_LET(extra.rect, g.read_rect());
            LF_PSD_LET(extra.plane, read_filter_effects_plane(g));
            item.extra = std::move(extra);
        }
    }
    return item;
}

void write_plane(Bytes& out, const FilterEffectsPlane& p) {
    write_u64(out, p.data.size() + 2);
    write_u16(out, p.compression.code);
    write_bytes(out, p.data);
}

std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r;
    return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

}  // namespace

PsdResult<FilterEffectsPlane> read_filter_effects_plane(PsdReader& r) {
    LF_PSD_LET(std::uint64_t len, r.read_u64());
    if (len < 2) return std::unexpected(PsdError::invalid("filter effects: plane shorter than its compression field"));
    if (r.remaining() < len) return std::unexpected(r.end_error(len));
    FilterEffectsPlane p;
    p.compression = Compression::from_code(*r.read_u16());
    ByteView data = *r.take(len - 2);
    p.data.assign(data.begin(), data.end());
    return p;
}

PsdResult<FilterEffects> read_filter_effects(ByteView data) {
    PsdReader r(data);
    FilterEffects fx;
    LF_PSD_LET(fx.version, r.read_u32());
    if (fx.version < 1 || fx.version > 3)
        return std::unexpected(PsdError::invalid(fmt::format("filter effects version {}", fx.version)));
    for (;;) {
        LF_PSD_LET(std::uint64_t g_len, r.read_u64());
        LF_PSD_LET(PsdReader group, r.sub_reader(g_len));
        while (group.remaining() > 0) {
            LF_PSD_LET(FilterEffectsItem item, read_item(group, fx.items.size()));
            fx.items.push_back(std::move(item));
        }
        const std::uint64_t pad = (4 - g_len % 4) % 4;
        r.seek(r.pos() + std::min(pad, r.remaining()));
        const std::uint64_t rest = r.remaining();
        const ByteView tail = data.subspan(r.pos());
        if (rest <= 3 && std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; })) return fx;
        if (rest < 8)
            return std::unexpected(PsdError::invalid(fmt::format("filter effects: {} unexpected bytes after the data", rest)));
    }
}

Bytes write_filter_effects(const FilterEffects& fx) {
    Bytes out;
    write_u32(out, fx.version);
    if (fx.items.empty()) {
        write_u64(out, 0);
        return out;
    }
    for (const auto& item : fx.items) {
        const std::size_t group_at = begin_length(out, true);
        write_pascal_string(out, ByteView(reinterpret_cast<const std::uint8_t*>(item.identifier.data()), item.identifier.size()), 1);
        write_u32(out, item.version);
        const std::size_t body_at = begin_length(out, true);
        write_rect(out, item.rect);
        write_u32(out, item.depth);
        write_u32(out, item.max_channels);
        for (std::uint64_t c = 0; c < std::uint64_t(item.max_channels) + 2; ++c) {
            if (c >= item.channels.size() || !item.channels[c]) {
                write_u32(out, 0);
                continue;
            }
            write_u32(out, 1);
            write_plane(out, *item.channels[c]);
        }
        (void)end_length(out, body_at, true);
        if (item.extra) {
            write_u8(out, 1);
            write_rect(out, item.extra->rect);
            write_plane(out, item.extra->plane);
        } else {
            write_u8(out, 0);
        }
        (void)end_length(out, group_at, true);
        out.resize((out.size() + 3) / 4 * 4, 0);
    }
    return out;
}

PsdResult<Bytes> decode_filter_effects_plane(const FilterEffectsPlane& plane, std::uint64_t width,
                                             std::uint64_t height, std::uint16_t depth) {
    const PlaneLayout layout{1, width, height, depth, true};
    const std::uint64_t n = plane.data.size();
    std::uint64_t bound = 0;
    switch (plane.compression.kind) {
        case Compression::Kind::Raw: bound = n; break;
        case Compression::Kind::Rle: bound = sat_mul(n, 64); break;
        default: {
            const std::uint64_t m = sat_mul(n, 1032);
            bound = m > UINT64_MAX - 64 ? UINT64_MAX : m + 64;
        }
    }
    std::uint64_t needed = 0;
    if (__builtin_mul_overflow(height, row_length(layout), &needed))
        return std::unexpected(PsdError::limit("decoded size overflow"));
    if (needed > bound) return std::unexpected(PsdError::invalid("filter effects: plane larger than its data can hold"));
    return decompress_channel_data(plane.compression, plane.data, layout);
}

std::optional<FilterEffectsPixels> filter_effects_plane_pixels(const FilterEffectsItem& item) {
    if (!item.extra) return std::nullopt;
    const Rect& r = item.extra->rect;
    const std::int64_t w = std::int64_t(r.right) - r.left;
    const std::int64_t h = std::int64_t(r.bottom) - r.top;
    if (w < 0 || h < 0 || w > MAX_DIMENSION || h > MAX_DIMENSION || item.depth > 0xFFFF) return std::nullopt;
    auto px = decode_filter_effects_plane(item.extra->plane, std::uint64_t(w), std::uint64_t(h),
                                          static_cast<std::uint16_t>(item.depth));
    if (!px) return std::nullopt;
    return FilterEffectsPixels{r, std::move(*px)};
}

}  // namespace lf::psd
