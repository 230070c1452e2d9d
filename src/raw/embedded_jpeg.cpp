#include "raw/embedded_jpeg.h"

#include <cstring>
#include <vector>

#include "raw/tiff_reader.h"

namespace lf::raw {
namespace {

std::uint32_t be16(std::span<const std::byte> b, std::size_t p) {
    return (std::uint32_t{static_cast<std::uint8_t>(b[p])} << 8) | static_cast<std::uint8_t>(b[p + 1]);
}
std::uint32_t be32(std::span<const std::byte> b, std::size_t p) { return (be16(b, p) << 16) | be16(b, p + 2); }

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_sof_dimensions(std::span<const std::byte> b) {
    const std::size_t L = b.size();
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
    if (L < 3 || at(0) != 0xFF || at(1) != 0xD8 || at(2) != 0xFF) return std::nullopt;
    std::size_t p = 2;
    for (int budget = 0; budget < 256; ++budget) {
        if (p >= L || at(p) != 0xFF) return std::nullopt;
        if (p + 1 >= L) return std::nullopt;
        const std::uint8_t m = at(p + 1);
        if (m == 0xFF) {
            ++p;
            continue;
        }
        if (p + 3 >= L) return std::nullopt;
        if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
            if (p + 8 >= L) return std::nullopt;
            const std::uint32_t h = be16(b, p + 5), w = be16(b, p + 7);
            if (w == 0 || h == 0) return std::nullopt;
            return std::pair{w, h};
        }
        if (m == 0xC3 || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF) || m == 0xD9 ||
            m == 0xDA)
            return std::nullopt;
        const std::uint32_t n = be16(b, p + 2);
        if (n < 2) return std::nullopt;
        p += n + 2;
    }
    return std::nullopt;
}

std::optional<EmbeddedJpeg> find_embedded_jpeg(std::span<const std::byte> file) {
    const std::uint64_t L = file.size();
    std::optional<EmbeddedJpeg> best;
    auto consider = [&](std::uint64_t off, std::uint64_t len) {
        if (off + len > L) return;
        const auto slice = file.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(len));
        auto dim = jpeg_sof_dimensions(slice);
        if (!dim) return;
        const std::uint64_t area = std::uint64_t{dim->first} * dim->second;
        if (!best || area >= std::uint64_t{best->width} * best->height) best = EmbeddedJpeg{slice, dim->first, dim->second};
    };
    const auto* p = reinterpret_cast<const char*>(file.data());
    if (L >= 15 && std::memcmp(p, "FUJIFILMCCD-RAW", 15) == 0) {
        if (L < 92) return std::nullopt;
        consider(be32(file, 84), be32(file, 88));
        return best;
    }
    auto reader = parse_raw_tiff_header(file);
    if (!reader) return std::nullopt;
    // Olympus maker-note previews are not searched here yet.
    for (const Ifd& ifd : read_ifd_tree(*reader)) {
        const auto* jo = find_entry(ifd.entries, 513);
        const auto* jl = find_entry(ifd.entries, 514);
        if (jo && jl) {
            auto o = jo->get_u32(*reader, 0), l = jl->get_u32(*reader, 0);
            if (o && l) consider(*o, *l);
        }
        if (auto comp = find_u32(*reader, ifd.entries, 259); comp == 6u || comp == 7u) {
            auto offs = find_u32_values(*reader, ifd.entries, 273), counts = find_u32_values(*reader, ifd.entries, 279);
            if (offs.size() == 1 && counts.size() == 1) consider(offs[0], counts[0]);
        }
        if (const auto* e46 = find_entry(ifd.entries, 46); e46 && e46->field_type == 7) consider(e46->value_pos, e46->count);
    }
    return best;
}

}  // namespace lf::raw
