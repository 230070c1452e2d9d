#include "ops/lens/lens_correction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "color/convert.h"
#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::ops {
namespace {

constexpr std::int32_t kTile = 128;

std::int32_t sat32(double v) { return saturating_cast<std::int32_t>(v); }

double catmull_rom(double t) {
    t = std::fabs(t);
    if (t < 1.0) return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0) return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

}  // namespace

LensModel lens_distortion_map(const LensCorrectionSettings& s, const geom::Rect& image) {
    LensModel m;
    const double w = static_cast<double>(image.width());
    const double h = static_cast<double>(image.height());
    m.cx = (double(image.x0) + double(image.x1)) / 2.0;
    m.cy = (double(image.y0) + double(image.y1)) / 2.0;
    m.half_diagonal = std::max(std::hypot(w, h), 2.0) * 0.5;
    const bool measured = s.profile == LensProfileChoice::Measured;
    if (measured) {
        const LensEvaluation& e = s.measured;
        m.kind = s.correct_ca && e.tca ? LensModelKind::ProfileWithCa : LensModelKind::ProfileWithoutCa;
        if (e.tca) {
            m.tca_red = {(*e.tca)[0], (*e.tca)[1], (*e.tca)[2]};
            m.tca_blue = {(*e.tca)[3], (*e.tca)[4], (*e.tca)[5]};
        }
        if (e.vignetting && s.correct_vignette) m.profile_vignetting = e.vignetting;
        if (e.distortion && s.correct_distortion) m.distortion = e.distortion;
        const double c = std::max(e.image_crop_factor, 1e-6) / std::max(e.calibration_crop_factor, 1e-6);
        const double a = e.calibration_aspect_ratio > 0.0 ? e.calibration_aspect_ratio : 1.5;
        const double halfdiag = std::hypot(std::max(w, 1.0), std::max(h, 1.0)) / 2.0;
        m.profile_radius = std::max(c * halfdiag / std::sqrt(a * a + 1.0), 1e-6);
        m.vignetting_radius = std::max(c * halfdiag, 1e-6);
    }
    m.k1 = (s.correct_distortion ? s.k1 : 0.0) + s.distortion / -100.0 * 0.25;
    m.k2 = s.correct_distortion ? s.k2 : 0.0;
    m.p1 = s.correct_distortion ? s.p1 : 0.0;
    m.p2 = s.correct_distortion ? s.p2 : 0.0;
    m.channel_scale = {(s.correct_ca ? s.red_scale : 0.0) + s.red_cyan * -0.00004, s.green_magenta * -0.00004,
                       (s.correct_ca ? s.blue_scale : 0.0) + s.blue_yellow * -0.00004};
    if (s.correct_vignette) m.falloff = {s.q1, s.q2, s.q3};
    m.vignette_amount = s.vignette_amount / 100.0;
    m.vignette_midpoint = (s.vignette_midpoint == s.vignette_midpoint ? std::clamp(s.vignette_midpoint, 0.0, 100.0) : 50.0) / 100.0;
    m.px = s.horizontal / 200.0;
    m.py = s.vertical / 200.0;
    m.w0 = 1.0;
    const double angle = s.angle * std::numbers::pi / 180.0;
    m.sin_angle = std::sin(angle);
    m.cos_angle = std::cos(angle);
    m.scale = s.scale == s.scale ? std::clamp(s.scale / 100.0, 0.05, 20.0) : 1.0;
    return m;
}

std::optional<std::array<double, 2>> lens_source_point(const LensModel& m, double x, double y) {
    const double gx = (x - m.cx) / m.scale;
    const double gy = (y - m.cy) / m.scale;
    const double ux = (gx * m.cos_angle + gy * m.sin_angle) / m.half_diagonal;
    const double uy = (gy * m.cos_angle - gx * m.sin_angle) / m.half_diagonal;
    const double w = m.px * ux + m.py * uy + m.w0;
    if (!(w > 0.05)) return std::nullopt;
    const double vx = ux / w, vy = uy / w;
    const double r2 = vx * vx + vy * vy;
    const double q = 1.0 + m.k1 * r2 + m.k2 * r2 * r2;
    double dx = vx * q + 2.0 * m.p1 * vx * vy + m.p2 * (r2 + 2.0 * vx * vx);
    double dy = vy * q + m.p1 * (r2 + 2.0 * vy * vy) + 2.0 * m.p2 * vx * vy;
    if (m.kind != LensModelKind::NoProfile && m.distortion) {
        const double rho = std::hypot(m.half_diagonal * dx, m.half_diagonal * dy) / m.profile_radius;
        if (rho > 1e-9) {
            const auto& a = m.distortion->k;
            double f = 1.0;
            switch (m.distortion->model) {
                case DistortionModel::Poly3: f = 1.0 - a[0] + a[0] * rho * rho; break;
                case DistortionModel::Poly5: f = 1.0 + a[0] * rho * rho + a[1] * rho * rho * rho * rho; break;
                case DistortionModel::PtLens:
                    f = a[0] * rho * rho * rho + a[1] * rho * rho + a[2] * rho + 1.0 - a[0] - a[1] - a[2];
                    break;
            }
            dx *= f;
            dy *= f;
        }
    }
    return std::array<double, 2>{dx, dy};
}

