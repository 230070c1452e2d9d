#include <algorithm>
#include <cmath>

#include <fmt/core.h>
#include <fmt/format.h>

#include "raw/color_model.h"
#include "raw/decode_raw.h"
#include "raw/opcode_list.h"
#include "raw/sensor_image.h"

namespace lf::raw {
namespace {

double illuminant_temperature(std::optional<std::uint32_t> code, double fallback) {
    if (!code) return fallback;
    switch (*code) {
        case 1: return 5500;
        case 2: return 4200;
        case 3: return 2850;
        case 4: return 5500;
        case 9: return 5500;
        case 10: return 6500;
        case 11: return 7500;
        case 12: return 6430;
        case 13: return 5000;
        case 14: return 4150;
        case 15: return 3525;
        case 16: return 2925;
        case 17: return 2856;
        case 18: return 4874;
        case 19: return 6774;
        case 20: return 5503;
        case 21: return 6504;
        case 22: return 7504;
        case 23: return 5003;
        case 24: return 3200;
        default: return fallback;
    }
}

std::optional<std::array<double, 3>> positive_triple(const std::vector<double>& v) {
    if (v.size() != 3) return std::nullopt;
    for (double x : v)
        if (!std::isfinite(x) || x <= 0) return std::nullopt;
    return std::array<double, 3>{v[0], v[1], v[2]};
}

}  // namespace

std::optional<Mat3> read_dng_matrix(const TiffReader& r, std::span<const TiffEntry> entries, std::uint16_t tag) {
    auto v = find_f64_values(r, entries, tag);
    if (v.size() != 9) return std::nullopt;
    Mat3 m{};
    for (std::size_t i = 0; i < 9; ++i) {
        if (!std::isfinite(v[i])) return std::nullopt;
        m[i] = v[i];
    }
    return m;
}

RawResult<std::uint64_t> dng_round_to_u64(double value, const char* name) {
    if (!std::isfinite(value) || value < 0)
        return std::unexpected(RawError::malformed(fmt::format("invalid DNG {}", name)));
    const double r = std::round(value);
    if (r >= 18446744073709551616.0)
        return std::unexpected(RawError::malformed(fmt::format("DNG {} is not representable", name)));
    return static_cast<std::uint64_t>(r);
}

std::optional<Rect> fit_default_crop(std::uint64_t x, std::uint64_t y, std::uint64_t w, std::uint64_t h,
                                     const Rect& a) {
    std::uint64_t xr = 0, yb = 0;
    if (__builtin_add_overflow(x, w, &xr) || __builtin_add_overflow(y, h, &yb)) return std::nullopt;
    if (x < a.x || y < a.y || xr > a.x + a.w || yb > a.y + a.h) return std::nullopt;
    return Rect{x, y, w, h};
}

RawResult<RawImage> decode_dng(const TiffReader& r, const codecs::DecodeLimits& limits) {
    const auto ifds = read_ifd_tree(r);
    const auto ifd0 = read_ifd(r, r.first_ifd_offset);
    if (!ifd0) return std::unexpected(RawError::malformed("DNG has no IFD0"));
    const Ifd* chosen = nullptr;
    std::uint64_t best_area = 0;
    bool cfa_data = false;
    for (const auto& ifd : ifds) {
        if (ifd.entries.empty()) continue;
        if (const auto* e = find_entry(ifd.entries, 254)) {
            auto v = e->get_u32(r, 0);
            if (v && *v != 0) continue;
        }
        auto ph = find_u32(r, ifd.entries, 262);
        if (ph != 32803u && ph != 34892u) continue;
        const std::uint64_t area = std::uint64_t{find_u32(r, ifd.entries, 256).value_or(0)} *
                                   find_u32(r, ifd.entries, 257).value_or(0);
        if (!chosen || area >= best_area) {
            chosen = &ifd;
            best_area = area;
            cfa_data = ph == 32803u;
        }
    }
    if (!chosen) return std::unexpected(RawError::malformed("DNG has no raw image"));
    const auto& raw_entries = chosen->entries;
    const auto& e0 = ifd0->entries;

    auto sensor = read_sensor_image(r, raw_entries, limits, false);
    if (!sensor) return std::unexpected(sensor.error());
    if (cfa_data && sensor->samples_per_pixel != 1)
        return std::unexpected(
            RawError::unsupported(fmt::format("CFA data with {} samples per pixel", sensor->samples_per_pixel)));
    if (!cfa_data && sensor->samples_per_pixel != 3)
        return std::unexpected(
            RawError::unsupported(fmt::format("LinearRaw data with {} samples per pixel", sensor->samples_per_pixel)));

    RawImage img;
    img.format = RawFormat::Dng;
    img.width = sensor->width;
    img.height = sensor->height;
    img.samples_per_pixel = sensor->samples_per_pixel;

    Rect active{0, 0, img.width, img.height};
    if (auto aa = find_u32_values(r, raw_entries, 50829); aa.size() == 4 && aa[0] < aa[2] && aa[1] < aa[3]) {
        const std::uint64_t top = aa[0], left = aa[1];
        const std::uint64_t right = std::min<std::uint64_t>(aa[3], img.width);
        const std::uint64_t bottom = std::min<std::uint64_t>(aa[2], img.height);
        active = {left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
    }
    if (active.w == 0 || active.h == 0) return std::unexpected(RawError::malformed("empty active area"));
    img.active_area = active;

    if (cfa_data) {
        std::uint64_t rows = 2, cols = 2;
        if (auto dim = find_u32_values(r, raw_entries, 33421); dim.size() == 2) rows = dim[0], cols = dim[1];
        const auto pattern = find_u32_values(r, raw_entries, 33422);
        if (rows < 1 || rows > 16 || cols < 1 || cols > 16 || pattern.size() != rows * cols)
            return std::unexpected(RawError::malformed("bad CFA pattern"));
        if (auto planes = find_u32_values(r, raw_entries, 50710); !planes.empty()) {
            if (planes != std::vector<std::uint32_t>{0, 1, 2})
                return std::unexpected(RawError::unsupported(fmt::format(
                    "CFA plane colours [{}] (only red, green, blue)", fmt::join(planes, ", "))));
        }
        if (auto layout = find_u32(r, raw_entries, 50711); layout && *layout != 1)
            return std::unexpected(RawError::unsupported("non-rectangular CFA layout"));
        CfaPattern cfa;
        for (auto v : pattern) {
            if (v > 2) return std::unexpected(RawError::unsupported("CFA colours other than red, green and blue"));
            cfa.colors.push_back(static_cast<std::uint8_t>(v));
        }
        cfa.width = cols;
        cfa.height = rows;
        cfa.origin_x = active.x;
        cfa.origin_y = active.y;
        if (!cfa.is_bayer())
            return std::unexpected(RawError::unsupported(fmt::format("{}x{} non-Bayer CFA (e.g. X-Trans)", rows, cols)));
        img.cfa = std::move(cfa);
    }

    img.crop = active;
    const auto* origin_e = find_entry(raw_entries, 50719);
    const auto* size_e = find_entry(raw_entries, 50720);
    if (origin_e || size_e) {
        auto origin = find_f64_values(r, raw_entries, 50719);
        auto size = find_f64_values(r, raw_entries, 50720);
        if (origin.size() != 2 || size.size() != 2) {
            img.notes.emplace_back("incomplete DNG default crop; active area used");
        } else {
            auto ox = dng_round_to_u64(origin[0], "DefaultCropOrigin");
            if (!ox) return std::unexpected(ox.error());
            auto oy = dng_round_to_u64(origin[1], "DefaultCropOrigin");
            if (!oy) return std::unexpected(oy.error());
            auto cw = dng_round_to_u64(size[0], "DefaultCropSize");
            if (!cw) return std::unexpected(cw.error());
            auto ch = dng_round_to_u64(size[1], "DefaultCropSize");
            if (!ch) return std::unexpected(ch.error());
            std::uint64_t edge = 0;
            if (__builtin_add_overflow(active.x, active.w, &edge))
                return std::unexpected(RawError::malformed("DNG active-area right edge overflow"));
            if (__builtin_add_overflow(active.y, active.h, &edge))
                return std::unexpected(RawError::malformed("DNG active-area bottom edge overflow"));
            std::uint64_t cx = 0, cy = 0;
            std::optional<Rect> fit;
            if (!__builtin_add_overflow(active.x, *ox, &cx) && !__builtin_add_overflow(active.y, *oy, &cy))
                fit = fit_default_crop(cx, cy, *cw, *ch, active);
            if (!fit || fit->w == 0 || fit->h == 0)
                img.notes.emplace_back("out-of-range or empty DNG default crop; active area used");
            else
                img.crop = *fit;
        }
    }

    if (auto scale = find_f64_values(r, raw_entries, 50718); scale.size() == 2 && std::abs(scale[0] - scale[1]) > 1e-6)
        img.notes.emplace_back("non-square pixels (DefaultScale) are not resampled");

    for (int list = 1; list <= 3; ++list) {
        static constexpr std::uint16_t tags[3] = {51008, 51009, 51022};
        auto contents = read_opcode_list(r, raw_entries, tags[list - 1]);
        if (!contents) continue;
        if (list == 2) {
            img.gain_maps = std::move(contents->gain_maps);
        } else if (!contents->gain_maps.empty()) {
            img.notes.push_back(fmt::format("DNG OpcodeList{}: GainMap is not applied", list));
        }
        if (!contents->names.empty())
            img.notes.push_back(fmt::format("DNG OpcodeList{}: {} not applied", list, fmt::join(contents->names, ", ")));
    }

    float default_white = static_cast<float>((1u << sensor->bits_per_sample) - 1u);
    if (auto table = find_u32_values(r, raw_entries, 50712); !table.empty() && table.size() <= 65536) {
        std::vector<std::uint16_t> lin;
        lin.reserve(table.size());
        for (auto v : table) lin.push_back(static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 65535)));
        default_white = static_cast<float>(*std::max_element(lin.begin(), lin.end()));
        img.linearization = std::move(lin);
    }
    {
        const auto wl = find_f64_values(r, raw_entries, 50717);
        for (std::size_t c = 0; c < 3; ++c) {
            float v = default_white;
            if (!wl.empty()) {
                const float stored = static_cast<float>(c < wl.size() ? wl[c] : wl[0]);
                if (stored > 0.0f) v = stored;
            }
            img.white_level[c] = v;
        }
    }

