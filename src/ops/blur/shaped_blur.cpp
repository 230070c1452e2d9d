#include "ops/blur/shaped_blur.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "color/convert.h"
#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"
#include "ops/tile_walk.h"

namespace lf::ops {
namespace {

constexpr std::size_t kBandRows = 64;
constexpr float kMaxShapeRadius = 1000.0f;

float held(float x, float lo, float hi, float nan_value) { return x == x ? std::clamp(x, lo, hi) : nan_value; }

Aperture single_pixel() { return {{{0, 0, 0}}, 1.0}; }

void unpremultiply(float* px, std::size_t channels) {
    const float a = px[channels - 1];
    for (std::size_t j = 0; j + 1 < channels; ++j) px[j] = a > 1e-7f ? px[j] / a : 0.0f;
}

std::pair<std::int32_t, std::int32_t> row_reach(const std::vector<const Aperture*>& apertures) {
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    for (const Aperture* a : apertures) {
        for (const Span& s : a->spans) {
            lo = std::min(lo, s.dy);
            hi = std::max(hi, s.dy);
        }
    }
    return {lo, hi};
}

// Runs `per_pixel(table, table_y0, x, y, out_pixel)` over the target in bands
// of 64 rows; each band builds the prefix sums of the (premultiplied, maybe
// boosted) source rows its apertures reach.
template <class Prepare, class PerPixel>
std::vector<float> banded(const FloatImage& image, const geom::Rect& target, std::pair<std::int32_t, std::int32_t> reach,
                          Prepare prepare, PerPixel per_pixel) {
    const std::size_t c = image.channels;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    std::vector<float> out(tw * static_cast<std::size_t>(target.height()) * c, 0.0f);
    if (out.empty()) return out;
    const std::size_t sw = static_cast<std::size_t>(image.width());
    core::parallel_chunks(static_cast<std::size_t>(target.height()), kBandRows,
                          [&](std::size_t, std::size_t r0, std::size_t r1) {
        const std::int64_t y0 = std::max<std::int64_t>(image.rect.y0, std::int64_t{target.y0} + r0 + reach.first);
        const std::int64_t y1 = std::min<std::int64_t>(image.rect.y1, std::int64_t{target.y0} + r1 + reach.second);
        std::vector<float> rows;
        if (y1 > y0) {
            rows.assign(image.data.begin() + static_cast<std::ptrdiff_t>(image.index(image.rect.x0, std::int32_t(y0))),
                        image.data.begin() + static_cast<std::ptrdiff_t>(image.index(image.rect.x0, std::int32_t(y0)) +
                                                                          static_cast<std::size_t>(y1 - y0) * sw * c));
            prepare(rows);
        }
        const std::size_t h = y1 > y0 ? static_cast<std::size_t>(y1 - y0) : 0;
        const RowPrefixSums table = row_prefix_sums(rows, h == 0 ? 0 : sw, h, c);
        for (std::size_t r = r0; r < r1; ++r) {
            const std::int64_t y = std::int64_t{target.y0} + static_cast<std::int64_t>(r);
            for (std::size_t i = 0; i < tw; ++i) {
                const std::int64_t x = std::int64_t{target.x0} + static_cast<std::int64_t>(i);
                per_pixel(table, y0, x, y, out.data() + (r * tw + i) * c);
            }
        }
    });
    return out;
}

void premultiply_rows(std::vector<float>& rows, std::size_t c, bool alpha) {
    if (!alpha || c < 2) return;
    for (std::size_t i = 0; i < rows.size(); i += c) {
        for (std::size_t j = 0; j + 1 < c; ++j) rows[i + j] *= rows[i + c - 1];
    }
}

// The aperture mean at absolute (x, y) from a band table starting at row y0.
void mean_at(const RowPrefixSums& table, std::int64_t table_y0, const FloatImage& image, const Aperture& a,
             std::int64_t x, std::int64_t y, double* acc) {
    if (table.width == 0) {
        for (std::size_t j = 0; j < image.channels; ++j) acc[j] = 0.0;
        return;
    }
    table.span_mean(a, x - image.rect.x0, y - table_y0, {acc, image.channels});
}

bool star_inside(float u, float v) {
    static constexpr float kStar[10][2] = {
        {-4.371139e-8f, -1.0f},        {0.24686979f, -0.33978713f}, {0.95105654f, -0.309017f},
        {0.39944375f, 0.12978713f},    {0.58778524f, 0.809017f},    {-1.8358783e-8f, 0.42f},
        {-0.5877852f, 0.809017f},      {-0.39944375f, 0.12978704f}, {-0.95105654f, -0.30901697f},
        {-0.24686988f, -0.33978707f}};
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        const float xi = kStar[i][0], yi = kStar[i][1], xj = kStar[j][0], yj = kStar[j][1];
        if ((v < yi) != (v < yj) && u < (v - yi) * (xj - xi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

}  // namespace

template <class Inside>
Aperture build_aperture(float r, Inside inside) {
    const std::int32_t R = saturating_cast<std::int32_t>(std::ceil(r));
    Aperture a{{}, 0.0};
    for (std::int32_t dy = -R; dy <= R; ++dy) {
        std::optional<std::int32_t> start;
        for (std::int64_t dx = -R; dx <= std::int64_t{R} + 1; ++dx) {
            const bool in = dx <= R && inside(static_cast<float>(dx) / r, static_cast<float>(dy) / r);
            if (in && !start) start = static_cast<std::int32_t>(dx);
            if (!in && start) {
                const std::int32_t end = static_cast<std::int32_t>(dx - 1);
                a.spans.push_back({dy, *start, end});
                a.weight += double(end) - double(*start) + 1.0;
                start.reset();
            }
        }
    }
    if (a.spans.empty()) return single_pixel();
    return a;
}

Aperture shape_aperture(float radius, std::uint8_t shape) {
    const float r = held(radius, 0.0f, kMaxShapeRadius, 0.0f);
    if (r < 0.5f) return single_pixel();
    constexpr float kThird = std::numbers::pi_v<float> / 3.0f;
    switch (shape) {
        case 1: return build_aperture(r, [](float u, float v) { const float d = u * u + v * v; return d >= 0.36f && d <= 1.0f; });
        case 2: return build_aperture(r, [](float, float) { return true; });
        case 3: return build_aperture(r, [](float u, float v) { return std::fabs(u) + std::fabs(v) <= 1.0f; });
        case 4: return build_aperture(r, [](float u, float v) { return v <= 0.75f && std::fabs(u) <= (v + 1.0f) / 1.75f; });
        case 5:
            return build_aperture(r, [kThird](float u, float v) {
                float e = std::fmod(std::atan2(v, u), kThird);
                if (e < 0.0f) e += kThird;
                return std::sqrt(u * u + v * v) <= 0.8660254f / std::cos(e - kThird / 2.0f);
            });
        case 6: return build_aperture(r, star_inside);
        case 7:
            return build_aperture(r, [](float u, float v) {
                const float a = 1.2f * u;
                const float b = 0.15f - 1.2f * v;
                const float q = a * a + b * b - 1.0f;
                return q * q * q - a * a * b * b * b <= 0.0f;
            });
        case 8: return build_aperture(r, [](float u, float v) { return std::fabs(v) <= 0.3f || std::fabs(u) <= 0.3f; });
        default: return build_aperture(r, [](float u, float v) { return u * u + v * v <= 1.0f; });
    }
}

Aperture lens_aperture(float r, std::uint32_t blades, float curvature, float rotation) {
    if (!(r >= 0.5f)) return single_pixel();
    const float n = static_cast<float>(blades);
    const float sector = 2.0f * std::numbers::pi_v<float> / n;
    const float half = std::numbers::pi_v<float> / n;
    return build_aperture(r, [=](float u, float v) {
        float a = std::fmod(std::atan2(v, u) - (rotation - 1.5707964f), sector);
        if (a < 0.0f) a += sector;
        a -= half;
        const float p = std::cos(half) / std::cos(a);
        return std::sqrt(u * u + v * v) <= (1.0f - p) * curvature + p;
    });
}

std::vector<float> aperture_blur(const FloatImage& image, const geom::Rect& target, bool alpha,
                                 const Aperture& aperture) {
    const std::size_t c = image.channels;
    if (c > 8) panic("prefix sums take at most 8 channels");
    return banded(
        image, target, row_reach({&aperture}), [&](std::vector<float>& rows) { premultiply_rows(rows, c, alpha); },
        [&](const RowPrefixSums& t, std::int64_t ty0, std::int64_t x, std::int64_t y, float* px) {
            double acc[8];
            mean_at(t, ty0, image, aperture, x, y, acc);
            for (std::size_t j = 0; j < c; ++j) px[j] = static_cast<float>(acc[j]);
            if (alpha && c > 1) unpremultiply(px, c);
        });
}

std::vector<float> shape_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius,
                              std::uint8_t shape) {
    return aperture_blur(image, target, alpha, shape_aperture(radius, shape));
}

float pixel_luma(color::ColorMode mode, bool alpha, std::span<const float> pixel) {
    using color::ColorMode;
    switch (mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone:
        case ColorMode::Lab:
            return pixel.empty() ? 0.0f : pixel[0];
        case ColorMode::Rgb:
            if (pixel.size() < 3) return 0.0f;
            return 0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2];
        default: {
            const color::PixelFormat f{mode, color::SampleType::F32, alpha};
            if (pixel.size() < f.channel_count()) return 0.0f;
            const auto s = color::pixel_to_srgb(f, pixel);
            return 0.299f * s[0] + 0.587f * s[1] + 0.114f * s[2];
        }
    }
}

std::vector<float> lens_blur(const FloatImage& image, const geom::Rect& target, color::ColorMode mode, bool alpha,
                             const LensBlurParams& p) {
    const std::size_t c = image.channels;
    if (c > 8) panic("prefix sums take at most 8 channels");
    const std::uint32_t blades = std::clamp<std::uint32_t>(p.blades, 3, 8);
    const float radius = held(p.radius, 0.0f, 100.0f, 0.0f);
    const float curvature = held(p.curvature, 0.0f, 100.0f, 0.0f) / 100.0f;
    const float rotation = (p.rotation == p.rotation ? p.rotation : 0.0f) * 0.017453292f;
    std::vector<Aperture> levels;
    std::vector<const Aperture*> all;
    for (int i = 0; i <= 8; ++i) levels.push_back(lens_aperture(float(i) * radius * 0.125f, blades, curvature, rotation));
    for (const Aperture& a : levels) all.push_back(&a);

    const float boost = held(p.brightness, 0.0f, 100.0f, 0.0f) / 100.0f * 4.0f;
    const float level = held(p.threshold, 0.0f, 255.0f, 255.0f) / 255.0f;
    const float focal = held(p.focal_distance, 0.0f, 255.0f, 0.0f) / 255.0f;
    const float jitter = held(p.noise, 0.0f, 100.0f, 0.0f) / 100.0f * 0.25f;
    const std::size_t colour = alpha ? c - 1 : c;

    auto prepare = [&](std::vector<float>& rows) {
        premultiply_rows(rows, c, alpha);
        if (!(boost > 0.0f)) return;
        float straight[8];
        for (std::size_t i = 0; i < rows.size(); i += c) {
            float* px = rows.data() + i;
            const float a = alpha && c > 0 ? px[c - 1] : 1.0f;
            if (alpha && !(a > 0.0f)) continue;
            for (std::size_t j = 0; j < c; ++j) straight[j] = (alpha && j + 1 < c) ? px[j] / a : px[j];
            const float luma = pixel_luma(mode, alpha, {straight, c});
            const float k = std::clamp((luma - level) / 0.02f, 0.0f, 1.0f);
            const float m = (3.0f - 2.0f * k) * k * k * boost + 1.0f;
            for (std::size_t j = 0; j < colour; ++j) px[j] = mode == color::ColorMode::Cmyk ? a - (a - px[j]) / m : px[j] * m;
        }
    };
    auto depth_at = [&](std::int64_t x, std::int64_t y) -> float {
        float d;
        if (p.depth_source == 1 && alpha && c > 0) {
            d = image.rect.contains(std::int32_t(x), std::int32_t(y)) ? image.data[image.index(std::int32_t(x), std::int32_t(y)) + c - 1] : 0.0f;
        } else if (p.depth_source == 2 && p.depth_map && p.depth_map->channels > 0) {
            const FloatImage& m = *p.depth_map;
            d = m.rect.contains(std::int32_t(x), std::int32_t(y)) ? m.data[m.index(std::int32_t(x), std::int32_t(y))] : 0.0f;
        } else {
            return 8.0f;
        }
        if (p.invert) d = 1.0f - d;
        return std::min(std::fabs(d - focal) * 8.0f, 8.0f);
    };
    static constexpr std::uint32_t kSalt[8] = {0xacdbf038u, 0x77f6a357u, 0x43115676u, 0x0e2c0995u,
                                               0xd946bcb4u, 0xa4616fd3u, 0x6f7c22f2u, 0x3a96d611u};
    return banded(image, target, row_reach(all), prepare,
                  [&](const RowPrefixSums& t, std::int64_t ty0, std::int64_t x, std::int64_t y, float* px) {
        double a[8];
        double b[8];
        const float lv = depth_at(x, y);
        const std::size_t q = static_cast<std::size_t>(std::clamp(std::floor(lv == lv ? lv : 8.0f), 0.0f, 8.0f));
        mean_at(t, ty0, image, levels[q], x, y, a);
        const float frac = lv - float(q);
        if (q <= 7 && frac > 1e-4f) {
            mean_at(t, ty0, image, levels[q + 1], x, y, b);
            for (std::size_t j = 0; j < c; ++j) a[j] = a[j] + (b[j] - a[j]) * double(frac);
        }
        for (std::size_t j = 0; j < c; ++j) px[j] = static_cast<float>(a[j]);
        if (alpha && c > 1) unpremultiply(px, c);
        if (!(jitter > 0.0f) || colour == 0 || (alpha && !(px[c - 1] > 0.0f))) return;
        const std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^
                                (static_cast<std::uint32_t>(y) * 0xd8163841u) ^ (p.seed * 0x9e3779b9u);
        for (std::size_t k = 0; k < colour; ++k) {
            if (!p.gaussian) {
                const std::uint32_t salt = p.monochromatic ? kSalt[0] : kSalt[k];
                px[k] += (noise_hash(h ^ salt) - 0.5f) * 2.0f * jitter;
            } else {
                const std::uint32_t base = p.monochromatic ? 0u : static_cast<std::uint32_t>(k) * 0x9635663eu;
                const float u1 = std::max(noise_hash(h ^ (base - 0x319b648du)), 1e-7f);
                const float u2 = noise_hash(h ^ (base + 0x997f4e92u));
                px[k] += std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * std::numbers::pi_v<float> * u2) * jitter * 0.5f;
            }
        }
    });
}

std::vector<float> smart_blur(const FloatImage& image, const geom::Rect& target, color::ColorMode mode, bool alpha,
                              float radius, float threshold, std::uint8_t quality, std::uint8_t edge_mode) {
    const std::size_t c = image.channels;
    std::vector<float> out = crop_float_image(image, target);
    if (c == 0 || out.empty()) return out;
    if (c > 8) panic("smart blur takes at most 8 channels");
    const std::size_t colour = alpha ? c - 1 : c;
    const float t = held(threshold, 0.1f, 100.0f, 0.1f) / 255.0f;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    auto at = [&](std::int64_t x, std::int64_t y, std::size_t j) -> float {
        if (x < image.rect.x0 || x >= image.rect.x1 || y < image.rect.y0 || y >= image.rect.y1) return 0.0f;
        return image.data[image.index(std::int32_t(x), std::int32_t(y)) + j];
    };
    if (edge_mode == 1 || edge_mode == 2) {
        std::array<float, 8> white{};
        std::array<float, 8> black{};
        color::srgb_to_channels(alpha, mode, {1, 1, 1, 1}, white);
        color::srgb_to_channels(alpha, mode, {0, 0, 0, 1}, black);
        const std::vector<float> src = out;
        core::parallel_chunks(static_cast<std::size_t>(target.height()), kBandRows, [&](std::size_t, std::size_t r0, std::size_t r1) {
            for (std::size_t r = r0; r < r1; ++r) {
                for (std::size_t i = 0; i < tw; ++i) {
                    const std::int64_t x = target.x0 + std::int64_t(i);
                    const std::int64_t y = target.y0 + std::int64_t(r);
                    const float* centre = src.data() + (r * tw + i) * c;
                    bool edge = false;
                    const std::int64_t nx[4] = {x + 1, x, x - 1, x};
                    const std::int64_t ny[4] = {y, y + 1, y, y - 1};
                    for (int n = 0; n < 4 && !edge; ++n) {
                        for (std::size_t j = 0; j < colour && !edge; ++j) edge = std::fabs(at(nx[n], ny[n], j) - centre[j]) > t;
                    }
                    float* px = out.data() + (r * tw + i) * c;
                    if (edge) {
                        for (std::size_t j = 0; j < colour; ++j) px[j] = white[j];
                    } else if (edge_mode == 1) {
                        for (std::size_t j = 0; j < colour; ++j) px[j] = black[j];
                    }
                }
            }
        });
        return out;
    }
    const float r = held(radius, 0.1f, 100.0f, 0.1f);
    const std::int32_t R = static_cast<std::int32_t>(std::ceil(r));
    const std::int32_t n = quality == 0 ? 4 : quality == 1 ? 7 : 12;
    const std::int32_t step = std::max(1, (R + n - 1) / n);
    std::vector<std::pair<std::int32_t, std::int32_t>> offsets;
    for (std::int32_t dy = -R; dy <= R; dy += step) {
        for (std::int32_t dx = -R; dx <= R; dx += step) {
            if (static_cast<float>(dx * dx + dy * dy) <= r * r + 0.5f) offsets.emplace_back(dx, dy);
        }
    }
    const std::vector<float> src = out;
    core::parallel_chunks(static_cast<std::size_t>(target.height()), kBandRows, [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t row = r0; row < r1; ++row) {
            for (std::size_t i = 0; i < tw; ++i) {
                const std::int64_t x = target.x0 + std::int64_t(i);
                const std::int64_t y = target.y0 + std::int64_t(row);
                const float* centre = src.data() + (row * tw + i) * c;
                float sum[8] = {};
                float sample[8];
                std::size_t count = 0;
                for (auto [dx, dy] : offsets) {
                    for (std::size_t j = 0; j < c; ++j) sample[j] = at(x + dx, y + dy, j);
                    bool reject = false;
                    for (std::size_t j = 0; j < colour && !reject; ++j) reject = std::fabs(sample[j] - centre[j]) > t;
                    if (reject) continue;
                    if (alpha && c > 1) {
                        for (std::size_t j = 0; j + 1 < c; ++j) sum[j] += sample[j] * sample[c - 1];
                        sum[c - 1] += sample[c - 1];
                    } else {
                        for (std::size_t j = 0; j < c; ++j) sum[j] += sample[j];
                    }
                    ++count;
                }
                if (count == 0) continue;
                float* px = out.data() + (row * tw + i) * c;
                for (std::size_t j = 0; j < c; ++j) px[j] = sum[j] / static_cast<float>(count);
                if (alpha && c > 1) unpremultiply(px, c);
            }
        }
    });
    return out;
}

}  // namespace lf::ops
