#include "codecs/orientation_metadata.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace lf::codecs {

namespace {

std::uint64_t rd(std::span<const std::uint8_t> b, std::uint64_t at, int n, bool be) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t byte = b[at + static_cast<std::uint64_t>(i)];
        v |= be ? byte << (8 * (n - 1 - i)) : byte << (8 * i);
    }
    return v;
}

std::span<const std::uint8_t> strip_prefix(std::span<const std::uint8_t> b, std::size_t& prefix) {
    prefix = 0;
    if (b.size() >= 6 && std::memcmp(b.data(), "Exif\0\0", 6) == 0) {
        prefix = 6;
        return b.subspan(6);
    }
    return b;
}

struct OrientationEntry {
    std::uint64_t value_at;  // within the block (after the prefix)
    int width;               // 2 or 4 bytes
};

std::vector<OrientationEntry> orientation_entries(std::span<const std::uint8_t> b, const Ifd0Location& loc,
                                                  bool first_only) {
    std::vector<OrientationEntry> out;
    for (std::uint64_t i = 0; i < loc.entry_count; ++i) {
        const std::uint64_t e = loc.entries_offset + i * loc.entry_size;
        if (rd(b, e, 2, loc.big_endian) != 274) continue;
        const auto type = rd(b, e + 2, 2, loc.big_endian);
        const auto count = loc.bigtiff ? rd(b, e + 4, 8, loc.big_endian) : rd(b, e + 4, 4, loc.big_endian);
        if (first_only && (count != 1 || (type != 3 && type != 4))) return {};
        if (count == 1 && (type == 3 || type == 4)) {
            const int width = type == 3 ? 2 : 4;
            const std::uint64_t at = e + (loc.bigtiff ? 12 : 8);
            if (at + width <= b.size()) out.push_back({at, width});
            else if (first_only) return {};
        }
        if (first_only) return out;
    }
    return out;
}

}  // namespace

std::optional<Ifd0Location> locate_exif_ifd0(std::span<const std::uint8_t> b) {
    if (b.size() < 4) return std::nullopt;
    bool be;
    if (b[0] == 'I' && b[1] == 'I') be = false;
    else if (b[0] == 'M' && b[1] == 'M') be = true;
    else return std::nullopt;
    const auto magic = rd(b, 2, 2, be);
    Ifd0Location loc;
    loc.big_endian = be;
    const std::uint64_t n = b.size();
    if (magic == 42) {
        if (n < 8) return std::nullopt;
        const std::uint64_t off = rd(b, 4, 4, be);
        if (off < 8 || off + 2 > n) return std::nullopt;
        loc.entry_count = rd(b, off, 2, be);
        loc.entries_offset = off + 2;
        loc.entry_size = 12;
        if (loc.entries_offset + loc.entry_count * 12 + 4 > n) return std::nullopt;
        return loc;
    }
    if (magic == 43) {
        if (n < 16 || rd(b, 4, 2, be) != 8 || rd(b, 6, 2, be) != 0) return std::nullopt;
        const std::uint64_t off = rd(b, 8, 8, be);
        if (off < 16 || off > n || n - off < 8) return std::nullopt;
        loc.entry_count = rd(b, off, 8, be);
        loc.entries_offset = off + 8;
        loc.entry_size = 20;
        loc.bigtiff = true;
        std::uint64_t table;
        if (__builtin_mul_overflow(loc.entry_count, std::uint64_t{20}, &table)) return std::nullopt;
        if (table > n || loc.entries_offset > n - table || n - loc.entries_offset - table < 8) return std::nullopt;
        return loc;
    }
    return std::nullopt;
}

std::uint16_t read_exif_orientation(std::span<const std::uint8_t> exif) {
    std::size_t prefix;
    const auto b = strip_prefix(exif, prefix);
    const auto loc = locate_exif_ifd0(b);
    if (!loc) return 1;
    const auto entries = orientation_entries(b, *loc, true);
    if (entries.empty()) return 1;
    const auto v = rd(b, entries[0].value_at, entries[0].width, loc->big_endian);
    return v >= 1 && v <= 8 ? static_cast<std::uint16_t>(v) : 1;
}

std::optional<Bytes> reset_exif_orientation(std::span<const std::uint8_t> exif) {
    std::size_t prefix;
    const auto b = strip_prefix(exif, prefix);
    const auto loc = locate_exif_ifd0(b);
    if (!loc) return std::nullopt;
    const auto entries = orientation_entries(b, *loc, false);
    bool differs = false;
    for (const auto& e : entries)
        if (rd(b, e.value_at, e.width, loc->big_endian) != 1) differs = true;
    if (!differs) return std::nullopt;
    Bytes out(exif.begin(), exif.end());
    for (const auto& e : entries) {
        std::uint8_t* p = out.data() + prefix + e.value_at;
        std::memset(p, 0, static_cast<std::size_t>(e.width));
        p[loc->big_endian ? e.width - 1 : 0] = 1;
    }
    return out;
}

std::optional<Bytes> reset_xmp_orientation(std::span<const std::uint8_t> xmp) {
    const std::string_view text(reinterpret_cast<const char*>(xmp.data()), xmp.size());
    static constexpr std::string_view kName = "tiff:Orientation";
    Bytes out;
    bool changed = false;
    std::size_t copied = 0;  // input bytes already accounted for in out
    std::size_t pos = 0;
    while ((pos = text.find(kName, pos)) != std::string_view::npos) {
        std::size_t p = pos + kName.size();
        char last = 0;
        bool skipped = false;
        while (p < text.size()) {
            const char c = text[p];
            if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '"' || c == '\'' || c == '=' ||
                c == '>') {
                last = c;
                skipped = true;
                ++p;
            } else {
                break;
            }
        }
        pos += kName.size();
        if (!skipped || (last != '"' && last != '\'' && last != '>')) continue;
        std::size_t q = p;
        while (q < text.size() && text[q] >= '0' && text[q] <= '9') ++q;
        if (q == p) continue;
        if (q - p == 1 && text[p] == '1') continue;
        if (!changed) out.reserve(xmp.size());
        changed = true;
        out.insert(out.end(), xmp.begin() + static_cast<std::ptrdiff_t>(copied), xmp.begin() + static_cast<std::ptrdiff_t>(p));
        out.push_back('1');
        copied = q;
        pos = q;
    }
    if (!changed) return std::nullopt;
    out.insert(out.end(), xmp.begin() + static_cast<std::ptrdiff_t>(copied), xmp.end());
    return out;
}

Bytes exif_reset_orientation(const Bytes& exif) {
    auto r = reset_exif_orientation(exif);
    return r ? std::move(*r) : exif;
}

Bytes xmp_reset_orientation(const Bytes& xmp) {
    auto r = reset_xmp_orientation(xmp);
    return r ? std::move(*r) : xmp;
}

}  // namespace lf::codecs