    {
        std::uint64_t rr = 1, rc = 1;
        if (auto dim = find_u32_values(r, raw_entries, 50713);
            dim.size() == 2 && dim[0] >= 1 && dim[0] <= 16 && dim[1] >= 1 && dim[1] <= 16)
            rr = dim[0], rc = dim[1];
        const auto bl = find_f64_values(r, raw_entries, 50714);
        if (bl.size() == rr * rc * img.samples_per_pixel) {
            img.black.values.assign(bl.begin(), bl.end());
            img.black.repeat_rows = rr;
            img.black.repeat_cols = rc;
        } else {
            img.black = BlackLevel::constant(bl.empty() ? 0.0f : static_cast<float>(bl[0]));
        }
        if (auto dh = find_f64_values(r, raw_entries, 50715); dh.size() == active.w)
            img.black.delta_h.assign(dh.begin(), dh.end());
        if (auto dv = find_f64_values(r, raw_entries, 50716); dv.size() == active.h)
            img.black.delta_v.assign(dv.begin(), dv.end());
    }

    for (int k = 0; k < 2; ++k) {
        auto cm = read_dng_matrix(r, e0, static_cast<std::uint16_t>(50721 + k));
        if (!cm || !mat3_inverse(*cm)) continue;
        ColorCalibration cal;
        cal.color_matrix = *cm;
        cal.temperature = illuminant_temperature(find_u32(r, e0, static_cast<std::uint16_t>(50778 + k)),
                                                 k == 0 ? 2856.0 : 6504.0);
        if (auto fm = read_dng_matrix(r, e0, static_cast<std::uint16_t>(50964 + k)); fm && mat3_inverse(*fm)) {
            cal.forward_matrix = *fm;
            cal.has_forward_matrix = true;
        }
        if (auto cc = read_dng_matrix(r, e0, static_cast<std::uint16_t>(50723 + k)); cc && mat3_inverse(*cc))
            cal.camera_calibration = *cc;
        img.calibrations.push_back(cal);
    }
    std::stable_sort(img.calibrations.begin(), img.calibrations.end(),
                     [](const ColorCalibration& a, const ColorCalibration& b) { return a.temperature < b.temperature; });
    if (img.calibrations.size() == 2 && img.calibrations[0].has_forward_matrix != img.calibrations[1].has_forward_matrix)
        img.calibrations[0].has_forward_matrix = img.calibrations[1].has_forward_matrix = false;

