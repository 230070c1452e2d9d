#include "codecs/tiff_directory.h"

#include <cstring>
#include <unordered_set>

#include "codecs/jpeg_metadata.h"

namespace lf::codecs {

std::uint64_t read_u(const TiffSource& s, std::uint64_t pos, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t b = s.bytes[pos + static_cast<std::uint64_t>(i)];
        v |= s.big_endian ? b << (8 * (n - 1 - i)) : b << (8 * i);
    }
    return v;
}

std::optional<TiffSource> parse_tiff_header(std::span<const std::uint8_t> b) {
    if (b.size() < 4) return std::nullopt;
    TiffSource s{b};
    if (b[0] == 'I' && b[1] == 'I') s.big_endian = false;
    else if (b[0] == 'M' && b[1] == 'M') s.big_endian = true;
    else return std::nullopt;
    const auto magic = read_u(s, 2, 2);
    if (magic == 42) {
        if (b.size() < 8) return std::nullopt;
        s.first_ifd = read_u(s, 4, 4);
        return s;
    }
    if (magic == 43) {
        if (b.size() < 16 || read_u(s, 4, 2) != 8 || read_u(s, 6, 2) != 0) return std::nullopt;
        s.bigtiff = true;
        s.first_ifd = read_u(s, 8, 8);
        return s;
    }
    return std::nullopt;
}

