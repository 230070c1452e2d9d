#include "raw/opcode_list.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <fmt/core.h>

namespace lf::raw {
namespace {

std::uint32_t be32(std::span<const std::byte> b, std::size_t p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[p + i]);
    return v;
}
double be64f(std::span<const std::byte> b, std::size_t p) {
    return std::bit_cast<double>((std::uint64_t{be32(b, p)} << 32) | be32(b, p + 4));
}

std::string opcode_name(std::uint32_t id) {
    static const char* names[] = {nullptr,        "WarpRectilinear", "WarpFisheye",   "FixVignetteRadial",
                                  "FixBadPixelsConstant", "FixBadPixelsList", "TrimBounds", "MapTable",
                                  "MapPolynomial", "GainMap",        "DeltaPerRow",   "DeltaPerColumn",
                                  "ScalePerRow",  "ScalePerColumn",  "WarpRectilinear2"};
    if (id >= 1 && id <= 14) return names[id];
    return fmt::format("opcode {}", id);
}

std::optional<GainMap> parse_gain_map(std::span<const std::byte> p) {
    if (p.size() < 76) return std::nullopt;
    GainMap g;
    g.top = be32(p, 0);
    g.left = be32(p, 4);
    g.bottom = be32(p, 8);
    g.right = be32(p, 12);
    g.plane = be32(p, 16);
    g.planes = be32(p, 20);
    g.row_pitch = be32(p, 24);
    g.col_pitch = be32(p, 28);
    g.map_points_v = be32(p, 32);
    g.map_points_h = be32(p, 36);
    g.map_spacing_v = be64f(p, 40);
    g.map_spacing_h = be64f(p, 48);
    g.map_origin_v = be64f(p, 56);
    g.map_origin_h = be64f(p, 64);
    g.map_planes = be32(p, 72);
    for (double v : {g.map_spacing_v, g.map_spacing_h, g.map_origin_v, g.map_origin_h})
        if (!std::isfinite(v)) return std::nullopt;
    std::uint64_t k = 0;
    if (__builtin_mul_overflow(g.map_points_v, g.map_points_h, &k) || __builtin_mul_overflow(k, g.map_planes, &k))
        return std::nullopt;
    if (k < 1 || k > 1048576) return std::nullopt;
    if (!(g.top < g.bottom && g.left < g.right)) return std::nullopt;
    if (!(g.map_spacing_v > 0 && g.map_spacing_h > 0)) return std::nullopt;
    if (g.row_pitch == 0 || g.col_pitch == 0) return std::nullopt;
    if (p.size() < 76 + 4 * k) return std::nullopt;
    g.gains.resize(static_cast<std::size_t>(k));
    for (std::size_t i = 0; i < k; ++i) {
        const float v = std::bit_cast<float>(be32(p, 76 + 4 * i));
        if (!std::isfinite(v)) return std::nullopt;
        g.gains[i] = v;
    }
    return g;
}

}  // namespace

std::optional<OpcodeListContents> read_opcode_list(const TiffReader& r, std::span<const TiffEntry> entries,
                                                   std::uint16_t tag) {
    const TiffEntry* e = find_entry(entries, tag);
    if (!e) return std::nullopt;
    std::uint64_t len = 0;
    if (__builtin_mul_overflow(std::uint64_t{e->count}, tiff_type_size(e->field_type), &len) || !r.has(e->value_pos, len))
        return std::nullopt;
    const auto b = r.data.subspan(static_cast<std::size_t>(e->value_pos), static_cast<std::size_t>(len));
    OpcodeListContents out;
    if (b.size() < 4) return out;
    const std::uint32_t count = std::min<std::uint32_t>(be32(b, 0), 4096);
    std::size_t pos = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (b.size() - pos < 16) break;
        const std::uint32_t id = be32(b, pos);
        const std::uint64_t n = be32(b, pos + 12);
        if (n > b.size() - pos - 16) break;
        const auto params = b.subspan(pos + 16, static_cast<std::size_t>(n));
        pos += 16 + static_cast<std::size_t>(n);
        if (id == 9) {
            if (auto g = parse_gain_map(params)) {
                out.gain_maps.push_back(std::move(*g));
                continue;
            }
        }
        auto name = opcode_name(id);
        if (std::find(out.names.begin(), out.names.end(), name) == out.names.end()) out.names.push_back(std::move(name));
    }
    return out;
}

}  // namespace lf::raw
