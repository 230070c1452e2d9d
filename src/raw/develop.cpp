#include "raw/develop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::raw {
namespace {

float clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

std::vector<float> row_gains(const GainMap& m, double v, std::uint32_t q) {
    const double pv = m.map_points_v == 0 ? 0.0 : static_cast<double>(m.map_points_v - 1);
    double t = (v - m.map_origin_v) / m.map_spacing_v;
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, pv);
    const std::uint64_t l = std::min<std::uint64_t>(saturating_cast<std::uint64_t>(std::floor(t)), static_cast<std::uint64_t>(pv));
    const std::uint64_t l1 = std::min<std::uint64_t>(l + 1, static_cast<std::uint64_t>(pv));
    const float frac = static_cast<float>(t - static_cast<double>(l));
    const std::uint64_t qq = m.map_planes == 0 ? 0 : std::min<std::uint64_t>(q, m.map_planes - 1);
    std::vector<float> out(m.map_points_h);
    auto at = [&](std::uint64_t row, std::uint64_t j) {
        const std::uint64_t idx = qq + std::uint64_t{m.map_planes} * (std::uint64_t{m.map_points_h} * row + j);
        return idx < m.gains.size() ? m.gains[idx] : 1.0f;
    };
    for (std::uint64_t j = 0; j < m.map_points_h; ++j) {
        const float a = at(l, j), b = at(l1, j);
        out[j] = a + (b - a) * frac;
    }
    return out;
}

// Colour-filter sites and three-sample pixels of one crop row, normalised,
// white-balanced, clipped and with gain maps applied.
void fill_mosaic_row(const RawImage& raw, const std::array<float, 3>& m, std::uint64_t r, float* dst) {
    const Rect& c = raw.crop;
    const std::uint64_t row = c.y + r;
    const std::uint16_t* src = raw.samples.data() + row * raw.width + c.x;
    const auto& b = raw.black;
    const bool two_periodic = b.delta_h.empty() && b.delta_v.empty() && b.repeat_rows >= 1 && b.repeat_rows <= 2 &&
                              b.repeat_cols >= 1 && b.repeat_cols <= 2;
    if (two_periodic) {
        // Colour filters reaching development are two-periodic Bayer patterns,
        // so black, white and multiplier repeat every two columns.
        float black[2], scale[2];
        for (int p = 0; p < 2; ++p) {
            const std::uint64_t col = c.x + static_cast<std::uint64_t>(p);
            black[p] = black_at(raw, row, col, 0);
            const unsigned colour = site_color(raw, col, row);
            const float d = raw.white_level[colour] - black[p];
            scale[p] = (std::isnan(d) || d < 1) ? 0.0f : m[colour] / d;
        }
        const bool lin = raw.linearization && !raw.linearization->empty();
        for (std::uint64_t i = 0; i < c.w; ++i) {
            const std::uint16_t v = lin ? linearize(raw, src[i]) : src[i];
            float f = (static_cast<float>(v) - black[i & 1]) * scale[i & 1];
            dst[i] = std::isfinite(f) ? clamp01(f) : 0.0f;
        }
    } else {
        for (std::uint64_t i = 0; i < c.w; ++i) {
            const std::uint64_t col = c.x + i;
            const float black = black_at(raw, row, col, 0);
            const unsigned colour = site_color(raw, col, row);
            const float d = raw.white_level[colour] - black;
            float v = 0;
            if (!(d < 1) && !std::isnan(d)) {
                float f = (static_cast<float>(linearize(raw, src[i])) - black) / d;
                if (!std::isfinite(f)) f = 0;
                v = clamp01(f * m[colour]);
            }
            dst[i] = v;
        }
    }
    if (auto g = gain_map_factors(raw, row, c.x, c.w, 0))
        for (std::uint64_t i = 0; i < c.w; ++i) dst[i] = clamp01(dst[i] * (*g)[i]);
}