unsigned tiff_type_size(std::uint16_t t) {
    static constexpr unsigned k[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return t < 19 ? k[t] : 0;
}

const IfdEntry* Ifd::find(std::uint16_t tag) const {
    for (const auto& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

std::optional<Ifd> read_ifd(const TiffSource& s, std::uint64_t offset) {
    const std::uint64_t n = s.bytes.size();
    const unsigned count_size = s.bigtiff ? 8 : 2, entry_size = s.bigtiff ? 20 : 12, next_size = s.bigtiff ? 8 : 4;
    if (offset > n || n - offset < count_size) return std::nullopt;
    const std::uint64_t count = read_u(s, offset, static_cast<int>(count_size));
    if (s.bigtiff && count > 65535) return std::nullopt;
    const std::uint64_t table = offset + count_size;
    if (n - table < count * entry_size + next_size) return std::nullopt;
    Ifd d;
    d.offset = offset;
    d.entries.reserve(count);
    const unsigned inline_size = s.bigtiff ? 8 : 4;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t e = table + i * entry_size;
        IfdEntry en;
        en.tag = static_cast<std::uint16_t>(read_u(s, e, 2));
        en.type = static_cast<std::uint16_t>(read_u(s, e + 2, 2));
        en.count = s.bigtiff ? read_u(s, e + 4, 8) : read_u(s, e + 4, 4);
        const std::uint64_t field = e + (s.bigtiff ? 12 : 8);
        const unsigned ts = tiff_type_size(en.type);
        std::uint64_t total;
        const bool fits = ts != 0 && !__builtin_mul_overflow(en.count, std::uint64_t{ts}, &total) && total <= inline_size;
        en.value_pos = fits ? field : read_u(s, field, static_cast<int>(inline_size));
        d.entries.push_back(en);
    }
    d.next = read_u(s, table + count * entry_size, static_cast<int>(next_size));
    return d;
}

std::optional<std::uint64_t> ifd_value(const TiffSource& s, const IfdEntry& e, std::uint64_t index) {
    int w;
    switch (e.type) {
        case 1: w = 1; break;
        case 3: w = 2; break;
        case 4: case 13: w = 4; break;
        case 16: case 18: w = 8; break;
        default: return std::nullopt;
    }
    if (index >= e.count) return std::nullopt;
    const std::uint64_t pos = e.value_pos + index * static_cast<std::uint64_t>(w);
    if (pos < e.value_pos || pos > s.bytes.size() || s.bytes.size() - pos < static_cast<std::uint64_t>(w))
        return std::nullopt;
    return read_u(s, pos, w);
}

std::optional<std::vector<std::uint64_t>> ifd_values(const TiffSource& s, const Ifd& d, std::uint16_t tag,
                                                     std::uint64_t max) {
    const IfdEntry* e = d.find(tag);
    if (!e) return std::nullopt;
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = 0; i < std::min(e->count, max); ++i) {
        auto v = ifd_value(s, *e, i);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

std::optional<double> read_ifd_rational(const TiffSource& s, const Ifd& d, std::uint16_t tag) {
    const IfdEntry* e = d.find(tag);
    if (!e || e->type != 5 || e->count < 1) return std::nullopt;
    if (e->value_pos > s.bytes.size() || s.bytes.size() - e->value_pos < 8) return std::nullopt;
    const double num = static_cast<double>(read_u(s, e->value_pos, 4));
    const double den = static_cast<double>(read_u(s, e->value_pos + 4, 4));
    return num / den;
}

std::optional<std::span<const std::uint8_t>> ifd_bytes(const TiffSource& s, const IfdEntry& e) {
    if (e.type != 1 && e.type != 2 && e.type != 6 && e.type != 7) return std::nullopt;
    if (e.value_pos > s.bytes.size() || s.bytes.size() - e.value_pos < e.count) return std::nullopt;
    return s.bytes.subspan(e.value_pos, e.count);
}

std::optional<std::string> read_tiff_text_tag(const TiffSource& s, const Ifd& d, std::uint16_t tag) {
    const IfdEntry* e = d.find(tag);
    if (!e) return std::nullopt;
    auto b = ifd_bytes(s, *e);
    if (!b || !is_valid_utf8(*b)) return std::nullopt;
    std::string t(b->begin(), b->end());
    while (!t.empty() && t.back() == '\0') t.pop_back();
    if (t.empty()) return std::nullopt;
    return t;
}

namespace {

struct Walker {
    const TiffSource& s;
    TiffScan& scan;
    std::unordered_set<std::uint64_t> visited;

    void chain(std::uint64_t offset, std::optional<std::size_t> parent, int depth) {
        while (offset != 0) {
            if (scan.pages.size() >= 10000 || !visited.insert(offset).second) {
                scan.complete = false;
                return;
            }
            auto d = read_ifd(s, offset);
            if (!d) {
                scan.complete = false;
                return;
            }
            TiffPage p;
            p.parent = parent;
            p.ifd_offset = offset;
            auto first = [&](std::uint16_t tag) -> std::optional<std::uint64_t> {
                const IfdEntry* e = d->find(tag);
                return e ? ifd_value(s, *e, 0) : std::nullopt;
            };
            auto u16 = [&](std::uint16_t tag) -> std::uint16_t {
                auto v = first(tag);
                return v && *v <= 65535 ? static_cast<std::uint16_t>(*v) : 1;
            };
            auto u32 = [&](std::uint16_t tag) -> std::uint32_t {
                auto v = first(tag);
                return v && *v <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(*v) : 0;
            };
            if (auto v = first(262); v && *v <= 65535) p.photometric = static_cast<std::uint16_t>(*v);
            p.width = u32(256);
            p.height = u32(257);
            p.samples_per_pixel = u16(277);
            p.bits_per_sample = u16(258);
            p.sample_format = u16(339);
            p.compression = u16(259);
            p.tiled = d->find(324) != nullptr;
            p.planar = first(284) == 2u;
            const auto nst = first(254).value_or(0);
            if (nst & 4) p.kind = TiffPageKind::Mask;
            else if ((nst & 1) || first(255) == 2u) p.kind = TiffPageKind::Reduced;
            const std::size_t index = scan.pages.size();
            scan.pages.push_back(p);
            const IfdEntry* sub = d->find(330);
            if (depth < 4 && sub && (sub->type == 4 || sub->type == 13 || sub->type == 16 || sub->type == 18)) {
                std::vector<std::uint64_t> offsets;
                for (std::uint64_t i = 0; i < std::min<std::uint64_t>(sub->count, 256); ++i) {
                    auto v = ifd_value(s, *sub, i);
                    if (!v) break;
                    if (*v != 0) offsets.push_back(*v);
                }
                for (auto o : offsets) chain(o, index, depth + 1);
            }
            offset = d->next;
        }
    }
};

}  // namespace

TiffScan scan_tiff_directories(const TiffSource& s, std::uint64_t first_offset) {
    TiffScan scan;
    Walker w{s, scan, {}};
    w.chain(first_offset, std::nullopt, 0);
    return scan;
}

}  // namespace lf::codecs
