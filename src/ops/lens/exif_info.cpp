#include "ops/lens/exif_info.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace lf::ops {
namespace {

struct Reader {
    std::span<const std::uint8_t> b;
    bool little = true;

    bool has(std::uint64_t at, std::uint64_t n) const { return at <= b.size() && n <= b.size() - at; }
    std::uint16_t u16(std::uint64_t at) const {
        return little ? std::uint16_t(b[at] | (b[at + 1] << 8)) : std::uint16_t((b[at] << 8) | b[at + 1]);
    }
    std::uint32_t u32(std::uint64_t at) const {
        return little ? std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
                            (std::uint32_t(b[at + 3]) << 24)
                      : (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
                            std::uint32_t(b[at + 3]);
    }
};

constexpr std::uint32_t kTypeSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// The value's bytes: inline in the 4-byte field, or at the offset it holds.
std::optional<std::uint64_t> value_at(const Reader& r, std::uint64_t field, std::uint16_t type, std::uint32_t count) {
    if (type < 1 || type > 12) return std::nullopt;
    const std::uint64_t size = std::uint64_t{kTypeSize[type]} * count;
    const std::uint64_t at = size > 4 ? r.u32(field) : field;
    if (!r.has(at, std::max<std::uint64_t>(size, 1))) return std::nullopt;
    return at;
}

std::optional<double> exif_number_value(const Reader& r, std::uint64_t field, std::uint16_t type, std::uint32_t count) {
    if (count == 0) return std::nullopt;
    const auto at = value_at(r, field, type, count);
    if (!at) return std::nullopt;
    switch (type) {
        case 3: return double(r.u16(*at));
        case 4: return double(r.u32(*at));
        case 5: {
            const std::uint32_t d = r.u32(*at + 4);
            if (d == 0) return std::nullopt;
            return double(r.u32(*at)) / double(d);
        }
        case 10: {
            const std::int32_t d = static_cast<std::int32_t>(r.u32(*at + 4));
            if (d == 0) return std::nullopt;
            return double(static_cast<std::int32_t>(r.u32(*at))) / double(d);
        }
        default: return std::nullopt;
    }
}

// Lossy UTF-8: invalid bytes become U+FFFD.
std::string lossy_utf8(std::span<const std::uint8_t> s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint8_t c = s[i];
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (ok) {
            out.append(reinterpret_cast<const char*>(s.data() + i), n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::optional<std::string> exif_text_value(const Reader& r, std::uint64_t field, std::uint16_t type, std::uint32_t count) {
    if (type != 2) return std::nullopt;
    const std::uint64_t at = count < 5 ? field : r.u32(field);
    if (!r.has(at, count)) return std::nullopt;
    std::string t = lossy_utf8(r.b.subspan(at, count));
    while (!t.empty() && t.back() == '\0') t.pop_back();
    const auto not_space = [](unsigned char ch) { return !std::isspace(ch); };
    t.erase(t.begin(), std::find_if(t.begin(), t.end(), not_space));
    t.erase(std::find_if(t.rbegin(), t.rend(), not_space).base(), t.end());
    if (t.empty()) return std::nullopt;
    return t;
}

void put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(x >> (8 * i)));
}

struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::vector<std::uint8_t> value;
};

Entry text_entry(std::uint16_t tag, const std::string& s) {
    std::vector<std::uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return {tag, 2, static_cast<std::uint32_t>(v.size()), v};
}
Entry rational_entry(std::uint16_t tag, double x) {
    const auto [n, d] = rational_from_f64(x);
    std::vector<std::uint8_t> v;
    put32(v, n);
    put32(v, d);
    return {tag, 5, 1, v};
}
Entry short_entry(std::uint16_t tag, double x) {
    std::vector<std::uint8_t> v;
    put16(v, static_cast<std::uint16_t>(x == x ? std::clamp(x, 0.0, 65535.0) : 0.0));
    return {tag, 3, 1, v};
}

// Appends one IFD's entries; long values go to `data` at `data_offset` onward.
void write_entries(std::vector<std::uint8_t>& out, const std::vector<Entry>& entries, std::vector<std::uint8_t>& data,
                   std::uint32_t data_offset) {
    for (const Entry& e : entries) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, e.count);
        if (e.value.size() <= 4) {
            for (std::size_t i = 0; i < 4; ++i) out.push_back(i < e.value.size() ? e.value[i] : 0);
        } else {
            put32(out, data_offset + static_cast<std::uint32_t>(data.size()));
            data.insert(data.end(), e.value.begin(), e.value.end());
        }
    }
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> rational_from_f64(double x) {
    if (x > 0.0 && x < 1.0) {
        const double inv = 1.0 / x;
        const double n = std::round(inv);
        if (std::fabs(inv - n) <= 0.001) return {1, static_cast<std::uint32_t>(std::clamp(n, 0.0, 4294967295.0))};
    }
    const double num = x == x ? std::clamp(std::round(x * 10000.0), 0.0, 4294967295.0) : 0.0;
    return {static_cast<std::uint32_t>(num), 10000};
}

ExifInfo read_exif_info(std::span<const std::uint8_t> block) {
    ExifInfo info;
    if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) block = block.subspan(6);
    if (block.size() < 4) return info;
    Reader r{block, true};
    const auto head = [&](std::initializer_list<std::uint8_t> h) { return std::equal(h.begin(), h.end(), block.begin()); };
    if (head({0x4D, 0x4D, 0x00, 0x2A}) || head({0x4D, 0x4D, 0x4F, 0x52})) {
        r.little = false;
    } else if (!(head({0x49, 0x49, 0x2A, 0x00}) || head({0x49, 0x49, 0x55, 0x00}) || head({0x49, 0x49, 0x52, 0x4F}) ||
                 head({0x49, 0x49, 0x52, 0x53}))) {
        return info;
    }
    if (block.size() < 8) return info;
    std::vector<std::uint64_t> stack{r.u32(4)};
    std::vector<std::uint64_t> visited;
    while (!stack.empty()) {
        const std::uint64_t ifd = stack.back();
        stack.pop_back();
        if (std::find(visited.begin(), visited.end(), ifd) != visited.end()) continue;
        visited.push_back(ifd);
        if (!r.has(ifd, 2)) continue;
        const std::uint16_t n = r.u16(ifd);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint64_t e = ifd + 2 + 12ull * i;
            if (!r.has(e, 8)) continue;
            const std::uint16_t tag = r.u16(e), type = r.u16(e + 2);
            const std::uint32_t count = r.u32(e + 4);
            const std::uint64_t field = e + 8;
            const bool field_in = r.has(field, 4);
            auto text = [&] { return field_in ? exif_text_value(r, field, type, count) : std::nullopt; };
            auto number = [&] { return field_in ? exif_number_value(r, field, type, count) : std::nullopt; };
            switch (tag) {
                case 271: info.make = text(); break;
                case 272: info.model = text(); break;
                case 42036: info.lens_model = text(); break;
                case 33434: info.exposure_time = number(); break;
                case 33437: info.f_number = number(); break;
                case 34855: info.iso = number(); break;
                case 37386: info.focal_length = number(); break;
                case 41989: {
                    const auto v = number();
                    info.focal_length_35mm = v && *v > 0.0 ? v : std::nullopt;
                    break;
                }
                case 34665:
                    if (field_in) stack.push_back(r.u32(field));
                    break;
                default: break;
            }
        }
    }
    return info;
}