void fill_linear_row(const RawImage& raw, const std::array<float, 3>& m, std::uint64_t r, float* dst) {
    const Rect& c = raw.crop;
    const std::uint64_t row = c.y + r;
    const std::uint64_t spp = raw.samples_per_pixel;
    for (std::uint64_t i = 0; i < c.w; ++i) {
        const std::uint64_t col = c.x + i;
        for (std::uint64_t s = 0; s < 3; ++s) {
            const std::uint16_t v = raw.samples[spp * (row * raw.width + col) + s];
            const float black = black_at(raw, row, col, s);
            const float d = raw.white_level[s] - black;
            float out = 0;
            if (!(d < 1) && !std::isnan(d)) {
                float f = (static_cast<float>(linearize(raw, v)) - black) / d;
                if (!std::isfinite(f)) f = 0;
                out = clamp01(f * m[s]);
            }
            dst[3 * i + s] = out;
        }
    }
    for (std::uint32_t p = 0; p < 3; ++p)
        if (auto g = gain_map_factors(raw, row, c.x, c.w, p))
            for (std::uint64_t i = 0; i < c.w; ++i) dst[3 * i + p] = clamp01(dst[3 * i + p] * (*g)[i]);
}

struct GreyRowStats {
    std::array<double, 3> sums{};
    std::array<std::uint64_t, 3> counts{};
};

GreyRowStats grey_world_row_stats(const RawImage& raw, std::uint64_t row) {
    GreyRowStats st;
    const Rect& c = raw.crop;
    const std::uint64_t spp = raw.samples_per_pixel;
    const std::uint64_t planes = std::min<std::uint64_t>(spp, 3);
    for (std::uint64_t col = c.x; col < c.x + c.w; ++col) {
        for (std::uint64_t s = 0; s < planes; ++s) {
            const unsigned colour = raw.cfa ? site_color(raw, col, row) : static_cast<unsigned>(s);
            const float v = linearize(raw, raw.samples[spp * (row * raw.width + col) + s]);
            const float b = black_at(raw, row, col, s);
            const float d = white_at(raw, row, col, s) - b;
            if (std::isnan(d) || d < 1) continue;
            const float f = (v - b) / d;
            if (!std::isfinite(f) || !(f > 0.002f && f < 0.9f)) continue;
            st.sums[colour] += f;
            st.counts[colour] += 1;
        }
    }
    return st;
}

}  // namespace

std::uint16_t linearize(const RawImage& raw, std::uint16_t v) {
    if (!raw.linearization || raw.linearization->empty()) return v;
    const auto& t = *raw.linearization;
    return v < t.size() ? t[v] : t.back();
}

float black_at(const RawImage& raw, std::uint64_t row, std::uint64_t column, std::uint64_t s) {
    const auto& b = raw.black;
    const std::uint64_t rr = row > raw.active_area.y ? row - raw.active_area.y : 0;
    const std::uint64_t cr = column > raw.active_area.x ? column - raw.active_area.x : 0;
    float pattern = 0;
    if (!b.values.empty()) {
        const std::uint64_t R = std::max<std::uint64_t>(b.repeat_rows, 1), C = std::max<std::uint64_t>(b.repeat_cols, 1);
        const std::uint64_t idx = ((rr % R) * C + (cr % C)) * raw.samples_per_pixel + s;
        pattern = idx < b.values.size() ? b.values[idx] : b.values[0];
    }
    const float dh = cr < b.delta_h.size() ? b.delta_h[cr] : 0.0f;
    const float dv = rr < b.delta_v.size() ? b.delta_v[rr] : 0.0f;
    return pattern + dh + dv;
}

unsigned site_color(const RawImage& raw, std::uint64_t column, std::uint64_t row) {
    if (!raw.cfa) return 1;
    const std::uint8_t c = raw.cfa->color_at(column, row);
    return c > 2 ? 2u : c;
}

float white_at(const RawImage& raw, std::uint64_t row, std::uint64_t column, std::uint64_t s) {
    if (raw.cfa) return raw.white_level[site_color(raw, column, row)];
    return raw.white_level[std::min<std::uint64_t>(s, 2)];
}