std::optional<LensSample> lens_sample_at(const LensModel& m, double x, double y) {
    const auto d = lens_source_point(m, x, y);
    if (!d) return std::nullopt;
    const double R = m.half_diagonal;
    auto at = [&](const std::array<double, 2>& p, double s) {
        return std::array<double, 2>{m.cx + R * (1.0 + s) * p[0], m.cy + R * (1.0 + s) * p[1]};
    };
    LensSample out;
    out.base = at(*d, 0.0);
    out.red = at(*d, m.channel_scale[0]);
    out.green = at(*d, m.channel_scale[1]);
    out.blue = at(*d, m.channel_scale[2]);
    const double rn2 = (*d)[0] * (*d)[0] + (*d)[1] * (*d)[1];
    const double m0 = (1.0 - m.vignette_midpoint) * 0.9;
    const double t = std::clamp((std::sqrt(rn2) - m0) / (1.0 - m0 + 1e-9), 0.0, 1.0);
    const double s = t * t * (3.0 - 2.0 * t);
    const double falloff = std::max(1.0 + m.falloff[0] * rn2 + m.falloff[1] * rn2 * rn2 + m.falloff[2] * rn2 * rn2 * rn2, 0.05);
    double gain = std::pow(2.0, m.vignette_amount * 1.5 * s) / falloff;
    if (m.kind != LensModelKind::NoProfile) {
        const double ox = x - m.cx, oy = y - m.cy;
        if (m.kind == LensModelKind::ProfileWithCa) {
            const double rho = std::hypot(ox, oy) / m.profile_radius;
            const double fr = m.tca_red[0] * rho * rho + m.tca_red[1] * rho + m.tca_red[2];
            if (const auto dr = lens_source_point(m, m.cx + fr * ox, m.cy + fr * oy)) out.red = at(*dr, m.channel_scale[0]);
            const double fb = m.tca_blue[0] * rho * rho + m.tca_blue[1] * rho + m.tca_blue[2];
            if (const auto db = lens_source_point(m, m.cx + fb * ox, m.cy + fb * oy)) out.blue = at(*db, m.channel_scale[2]);
        }
        if (m.profile_vignetting) {
            const auto& c = *m.profile_vignetting;
            const double rv2 = (ox * ox + oy * oy) / (m.vignetting_radius * m.vignetting_radius);
            const double v = 1.0 + c[0] * rv2 + c[1] * rv2 * rv2 + c[2] * rv2 * rv2 * rv2;
            gain *= v > 0.25 ? 1.0 / v : 4.0;
        }
    }
    out.gain = static_cast<float>(gain);
    return out;
}

float lens_sample_bicubic(std::span<const float> region, const geom::Rect& rect, std::size_t channels,
                          std::size_t channel, double x, double y) {
    if (rect.is_empty()) return 0.0f;
    // The position is held to the region's first and last pixel centres.
    const double fx = x == x ? std::clamp(x - 0.5, double(rect.x0), double(rect.x1) - 1.0) : double(rect.x0);
    const double fy = y == y ? std::clamp(y - 0.5, double(rect.y0), double(rect.y1) - 1.0) : double(rect.y0);
    const double bx = std::floor(fx);
    const double by = std::floor(fy);
    const std::int64_t ix = static_cast<std::int64_t>(bx), iy = static_cast<std::int64_t>(by);
    const std::int64_t w = rect.width();
    double sum = 0.0;
    for (std::int64_t j = -1; j <= 2; ++j) {
        const double wy = catmull_rom(fy - double(iy + j));
        if (wy == 0.0) continue;
        const std::int64_t sy = std::clamp<std::int64_t>(iy + j, rect.y0, std::int64_t{rect.y1} - 1) - rect.y0;
        for (std::int64_t i = -1; i <= 2; ++i) {
            const double wx = catmull_rom(fx - double(ix + i));
            if (wx == 0.0) continue;
            const std::int64_t sx = std::clamp<std::int64_t>(ix + i, rect.x0, std::int64_t{rect.x1} - 1) - rect.x0;
            sum += wx * wy * double(region[static_cast<std::size_t>(sy * w + sx) * channels + channel]);
        }
    }
    return static_cast<float>(sum);
}

