// TIFF/EP raw files (NEF, ARW, PEF and others) whose sensor data sits in an
// ordinary CFA image directory.

#include <cmath>
#include <cstring>

#include <fmt/core.h>

#include "raw/decode_raw.h"
#include "raw/maker_decoders.h"
#include "raw/sensor_image.h"

namespace lf::raw {
namespace {

std::string ascii_upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The Nikon maker note: "Nikon\0", then a TIFF header 10 bytes in, offsets
// counted from that header.
std::optional<std::pair<TiffReader, Ifd>> nikon_maker_note(const TiffReader& r, std::span<const Ifd> tree) {
    const TiffEntry* mn = nullptr;
    for (const auto& ifd : tree)
        if ((mn = find_entry(ifd.entries, 37500))) break;
    if (!mn) return std::nullopt;
    const std::uint64_t len = std::uint64_t{mn->count} * tiff_type_size(mn->field_type);
    if (!r.has(mn->value_pos, len) || len < 6) return std::nullopt;
    if (std::memcmp(r.data.data() + mn->value_pos, "Nikon\0", 6) != 0) return std::nullopt;
    if (!r.has(mn->value_pos + 10, 8)) return std::nullopt;
    auto inner = parse_raw_tiff_header(r.data.subspan(static_cast<std::size_t>(mn->value_pos + 10)));
    if (!inner) return std::nullopt;
    auto ifd = read_ifd(*inner, inner->first_ifd_offset);
    if (!ifd) return std::nullopt;
    return std::pair{*inner, std::move(*ifd)};
}

}  // namespace

bool is_sony_raw(const TiffReader& r, std::span<const Ifd> ifds) {
    bool tag7000 = false;
    for (const auto& ifd : ifds) tag7000 = tag7000 || find_entry(ifd.entries, 0x7000);
    if (!tag7000) return false;
    for (const auto& ifd : ifds)
        if (const auto* e = find_entry(ifd.entries, 271))
            if (auto t = e->text(r); t && ascii_upper(*t).rfind("SONY", 0) == 0) return true;
    return false;
}

std::optional<CfaPattern> read_tiff_ep_cfa(const TiffReader& r, std::span<const TiffEntry> entries,
                                           std::span<const Ifd> tree) {
    std::uint64_t rows = 0, cols = 0;
    std::vector<std::uint8_t> colors;
    const auto dim = find_u32_values(r, entries, 33421);
    const auto pat = find_u32_values(r, entries, 33422);
    if (dim.size() == 2 && !pat.empty() && pat.size() == std::uint64_t{dim[0]} * dim[1]) {
        rows = dim[0];
        cols = dim[1];
        if (rows < 1 || rows > 16 || cols < 1 || cols > 16) return std::nullopt;
        for (auto v : pat) colors.push_back(static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255)));
    } else {
        const TiffEntry* e = nullptr;
        for (const auto& ifd : tree)
            if ((e = find_entry(ifd.entries, 41730))) break;
        if (!e) return std::nullopt;
        const std::uint64_t len = std::uint64_t{e->count} * tiff_type_size(e->field_type);
        if (len < 4 || !r.has(e->value_pos, len)) return std::nullopt;
        const auto* b = reinterpret_cast<const std::uint8_t*>(r.data.data() + e->value_pos);
        // Two 16-bit counts in the file's byte order, then the colour codes.
        cols = *r.u16(e->value_pos);
        rows = *r.u16(e->value_pos + 2);
        if (rows < 1 || rows > 16 || cols < 1 || cols > 16 || len < 4 + rows * cols) return std::nullopt;
        colors.assign(b + 4, b + 4 + rows * cols);
    }
    for (auto c : colors)
        if (c > 2) return std::nullopt;
    return CfaPattern{std::move(colors), cols, rows, 0, 0};
}

std::optional<std::array<float, 4>> orf_black_levels(const CfaPattern& cfa, const std::vector<double>& v) {
    if (v.size() != 4) return std::nullopt;
    for (double x : v)
        if (!std::isfinite(x) || x < 0) return std::nullopt;
    std::array<float, 4> out{};
    int greens = 0;
    const std::uint64_t pos[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t c = cfa.color_at(pos[i][0], pos[i][1]);
        double val = 0;
        if (c == 0) val = v[0];
        else if (c == 2) val = v[3];
        else val = (greens++ == 1) ? v[2] : v[1];
        out[i] = static_cast<float>(val);
    }
    return out;
}