    if (auto xy = find_f64_values(r, e0, 50729); xy.size() == 2 && xy[0] > 0 && xy[0] < 1 && xy[1] > 0 && xy[1] < 1)
        img.as_shot_white_xy = std::array<double, 2>{xy[0], xy[1]};
    img.analog_balance = positive_triple(find_f64_values(r, e0, 50727));
    img.as_shot_neutral = positive_triple(find_f64_values(r, e0, 50728));
    if (img.calibrations.empty()) img.notes.emplace_back("the DNG has no colour matrix; colours are approximate");

    {
        auto be = find_f64_values(r, e0, 50730);
        auto off = find_f64_values(r, raw_entries, 51109);
        const double sum = (be.empty() ? 0.0 : be[0]) + (off.empty() ? 0.0 : off[0]);
        img.baseline_exposure = std::isfinite(sum) ? std::clamp(sum, -10.0, 10.0) : 0.0;
    }
    img.model = find_text(r, e0, 50708);
    if (!img.model) img.model = find_text(r, e0, 272);
    img.make = find_text(r, e0, 271);
    if (auto o = find_u32(r, e0, 274)) {
        const auto o16 = static_cast<std::uint16_t>(*o);
        img.orientation = (o16 >= 1 && o16 <= 8) ? o16 : 1;
    }
    img.samples = std::move(sensor->samples);
    return img;
}

}  // namespace lf::raw
