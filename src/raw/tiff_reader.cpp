#include "raw/tiff_reader.h"

#include "core/utf8.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace lf::raw {
namespace {

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t s = 0;
    return __builtin_add_overflow(a, b, &s) ? UINT64_MAX : s;
}
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t s = 0;
    return __builtin_mul_overflow(a, b, &s) ? UINT64_MAX : s;
}

// Decodes UTF-8, replacing each invalid sequence with U+FFFD; returns code points.
std::vector<std::uint32_t> decode_utf8_lossy(std::span<const std::byte> s) {
    std::vector<std::uint32_t> cps;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<std::uint8_t>(s[i]);
        if (b0 < 0x80) {
            cps.push_back(b0);
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0, min = 0;
        if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
        else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
        else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
        std::size_t k = 1;
        bool ok = len != 0;
        for (; ok && k < len; ++k) {
            if (i + k >= s.size() || (static_cast<std::uint8_t>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            cps.push_back(cp);
            i += len;
        } else {
            cps.push_back(0xFFFD);
            i += std::max<std::size_t>(k, 1);
        }
    }
    return cps;
}

bool is_unicode_space(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool TiffReader::has(std::uint64_t pos, std::uint64_t len) const {
    std::uint64_t end = 0;
    if (__builtin_add_overflow(pos, len, &end)) return false;
    return end <= data.size();
}

std::optional<std::uint8_t> TiffReader::u8(std::uint64_t pos) const {
    if (!has(pos, 1)) return std::nullopt;
    return static_cast<std::uint8_t>(data[pos]);
}

std::optional<std::uint16_t> TiffReader::u16(std::uint64_t pos) const {
    if (!has(pos, 2)) return std::nullopt;
    const auto a = static_cast<std::uint16_t>(data[pos]), b = static_cast<std::uint16_t>(data[pos + 1]);
    return little_endian ? static_cast<std::uint16_t>(a | (b << 8)) : static_cast<std::uint16_t>((a << 8) | b);
}

std::optional<std::uint32_t> TiffReader::u32(std::uint64_t pos) const {
    if (!has(pos, 4)) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        const auto b = static_cast<std::uint32_t>(data[pos + (little_endian ? 3 - i : i)]);
        v = (v << 8) | b;
    }
    return v;
}

std::optional<TiffReader> parse_raw_tiff_header(std::span<const std::byte> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool le = false;
    if (std::memcmp(p, "MMOR", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0) le = false;
    else if (std::memcmp(p, "IIU\0", 4) == 0 || std::memcmp(p, "IIRO", 4) == 0 || std::memcmp(p, "IIRS", 4) == 0 ||
             std::memcmp(p, "II*\0", 4) == 0)
        le = true;
    else
        return std::nullopt;
    TiffReader r{bytes, 0, le};
    r.first_ifd_offset = *r.u32(4);
    return r;
}

std::uint64_t tiff_type_size(std::uint16_t t) {
    static constexpr std::uint8_t sizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return t < 14 ? sizes[t] : 0;
}

std::optional<std::uint32_t> TiffEntry::get_u32(const TiffReader& r, std::uint64_t index) const {
    if (index >= count) return std::nullopt;
    const std::uint64_t pos = sat_add(value_pos, sat_mul(index, tiff_type_size(field_type)));
    if (pos == UINT64_MAX) return std::nullopt;
    switch (field_type) {
        case 1:
        case 7: return r.u8(pos);
        case 3: return r.u16(pos);
        case 4:
        case 13: return r.u32(pos);
        case 6: {
            auto v = r.u8(pos);
            if (!v || static_cast<std::int8_t>(*v) < 0) return std::nullopt;
            return *v;
        }
        case 8: {
            auto v = r.u16(pos);
            if (!v || static_cast<std::int16_t>(*v) < 0) return std::nullopt;
            return *v;
        }
        case 9: {
            auto v = r.u32(pos);
            if (!v || static_cast<std::int32_t>(*v) < 0) return std::nullopt;
            return *v;
        }
        default: return std::nullopt;
    }
}

std::optional<double> TiffEntry::get_f64(const TiffReader& r, std::uint64_t index) const {
    if (index >= count) return std::nullopt;
    const std::uint64_t pos = sat_add(value_pos, sat_mul(index, tiff_type_size(field_type)));
    if (pos == UINT64_MAX) return std::nullopt;
    std::optional<double> v;
    switch (field_type) {
        case 1:
        case 7:
            if (auto x = r.u8(pos)) v = *x;
            break;
        case 3:
            if (auto x = r.u16(pos)) v = *x;
            break;
        case 4:
        case 13:
            if (auto x = r.u32(pos)) v = *x;
            break;
        case 6:
            if (auto x = r.u8(pos)) v = static_cast<std::int8_t>(*x);
            break;
        case 8:
            if (auto x = r.u16(pos)) v = static_cast<std::int16_t>(*x);
            break;
        case 9:
            if (auto x = r.u32(pos)) v = static_cast<std::int32_t>(*x);
            break;
        case 5:
        case 10: {
            auto n = r.u32(pos), d = r.u32(sat_add(pos, 4));
            if (!n || !d || *d == 0) break;
            if (field_type == 5) v = static_cast<double>(*n) / static_cast<double>(*d);
            else v = static_cast<double>(static_cast<std::int32_t>(*n)) / static_cast<double>(static_cast<std::int32_t>(*d));
            break;
        }
        case 11:
            if (auto x = r.u32(pos)) v = static_cast<double>(std::bit_cast<float>(*x));
            break;
        case 12: {
            auto a = r.u32(pos), b = r.u32(sat_add(pos, 4));
            if (!a || !b) break;
            const std::uint64_t bits = r.little_endian ? (std::uint64_t{*b} << 32 | *a) : (std::uint64_t{*a} << 32 | *b);
            v = std::bit_cast<double>(bits);
            break;
        }
        default: break;
    }
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::vector<std::uint32_t> TiffEntry::u32_values(const TiffReader& r) const {
    const std::uint64_t n = std::min<std::uint64_t>(count, 1048576);
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(n, r.data.size())));
    for (std::uint64_t i = 0; i < n; ++i) {
        auto v = get_u32(r, i);
        if (!v) return {};
        out.push_back(*v);
    }
    return out;
}

std::optional<std::string> TiffEntry::text(const TiffReader& r) const {
    const std::uint64_t len = sat_mul(count, tiff_type_size(field_type));
    if (!r.has(value_pos, len)) return std::nullopt;
    auto bytes = r.data.subspan(static_cast<std::size_t>(value_pos), static_cast<std::size_t>(len));
    const auto nul = std::find(bytes.begin(), bytes.end(), std::byte{0});
    bytes = bytes.first(static_cast<std::size_t>(nul - bytes.begin()));
    auto cps = decode_utf8_lossy(bytes);
    std::size_t b = 0, e = cps.size();
    while (b < e && is_unicode_space(cps[b])) ++b;
    while (e > b && is_unicode_space(cps[e - 1])) --e;
    if (b == e) return std::nullopt;
    std::string out;
    for (std::size_t i = b; i < e; ++i) append_utf8(out, cps[i]);
    return out;
}

const TiffEntry* find_entry(std::span<const TiffEntry> entries, std::uint16_t tag) {
    for (const auto& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

std::optional<std::uint32_t> find_u32(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag) {
    const auto* e = find_entry(entries, tag);
    return e ? e->get_u32(r, 0) : std::nullopt;
}

std::vector<std::uint32_t> find_u32_values(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag) {
    const auto* e = find_entry(entries, tag);
    return e ? e->u32_values(r) : std::vector<std::uint32_t>{};
}

std::vector<double> find_f64_values(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag) {
    const auto* e = find_entry(entries, tag);
    if (!e || e->count == 0) return {};
    const std::uint64_t n = std::min<std::uint64_t>(e->count, 1048576);
    std::vector<double> out;
    for (std::uint64_t i = 0; i < n; ++i) {
        auto v = e->get_f64(r, i);
        if (!v) return {};
        out.push_back(*v);
    }
    return out;
}

std::optional<std::string> find_text(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag) {
    const auto* e = find_entry(entries, tag);
    return e ? e->text(r) : std::nullopt;
}

std::optional<Ifd> read_ifd(const TiffReader& r, std::uint64_t o) {
    auto n = r.u16(o);
    if (!n || *n == 0 || *n > 4096) return std::nullopt;
    Ifd ifd;
    ifd.offset = o;
    for (std::uint64_t k = 0; k < *n; ++k) {
        const std::uint64_t p = sat_add(sat_add(o, 2), 12 * k);
        if (!r.has(p, 8)) break;
        TiffEntry e;
        e.tag = *r.u16(p);
        e.field_type = *r.u16(p + 2);
        e.count = *r.u32(p + 4);
        if (sat_mul(e.count, tiff_type_size(e.field_type)) > 4) {
            auto off = r.u32(sat_add(p, 8));
            if (!off) return std::nullopt;
            e.value_pos = *off;
        } else {
            e.value_pos = sat_add(p, 8);
        }
        ifd.entries.push_back(e);
    }
    return ifd;
}

std::vector<Ifd> read_ifd_tree(const TiffReader& r) {
    std::vector<Ifd> out;
    std::vector<std::uint64_t> stack{r.first_ifd_offset}, visited;
    while (!stack.empty()) {
        const std::uint64_t off = stack.back();
        stack.pop_back();
        if (off == 0 || std::find(visited.begin(), visited.end(), off) != visited.end()) continue;
        if (visited.size() >= 64) continue;
        visited.push_back(off);
        auto ifd = read_ifd(r, off);
        if (!ifd) continue;
        if (auto next = r.u32(sat_add(sat_add(off, 2), 12 * ifd->entries.size())); next && *next != 0)
            stack.push_back(*next);
        for (std::uint16_t tag : {std::uint16_t{330}, std::uint16_t{34665}}) {
            if (const auto* e = find_entry(ifd->entries, tag)) {
                auto vals = e->u32_values(r);
                if (vals.size() > 16) vals.resize(16);
                for (auto it = vals.rbegin(); it != vals.rend(); ++it) stack.push_back(*it);
            }
        }
        out.push_back(std::move(*ifd));
    }
    return out;
}

std::optional<Ifd> find_maker_note_ifd(const TiffReader& r, std::span<const Ifd> ifds) {
    for (const auto& ifd : ifds)
        if (const auto* e = find_entry(ifd.entries, 37500)) return read_ifd(r, e->value_pos);
    return std::nullopt;
}

}  // namespace lf::raw