RawResult<RawImage> decode_tiff_ep(const TiffReader& r, RawFormat format, const codecs::DecodeLimits& limits) {
    const char* name = raw_format_name(format);
    const auto tree = read_ifd_tree(r);
    const Ifd* cfa_ifd = nullptr;
    std::uint64_t best = 0;
    for (const auto& ifd : tree) {
        if (find_u32(r, ifd.entries, 262) != 32803u) continue;
        const std::uint64_t area = std::uint64_t{find_u32(r, ifd.entries, 256).value_or(0)} * find_u32(r, ifd.entries, 257).value_or(0);
        if (!cfa_ifd || area >= best) cfa_ifd = &ifd, best = area;
    }
    if (!cfa_ifd) {
        if (is_sony_raw(r, tree)) return std::unexpected(RawError::unsupported("Sony reduced-size (M / S) lossless ARW"));
        return std::unexpected(RawError::unsupported(fmt::format("{}: no CFA image found", name)));
    }
    const auto& entries = cfa_ifd->entries;
    auto sensor = read_sensor_image(r, entries, limits, true);
    if (!sensor) return std::unexpected(sensor.error());
    if (sensor->samples_per_pixel != 1)
        return std::unexpected(RawError::unsupported(fmt::format("CFA data with {} samples per pixel", sensor->samples_per_pixel)));
    auto cfa = read_tiff_ep_cfa(r, entries, tree);
    if (!cfa) return std::unexpected(RawError::unsupported(fmt::format("{}: CFA pattern not recorded", name)));
    if (!cfa->is_bayer())
        return std::unexpected(RawError::unsupported(fmt::format("{}x{} non-Bayer CFA", cfa->height, cfa->width)));

    RawImage img;
    img.format = format;
    img.width = sensor->width;
    img.height = sensor->height;
    img.make = find_make(r, tree);
    img.model = find_model(r, tree);
    const auto nikon = format == RawFormat::Nef ? nikon_maker_note(r, tree) : std::nullopt;

    if (auto bl = find_f64_values(r, entries, 50714); !bl.empty()) {
        img.black = BlackLevel::constant(static_cast<float>(bl[0]));
    } else {
        const auto four = nikon ? find_f64_values(nikon->first, nikon->second.entries, 0x003D)
                                : find_f64_values(r, entries, 0x7310);
        if (auto b = orf_black_levels(*cfa, four)) {
            img.black = BlackLevel{{(*b)[0], (*b)[1], (*b)[2], (*b)[3]}, {}, {}, 2, 2};
        } else {
            img.black = BlackLevel::constant(0);
            img.notes.push_back(fmt::format("{}: black level not recorded in a documented tag; assumed 0", name));
        }
    }
    float white = estimate_white_level(sensor->samples, sensor->bits_per_sample);
    if (auto wl = find_f64_values(r, entries, 50717); !wl.empty() && wl[0] > 0) white = static_cast<float>(wl[0]);
    img.white_level = {white, white, white};

    std::optional<double> rr, br;
    if (nikon) {
        if (auto wb = find_f64_values(nikon->first, nikon->second.entries, 0x000C); wb.size() >= 2) rr = wb[0], br = wb[1];
    } else if (auto lv = find_f64_values(r, entries, 0x7313); lv.size() == 4 && lv[1] + lv[2] > 0) {
        rr = 2 * lv[0] / (lv[1] + lv[2]);
        br = 2 * lv[3] / (lv[1] + lv[2]);
    }
    if (rr && br && *rr >= 0.25 && *rr < 8 && *br >= 0.25 && *br < 8)
        img.as_shot_multipliers = std::array<double, 3>{*rr, 1.0, *br};

    img.active_area = Rect{0, 0, img.width, img.height};
    img.crop = img.active_area;
    auto co = find_f64_values(r, entries, 50719), cs = find_f64_values(r, entries, 50720);
    if (co.size() == 2 && cs.size() == 2) {
        auto u = [](double v) { return std::isfinite(v) && v > 0 ? saturating_round_u64(v) : std::uint64_t{0}; };
        const std::uint64_t x = u(co[0]), y = u(co[1]), w = u(cs[0]), h = u(cs[1]);
        std::uint64_t xe = 0, ye = 0;
        if (__builtin_add_overflow(x, w, &xe)) xe = UINT64_MAX;
        if (__builtin_add_overflow(y, h, &ye)) ye = UINT64_MAX;
        const std::uint64_t x1 = std::min(img.width, xe), y1 = std::min(img.height, ye);
        if (x < x1 && y < y1) img.crop = Rect{x, y, x1 - x, y1 - y};
    }
    if (auto ifd0 = read_ifd(r, r.first_ifd_offset)) img.orientation = orientation_of(r, ifd0->entries);
    img.cfa = std::move(*cfa);
    img.samples = std::move(sensor->samples);
    return img;
}

}  // namespace lf::raw