raster::Surface apply_lens_correction(const raster::Surface& source, const geom::Rect& bounds,
                                      const geom::Rect& target, LensEdge edge, std::array<float, 4> fill_srgb,
                                      const LensPixelMap& map) {
    using color::ColorMode;
    color::PixelFormat format = source.format;
    if (edge == LensEdge::Transparency) format.alpha = true;
    raster::Surface out(format);
    if (target.is_empty() || bounds.is_empty()) return out;
    const std::size_t oc = format.channel_count();
    const std::size_t sc = source.channel_count();
    std::vector<float> fill(oc, 0.0f);
    if (edge == LensEdge::Fill) {
        const auto v = color::srgb_to_pixel(format, fill_srgb);
        std::copy_n(v.begin(), std::min(v.size(), oc), fill.begin());
    }
    const ColorMode mode = format.mode;
    const std::size_t colour = format.color_channels();
    const bool chromatic = mode == ColorMode::Rgb || mode == ColorMode::Indexed;
    const bool clamp01 = format.sample != color::SampleType::F32;
    const bool src_alpha = source.format.alpha;

    std::vector<geom::Rect> tiles;
    for (std::int64_t y = target.y0; y < target.y1; y += kTile) {
        for (std::int64_t x = target.x0; x < target.x1; x += kTile) {
            tiles.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                             static_cast<std::int32_t>(std::min<std::int64_t>(x + kTile, target.x1)),
                             static_cast<std::int32_t>(std::min<std::int64_t>(y + kTile, target.y1))});
        }
    }
    std::vector<std::vector<float>> results(tiles.size());
    core::parallel_for(tiles.size(), [&](std::size_t ti) {
        const geom::Rect& t = tiles[ti];
        const std::size_t tw = static_cast<std::size_t>(t.width());
        std::vector<std::optional<LensSample>> samples(tw * static_cast<std::size_t>(t.height()));
        double lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
        for (std::int32_t y = t.y0; y < t.y1; ++y) {
            for (std::int32_t x = t.x0; x < t.x1; ++x) {
                auto s = map(double(x) + 0.5, double(y) + 0.5);
                if (s) {
                    for (const auto& p : {s->base, s->red, s->green, s->blue}) {
                        if (!(std::isfinite(p[0]) && std::isfinite(p[1]))) {
                            s.reset();
                            break;
                        }
                        lo_x = std::min(lo_x, p[0]);
                        hi_x = std::max(hi_x, p[0]);
                        lo_y = std::min(lo_y, p[1]);
                        hi_y = std::max(hi_y, p[1]);
                    }
                }
                samples[static_cast<std::size_t>(y - t.y0) * tw + static_cast<std::size_t>(x - t.x0)] = s;
            }
        }
        geom::Rect read;
        if (lo_x <= hi_x) {
            read = geom::Rect{sat32(std::floor(lo_x) - 3), sat32(std::floor(lo_y) - 3), sat32(std::ceil(hi_x) + 4),
                              sat32(std::ceil(hi_y) + 4)}
                       .intersect(bounds);
        }
        std::vector<float> region;
        if (!read.is_empty()) {
            region = source.read_f32(read);
            if (src_alpha && sc > 1) {
                for (std::size_t i = 0; i < region.size(); i += sc)
                    for (std::size_t j = 0; j + 1 < sc; ++j) region[i + j] *= region[i + sc - 1];
            }
        }
        std::vector<float>& px = results[ti];
        px.assign(samples.size() * oc, 0.0f);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            float* o = px.data() + i * oc;
            const auto& s = samples[i];
            if (!s || read.is_empty()) {
                std::copy(fill.begin(), fill.end(), o);
                continue;
            }
            float a = 1.0f;
            if (src_alpha) {
                a = std::clamp(lens_sample_bicubic(region, read, sc, sc - 1, s->base[0], s->base[1]), 0.0f, 1.0f);
            }
            for (std::size_t j = 0; j < colour; ++j) {
                const auto& p = chromatic && j < 3 ? (j == 0 ? s->red : j == 1 ? s->green : s->blue) : s->base;
                float v = lens_sample_bicubic(region, read, sc, j, p[0], p[1]);
                if (src_alpha) v = a > 1e-6f ? v / a : 0.0f;
                if (mode == ColorMode::Cmyk) {
                    v = 1.0f - (1.0f - v) * s->gain;
                } else if (mode != ColorMode::Lab || j == 0) {
                    v *= s->gain;
                }
                o[j] = clamp01 ? std::clamp(v, 0.0f, 1.0f) : v;
            }
            float coverage = 1.0f;
            if (edge != LensEdge::Extension) {
                auto ramp = [](double p, double lo, double hi) {
                    return static_cast<float>(std::clamp(std::min(p - lo, hi - p) + 0.5, 0.0, 1.0));
                };
                coverage = ramp(s->base[0], bounds.x0, bounds.x1) * ramp(s->base[1], bounds.y0, bounds.y1);
            }
            if (!format.alpha && edge == LensEdge::Fill && coverage < 1.0f) {
                for (std::size_t j = 0; j < colour; ++j) o[j] = o[j] * coverage + fill[j] * (1.0f - coverage);
            }
            if (format.alpha) {
                const float alpha_out = coverage * a;
                o[oc - 1] = alpha_out;
                if (edge == LensEdge::Fill && coverage < 1.0f) {
                    const float fa = fill[oc - 1];
                    const float total = alpha_out + (1.0f - coverage) * fa;
                    for (std::size_t j = 0; j < colour; ++j) {
                        o[j] = total > 1e-6f ? (o[j] * alpha_out + fill[j] * (1.0f - coverage) * fa) / total : 0.0f;
                    }
                    o[oc - 1] = total;
                }
            }
        }
    });
    for (std::size_t i = 0; i < tiles.size(); ++i) out.write_f32(tiles[i], results[i]);
    out.prune_default_tiles();
    return out;
}

}  // namespace lf::ops
