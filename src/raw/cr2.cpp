// Canon CR2: one lossless JPEG stream cut into vertical slices, a masked left
// border holding the black level, and the geometry and white balance in the
// maker note.

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "raw/decode_raw.h"
#include "raw/lossless_jpeg.h"
#include "raw/maker_decoders.h"

namespace lf::raw {
namespace {

std::optional<std::array<float, 4>> measure_masked_black(const std::vector<std::uint16_t>& s, std::uint64_t raw_width,
                                                         Rect r) {
    if (r.w <= 1 || r.h <= 1) return std::nullopt;
    std::array<double, 4> sum{};
    std::array<std::uint64_t, 4> count{};
    for (std::uint64_t y = r.y; y < r.y + r.h; ++y)
        for (std::uint64_t x = r.x; x < r.x + r.w; ++x) {
            const std::uint64_t i = y * raw_width + x;
            if (i >= s.size()) return std::nullopt;
            const std::size_t p = static_cast<std::size_t>((y % 2) * 2 + (x % 2));
            sum[p] += s[i];
            ++count[p];
        }
    std::array<float, 4> out{};
    for (int p = 0; p < 4; ++p) {
        if (count[p] == 0) return std::nullopt;
        out[p] = static_cast<float>(sum[p] / static_cast<double>(count[p]));
    }
    return out;
}

std::optional<std::array<double, 3>> canon_as_shot_multipliers(const std::vector<std::uint32_t>& v) {
    if (v.size() < 29) return std::nullopt;
    for (std::size_t i : {std::size_t{63}, std::size_t{71}, std::size_t{25}, std::size_t{34}}) {
        if (v.size() < i + 4) continue;
        const double r = v[i], g1 = v[i + 1], g2 = v[i + 2], b = v[i + 3];
        const double g = (g1 + g2) / 2;
        if (!(g >= 256 && g < 16384) || std::abs(g1 - g2) > 0.05 * g) continue;
        const double rr = r / g, br = b / g;
        if (rr >= 0.25 && rr < 8 && br >= 0.25 && br < 8) return std::array<double, 3>{rr, 1.0, br};
    }
    return std::nullopt;
}

// Green on even columns of even rows (GBRG), odd (RGGB), or undecided.
std::optional<bool> detect_cr2_cfa_phase(const RawImage& img, float black, float white) {
    const Rect& a = img.active_area;
    const float ceiling = black + 0.98f * (white - black);
    std::array<double, 2> D{}, A{}, T{};
    std::array<std::uint64_t, 2> N{};
    auto at = [&](std::uint64_t x, std::uint64_t y) { return static_cast<float>(img.samples[y * img.width + x]); };
    for (std::uint64_t y = a.y + (a.y % 2); y + 1 < a.y + a.h && y + 1 < img.height; y += 4) {
        const std::uint64_t xend = std::min(a.x + a.w, img.width);
        for (std::uint64_t x = a.x; x + 1 < xend && x + 1 < img.width; ++x) {
            const float u = at(x, y), t = at(x + 1, y + 1);
            if (u > ceiling || t > ceiling || u < black + 1 || t < black + 1) continue;
            const std::size_t p = x % 2;
            D[p] += std::abs(u - t);
            A[p] += u - black;
            T[p] += t - black;
            ++N[p];
        }
    }
    if (N[0] < 256 || N[1] < 256) return std::nullopt;
    const double mad0 = D[0] / N[0], mad1 = D[1] / N[1];
    const double rel0 = std::abs(A[0] - T[0]) / std::max(1.0, A[0] + T[0]);
    const double rel1 = std::abs(A[1] - T[1]) / std::max(1.0, A[1] + T[1]);
    if (mad0 < 0.8 * mad1 && rel0 < rel1) return true;
    if (mad1 < 0.8 * mad0 && rel1 < rel0) return false;
    return std::nullopt;
}

}  // namespace

std::uint16_t orientation_of(const TiffReader& r, std::span<const TiffEntry> entries) {
    const auto o = find_u32(r, entries, 274);
    return o && *o >= 1 && *o <= 8 ? static_cast<std::uint16_t>(*o) : std::uint16_t{1};
}

std::optional<std::string> find_make(const TiffReader& r, std::span<const Ifd> ifds) {
    for (const auto& ifd : ifds)
        if (auto t = find_text(r, ifd.entries, 271)) return t;
    return std::nullopt;
}

std::optional<std::string> find_model(const TiffReader& r, std::span<const Ifd> ifds) {
    for (const auto& ifd : ifds)
        if (auto t = find_text(r, ifd.entries, 272)) return t;
    return std::nullopt;
}

RawResult<RawImage> decode_cr2(const TiffReader& r, const codecs::DecodeLimits& limits) {
    const auto tree = read_ifd_tree(r);
    const auto ifd0 = read_ifd(r, r.first_ifd_offset);
    if (!ifd0) return std::unexpected(RawError::malformed("CR2 has no IFD0"));
    const std::uint64_t raw_off = r.data.size() >= 16 ? r.u32(12).value_or(0) : 0;
    const auto raw_ifd = read_ifd(r, raw_off);
    if (!raw_ifd) return std::unexpected(RawError::malformed("CR2 raw IFD is missing"));
    const auto off = find_u32(r, raw_ifd->entries, 273);
    if (!off) return std::unexpected(RawError::malformed("CR2 raw data offset missing"));
    const std::uint64_t file_len = r.data.size();
    if (*off > file_len) return std::unexpected(RawError::malformed("CR2 raw data lies outside the file"));
    std::uint64_t len = file_len - *off;
    if (auto l = find_u32(r, raw_ifd->entries, 279)) len = std::min<std::uint64_t>(*l, file_len - *off);
    const auto data = r.data.subspan(static_cast<std::size_t>(*off), static_cast<std::size_t>(len));

    auto header = parse_lossless_jpeg(data);
    if (!header) {
        if (header.error().kind == RawError::Kind::Unsupported && header.error().text.find("subsampled") != std::string::npos)
            return std::unexpected(RawError::unsupported("Canon sRAW / mRAW"));
        return std::unexpected(header.error());
    }
    const std::uint64_t total = std::uint64_t{header->width} * header->height * header->components;
    std::vector<std::uint64_t> slices;
    if (auto v = find_u32_values(r, raw_ifd->entries, 0xC640); v.size() == 3 && v[0] <= 63 && v[1] != 0 && v[2] != 0) {
        slices.assign(v[0], v[1]);
        slices.push_back(v[2]);
    } else {
        slices.push_back(std::uint64_t{header->width} * header->components);
    }
    std::uint64_t raw_width = 0;
    for (auto w : slices) raw_width += w;
    if (raw_width == 0 || total % raw_width != 0)
        return std::unexpected(RawError::malformed("CR2 slices do not match the JPEG frame"));
    const std::uint64_t raw_height = total / raw_width;
    if (auto ok = check_raw_limits(limits, raw_width, raw_height, 2); !ok) return std::unexpected(ok.error());
    auto frame = decode_lossless_jpeg(data, total);
    if (!frame) return std::unexpected(frame.error());

    RawImage img;
    img.format = RawFormat::Cr2;
    img.width = raw_width;
    img.height = raw_height;
    img.samples.assign(static_cast<std::size_t>(raw_width * raw_height), 0);
    {
        std::size_t k = 0;
        std::uint64_t x0 = 0;
        for (auto w : slices) {
            for (std::uint64_t y = 0; y < raw_height; ++y) {
                if (frame->samples.size() - k < w) return std::unexpected(RawError::malformed("CR2 slice data is short"));
                std::copy_n(frame->samples.begin() + static_cast<std::ptrdiff_t>(k), w,
                            img.samples.begin() + static_cast<std::ptrdiff_t>(y * raw_width + x0));
                k += static_cast<std::size_t>(w);
            }
            x0 += w;
        }
    }

    const auto maker = find_maker_note_ifd(r, tree);
    Rect active{0, 0, raw_width, raw_height};
    if (maker) {
        if (auto si = find_u32_values(r, maker->entries, 0x00E0); si.size() >= 9 && si[7] > si[5] && si[8] > si[6]) {
            const std::uint64_t left = si[5], top = si[6], right = si[7], bottom = si[8];
            const std::uint64_t re = std::min(right + 1, raw_width), be = std::min(bottom + 1, raw_height);
            active = {left, top, re > left ? re - left : 0, be > top ? be - top : 0};
        }
    }
    // A geometry that falls outside the sensor leaves nothing to develop; keep
    // the record's invariant (the areas lie inside the sensor).
    if (active.x >= raw_width || active.y >= raw_height || active.w == 0 || active.h == 0)
        active = {0, 0, raw_width, raw_height};
    img.active_area = img.crop = active;

    float mean_black = 0;
    std::optional<std::array<float, 4>> measured;
    if (active.w > 0 && active.h > 0 && active.x >= 16)
        measured = measure_masked_black(img.samples, raw_width, Rect{4, active.y, active.x / 2 - 4, active.h});
    if (measured) {
        img.black = BlackLevel::rephase(BlackLevel{{(*measured)[0], (*measured)[1], (*measured)[2], (*measured)[3]}, {}, {}, 2, 2},
                                        active.x, active.y);
        mean_black = ((*measured)[0] + (*measured)[1] + (*measured)[2] + (*measured)[3]) / 4.0f;
    } else {
        img.black = BlackLevel::constant(0);
        img.notes.emplace_back("no masked sensor area; black level assumed to be 0");
    }
    const float white = estimate_white_level(img.samples, frame->precision);
    img.white_level = {white, white, white};

    static constexpr std::uint32_t gbrg_models[] = {0x80000218, 0x80000250, 0x80000270, 0x80000286, 0x80000327};
    bool gbrg = false;
    if (auto phase = detect_cr2_cfa_phase(img, mean_black, white)) {
        gbrg = *phase;
    } else {
        const auto id = maker ? find_u32(r, maker->entries, 0x0010) : std::nullopt;
        if (id && std::find(std::begin(gbrg_models), std::end(gbrg_models), *id) != std::end(gbrg_models))
            gbrg = true;
        else
            img.notes.emplace_back("CR2 colour filter phase could not be measured; assumed red/green in the first row");
    }
    img.cfa = gbrg ? CfaPattern{{1, 2, 0, 1}, 2, 2, 0, 0} : CfaPattern{{0, 1, 1, 2}, 2, 2, 0, 0};
    if (maker) img.as_shot_multipliers = canon_as_shot_multipliers(find_u32_values(r, maker->entries, 0x4001));
    img.make = find_text(r, ifd0->entries, 271);
    img.model = find_text(r, ifd0->entries, 272);
    img.orientation = orientation_of(r, ifd0->entries);
    return img;
}

}  // namespace lf::raw