std::optional<std::vector<float>> gain_map_factors(const RawImage& raw, std::uint64_t row, std::uint64_t c0,
                                                   std::uint64_t n, std::uint32_t p) {
    const Rect& a = raw.active_area;
    if (a.w == 0 || a.h == 0 || row < a.y || raw.gain_maps.empty()) return std::nullopt;
    const std::uint64_t rr = row - a.y;
    const double v = (static_cast<double>(rr) + 0.5) / static_cast<double>(a.h);
    std::optional<std::vector<float>> result;
    for (const GainMap& m : raw.gain_maps) {
        const std::uint64_t plane_end = std::uint64_t{m.plane} + m.planes;
        if (!(m.plane <= p && p < plane_end)) continue;
        if (!(m.top <= rr && rr < m.bottom)) continue;
        if (m.row_pitch == 0 ? rr != m.top : (rr - m.top) % m.row_pitch != 0) continue;
        const auto g = row_gains(m, v, p - m.plane);
        if (!result) result.emplace(static_cast<std::size_t>(n), 1.0f);
        const double ph = m.map_points_h == 0 ? 0.0 : static_cast<double>(m.map_points_h - 1);
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t column = c0 + i;
            if (column < a.x) continue;
            const std::uint64_t cr = column - a.x;
            if (!(m.left <= cr && cr < m.right)) continue;
            if (m.col_pitch == 0 ? cr != m.left : (cr - m.left) % m.col_pitch != 0) continue;
            double u = ((static_cast<double>(cr) + 0.5) / static_cast<double>(a.w) - m.map_origin_h) / m.map_spacing_h;
            u = std::isnan(u) ? 0.0 : std::clamp(u, 0.0, ph);
            const std::uint64_t k = std::min<std::uint64_t>(saturating_cast<std::uint64_t>(std::floor(u)), static_cast<std::uint64_t>(ph));
            const std::uint64_t k1 = std::min<std::uint64_t>(k + 1, static_cast<std::uint64_t>(ph));
            const float ga = k < g.size() ? g[k] : 1.0f, gb = k1 < g.size() ? g[k1] : 1.0f;
            (*result)[i] *= ga + (gb - ga) * static_cast<float>(u - static_cast<double>(k));
        }
    }
    return result;
}

std::optional<Vec3> normalize_neutral(const Vec3& v) {
    const double d = std::max({v[0], v[1], v[2]});
    if (!(d > 0)) return std::nullopt;
    for (double x : v)
        if (!std::isfinite(x) || !(x > 1e-4)) return std::nullopt;
    return Vec3{v[0] / d, v[1] / d, v[2] / d};
}

std::optional<Vec3> as_shot_neutral_of(const RawImage& raw) {
    std::optional<Vec3> cand;
    if (raw.as_shot_neutral) cand = *raw.as_shot_neutral;
    else if (raw.as_shot_white_xy) cand = neutral_from_white_xy(raw, *raw.as_shot_white_xy);
    if (!cand && !raw.as_shot_neutral && raw.as_shot_multipliers) {
        const auto& m = *raw.as_shot_multipliers;
        cand = Vec3{1 / m[0], 1 / m[1], 1 / m[2]};
    }
    if (!cand) return std::nullopt;
    return normalize_neutral(*cand);
}

Vec3 estimate_grey_world(const RawImage& raw) {
    const Rect& c = raw.crop;
    const std::uint64_t step = std::max<std::uint64_t>(1, c.h / 512);
    const std::uint64_t rows = (c.h + step - 1) / step;
    std::vector<GreyRowStats> stats(static_cast<std::size_t>(rows));
    core::parallel_for(rows, [&](std::size_t i) { stats[i] = grey_world_row_stats(raw, c.y + i * step); });
    GreyRowStats total;
    for (const auto& s : stats)
        for (int k = 0; k < 3; ++k) {
            total.sums[k] += s.sums[k];
            total.counts[k] += s.counts[k];
        }
    Vec3 mean{};
    for (int k = 0; k < 3; ++k)
        mean[k] = total.counts[k] == 0 ? 0.0 : total.sums[k] / static_cast<double>(total.counts[k]);
    for (double v : mean)
        if (std::isnan(v) || !(v > 1e-6)) return {1, 1, 1};
    const double mx = std::max({mean[0], mean[1], mean[2]});
    return {mean[0] / mx, mean[1] / mx, mean[2] / mx};
}

RawResult<Vec3> choose_white_balance(const RawImage& raw, const WhiteBalance& wb, std::vector<std::string>& notes) {
    if (std::holds_alternative<WhiteBalanceAuto>(wb)) return estimate_grey_world(raw);
    if (const auto* c = std::get_if<WhiteBalanceCustom>(&wb)) {
        const auto& m = c->multipliers;
        auto n = normalize_neutral({1 / m[0], 1 / m[1], 1 / m[2]});
        if (!n) return std::unexpected(RawError::malformed("white-balance multipliers must be positive"));
        return *n;
    }
    if (auto n = as_shot_neutral_of(raw)) return *n;
    notes.emplace_back("no as-shot white balance in the file; estimated automatically (grey world)");
    return estimate_grey_world(raw);
}