std::vector<std::uint8_t> exif_block_from_info(const ExifInfo& info) {
    std::vector<Entry> ifd0;
    if (info.make) ifd0.push_back(text_entry(271, *info.make));
    if (info.model) ifd0.push_back(text_entry(272, *info.model));
    std::vector<Entry> exif;
    if (info.exposure_time) exif.push_back(rational_entry(33434, *info.exposure_time));
    if (info.f_number) exif.push_back(rational_entry(33437, *info.f_number));
    if (info.iso) exif.push_back(short_entry(34855, *info.iso));
    if (info.focal_length) exif.push_back(rational_entry(37386, *info.focal_length));
    if (info.focal_length_35mm) exif.push_back(short_entry(41989, *info.focal_length_35mm));
    if (info.lens_model) exif.push_back(text_entry(42036, *info.lens_model));
    const std::uint32_t p = static_cast<std::uint32_t>(ifd0.size());
    const std::uint32_t q = static_cast<std::uint32_t>(exif.size());
    const std::uint32_t data_offset = 32 + 12 * (p + q);
    std::vector<std::uint8_t> out{0x49, 0x49, 0x2A, 0x00};
    put32(out, 8);
    put16(out, static_cast<std::uint16_t>(p + 1));
    std::vector<std::uint8_t> data;
    write_entries(out, ifd0, data, data_offset);
    put16(out, 34665);
    put16(out, 4);
    put32(out, 1);
    put32(out, 12 * p + 26);
    put32(out, 0);
    put16(out, static_cast<std::uint16_t>(q));
    write_entries(out, exif, data, data_offset);
    put32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace lf::ops