std::vector<float> prophoto_gamma_lut() {
    std::vector<float> t(4098);
    const float e = 10.0f / 9.0f;
    for (int i = 0; i < 4096; ++i) t[i] = std::pow(std::min(static_cast<float>(i) / 4096.0f, 1.0f), e) * 65535.0f;
    t[4096] = t[4097] = 65535.0f;
    return t;
}

std::uint16_t encode_prophoto_value(float y, std::span<const float> t) {
    if (std::isnan(y)) return 0;
    y = clamp01(y);
    const float h = std::sqrt(y) * 4096.0f;
    const std::size_t c = std::min<std::size_t>(static_cast<std::size_t>(h), 4096);
    float v = t[c] + (t[c + 1] - t[c]) * (h - static_cast<float>(c)) + 0.5f;
    v = std::clamp(v, 0.0f, 65535.0f);
    return static_cast<std::uint16_t>(v);
}

std::vector<std::uint16_t> orient_pixels(std::vector<std::uint16_t> pixels, std::uint64_t& w, std::uint64_t& h,
                                         std::uint16_t o) {
    if (o < 2 || o > 8) return pixels;
    const std::uint64_t ow = o <= 4 ? w : h, oh = o <= 4 ? h : w;
    std::vector<std::uint16_t> out(pixels.size(), 0);
    const std::uint64_t R = rows_per_band(ow);
    const std::uint64_t bands = (oh + R - 1) / R;
    core::parallel_for(bands, [&](std::size_t b) {
        for (std::uint64_t y = b * R; y < std::min(oh, (b + 1) * R); ++y) {
            for (std::uint64_t x = 0; x < ow; ++x) {
                std::uint64_t col = 0, row = 0;
                switch (o) {
                    case 2: col = w - 1 - x, row = y; break;
                    case 3: col = w - 1 - x, row = h - 1 - y; break;
                    case 4: col = x, row = h - 1 - y; break;
                    case 5: col = y, row = x; break;
                    case 6: col = y, row = h - 1 - x; break;
                    case 7: col = w - 1 - y, row = h - 1 - x; break;
                    default: col = w - 1 - y, row = x; break;
                }
                std::copy_n(&pixels[3 * (row * w + col)], 3, &out[3 * (y * ow + x)]);
            }
        }
    });
    w = ow;
    h = oh;
    return out;
}

RawResult<DevelopedRaw> develop_raw_color(const RawImage& raw, const DevelopOptions& options) {
    const Rect& c = raw.crop;
    std::uint64_t xr = 0, yb = 0, need = 0;
    const bool overflow = __builtin_add_overflow(c.x, c.w, &xr) || __builtin_add_overflow(c.y, c.h, &yb) ||
                          __builtin_mul_overflow(raw.width, raw.height, &need) ||
                          __builtin_mul_overflow(need, raw.samples_per_pixel, &need);
    if (overflow || c.w == 0 || c.h == 0 || xr > raw.width || yb > raw.height || raw.samples.size() < need)
        return std::unexpected(RawError::malformed("crop lies outside the sensor data"));
    if (raw.samples_per_pixel != 1 && raw.samples_per_pixel != 3)
        return std::unexpected(RawError::unsupported(fmt::format("{} samples per pixel", raw.samples_per_pixel)));
    // A record that breaks the decoders' pairing (one sample with a pattern,
    // three without) would be read out of bounds; refuse it instead.
    if ((raw.samples_per_pixel == 1) != raw.cfa.has_value())
        return std::unexpected(RawError::malformed("colour filter pattern does not match the samples per pixel"));
    if (auto ok = check_raw_limits(options.limits, c.w, c.h, 22); !ok) return std::unexpected(ok.error());
    // The developed size is reported as u32 on each side.
    if (c.w > std::numeric_limits<std::uint32_t>::max() || c.h > std::numeric_limits<std::uint32_t>::max())
        return std::unexpected(RawError::limit(fmt::format("dimensions {}x{} exceed {}x{}", c.w, c.h,
                                                           std::numeric_limits<std::uint32_t>::max(),
                                                           std::numeric_limits<std::uint32_t>::max())));

    DevelopedRaw out;
    out.notes = raw.notes;
    auto neutral = choose_white_balance(raw, options.white_balance, out.notes);
    if (!neutral) return std::unexpected(neutral.error());
    const std::array<float, 3> m{static_cast<float>(1 / (*neutral)[0]), static_cast<float>(1 / (*neutral)[1]),
                                 static_cast<float>(1 / (*neutral)[2])};
    Mat3 M{};
    if (auto cm = camera_to_xyz_matrix(raw, *neutral)) {
        M = *cm;
    } else {
        if (raw.format != RawFormat::Dng)
            out.notes.emplace_back("no colour calibration for this camera; camera colours are treated as sRGB primaries");
        M = srgb_to_xyz_d50();
    }
    const double e = std::isnan(options.exposure) ? 0.0 : std::clamp(options.exposure, -10.0, 10.0);
    const double gain = std::exp2(e + raw.baseline_exposure);
    const Mat3 o64 = mat3_mul(xyz_d50_to_prophoto(), M);
    std::array<float, 9> O{};
    for (int i = 0; i < 9; ++i) O[i] = static_cast<float>(o64[i] * gain);
    const std::uint64_t R = rows_per_band(c.w);
    const std::uint64_t bands = (c.h + R - 1) / R;

    std::vector<float> linear;
    if (raw.cfa) {
        MosaicPlane plane = MosaicPlane::make(c.w, c.h);
        core::parallel_for(bands, [&](std::size_t b) {
            for (std::uint64_t r = b * R; r < std::min(c.h, (b + 1) * R); ++r)
                fill_mosaic_row(raw, m, r, plane.samples.data() + (r + 6) * plane.stride + 6);
        });
        plane.fill_border();
        linear = demosaic(plane, pack_pattern(raw.cfa->block_at(c.x, c.y)), options.demosaic_method, M);
    } else {
        linear.assign(static_cast<std::size_t>(c.w * c.h * 3), 0.0f);
        core::parallel_for(bands, [&](std::size_t b) {
            for (std::uint64_t r = b * R; r < std::min(c.h, (b + 1) * R); ++r)
                fill_linear_row(raw, m, r, linear.data() + r * c.w * 3);
        });
    }

    const auto lut = prophoto_gamma_lut();
    std::vector<std::uint16_t> encoded(static_cast<std::size_t>(c.w * c.h * 3), 0);
    core::parallel_for(bands, [&](std::size_t b) {
        const std::size_t begin = static_cast<std::size_t>(b * R * c.w);
        const std::size_t end = static_cast<std::size_t>(std::min(c.h, (b + 1) * R) * c.w);
        for (std::size_t i = begin; i < end; ++i) {
            const float r = linear[3 * i], g = linear[3 * i + 1], bl = linear[3 * i + 2];
            for (int k = 0; k < 3; ++k) {
                const float y = O[k * 3] * r + O[k * 3 + 1] * g + O[k * 3 + 2] * bl;
                encoded[3 * i + k] = encode_prophoto_value(y, lut);
            }
        }
    });
    linear = {};

    std::uint64_t w = c.w, h = c.h;
    if (options.apply_orientation) encoded = orient_pixels(std::move(encoded), w, h, raw.orientation);

    out.pixels = std::move(encoded);
    out.make = raw.make;
    out.model = raw.model;
    if (raw.cfa) {
        const auto blk = raw.cfa->block_at(c.x, c.y);
        std::string s;
        for (auto col : blk) s.push_back(col == 0 ? 'R' : (col == 1 ? 'G' : 'B'));
        out.cfa_pattern = s;
    }
    out.sensor_width = raw.width;
    out.sensor_height = raw.height;
    const float d = std::max(std::min({m[0], m[1], m[2], std::numeric_limits<float>::max()}), 1e-6f);
    for (int k = 0; k < 3; ++k) out.wb_multipliers[k] = static_cast<double>(m[k] / d);
    out.baseline_exposure = raw.baseline_exposure;
    out.orientation = raw.orientation;
    out.format = raw.format;
    out.width = static_cast<std::uint32_t>(w);
    out.height = static_cast<std::uint32_t>(h);
    return out;
}

}  // namespace lf::raw
