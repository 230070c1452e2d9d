#include "ops/blur/directional_blur.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::ops {
namespace {

constexpr std::size_t kRowsPerItem = 16;
constexpr std::size_t kMaxChannels = 8;
// Motion Blur's distance range: more samples than this per pixel would only
// come from a parameter no command accepts.
constexpr float kMaxMotionDistance = 2000.0f;

float held(float x, float lo, float hi, float nan_value) { return x == x ? std::clamp(x, lo, hi) : nan_value; }

// Averages the bilinear samples at the positions `at(l)` for l = 0..n-1.
template <class At>
void average_samples(const FloatImage& image, bool alpha, std::size_t n, At at, float* px) {
    const std::size_t c = image.channels;
    float acc[kMaxChannels] = {};
    float s[kMaxChannels];
    for (std::size_t l = 0; l < n; ++l) {
        const auto [x, y] = at(l);
        image.sample_bilinear(x, y, EdgeMode::Zero, image.rect, alpha, {s, c});
        if (alpha && c > 1) {
            for (std::size_t j = 0; j + 1 < c; ++j) acc[j] += s[j] * s[c - 1];
            acc[c - 1] += s[c - 1];
        } else {
            for (std::size_t j = 0; j < c; ++j) acc[j] += s[j];
        }
    }
    for (std::size_t j = 0; j < c; ++j) px[j] = acc[j] / static_cast<float>(n);
    if (alpha && c > 1) {
        const float a = px[c - 1];
        for (std::size_t j = 0; j + 1 < c; ++j) px[j] = a > 1e-7f ? px[j] / a : 0.0f;
    }
}

template <class PerPixel>
std::vector<float> per_pixel(const FloatImage& image, const geom::Rect& target, PerPixel f) {
    const std::size_t c = image.channels;
    if (c > kMaxChannels) panic("blur takes at most 8 channels");
    const std::size_t tw = static_cast<std::size_t>(target.width());
    std::vector<float> out(tw * static_cast<std::size_t>(target.height()) * c, 0.0f);
    if (out.empty()) return out;
    core::parallel_chunks(static_cast<std::size_t>(target.height()), kRowsPerItem,
                          [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r) {
            for (std::size_t i = 0; i < tw; ++i) {
                f(std::int64_t{target.x0} + static_cast<std::int64_t>(i), std::int64_t{target.y0} + static_cast<std::int64_t>(r),
                  out.data() + (r * tw + i) * c);
            }
        }
    });
    return out;
}

}  // namespace

std::vector<float> motion_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float angle,
                               float distance) {
    const float d = held(std::fabs(distance), 0.0f, kMaxMotionDistance, 0.0f);
    if (d < 0.5f) return crop_float_image(image, target);
    const float theta = (angle == angle ? angle : 0.0f) * std::numbers::pi_v<float> / 180.0f;
    const std::int32_t a = saturating_cast<std::int32_t>(std::ceil(d));
    const float dx = std::cos(theta) * d;
    const float dy = std::sin(theta) * d;
    return per_pixel(image, target, [&](std::int64_t x, std::int64_t y, float* px) {
        const float cx = static_cast<float>(x) + 0.5f;
        const float cy = static_cast<float>(y) + 0.5f;
        average_samples(image, alpha, static_cast<std::size_t>(a) + 1, [&](std::size_t l) {
            const float t = static_cast<float>(l) / static_cast<float>(a) - 0.5f;
            return std::pair{cx + dx * t, cy - dy * t};
        }, px);
    });
}

std::vector<float> radial_blur(const FloatImage& image, const geom::Rect& target, const FilterEnv& env, float amount,
                               std::uint8_t method, float center_x, float center_y) {
    const float a = held(amount, 0.0f, 100.0f, 0.0f);
    const float spin = a * std::numbers::pi_v<float> / 180.0f;
    const float zoom = a / 200.0f;
    const geom::Rect& ref = env.area;
    const float ex = ref.is_empty() ? 0.0f : static_cast<float>(std::int64_t{ref.x1} - ref.x0);
    const float ey = ref.is_empty() ? 0.0f : static_cast<float>(std::int64_t{ref.y1} - ref.y0);
    const float cx = static_cast<float>(ref.x0) + held(center_x, -1e6f, 1e6f, 0.5f) * ex;
    const float cy = static_cast<float>(ref.y0) + held(center_y, -1e6f, 1e6f, 0.5f) * ey;
    return per_pixel(image, target, [&](std::int64_t x, std::int64_t y, float* px) {
        const float dx = static_cast<float>(x) + 0.5f - cx;
        const float dy = static_cast<float>(y) + 0.5f - cy;
        const float rho = std::sqrt(dx * dx + dy * dy);
        if (method == 1) {
            const std::int32_t steps = std::clamp(saturating_cast<std::int32_t>(std::ceil(rho * zoom)), 1, 64);
            average_samples(image, env.alpha, static_cast<std::size_t>(steps) + 1, [&](std::size_t l) {
                const float f = 1.0f - static_cast<float>(l) * zoom / static_cast<float>(steps);
                return std::pair{cx + f * dx, cy + f * dy};
            }, px);
        } else {
            const std::int32_t steps = std::clamp(saturating_cast<std::int32_t>(std::ceil(rho * spin)), 1, 64);
            average_samples(image, env.alpha, static_cast<std::size_t>(steps) + 1, [&](std::size_t l) {
                const float phi = (static_cast<float>(l) / static_cast<float>(steps) - 0.5f) * spin;
                const float co = std::cos(phi);
                const float si = std::sin(phi);
                return std::pair{cx + dx * co - dy * si, cy + dy * co + dx * si};
            }, px);
        }
    });
}

std::vector<float> surface_blur(const FloatImage& image, const geom::Rect& target, bool alpha, float radius,
                                float threshold) {
    const std::size_t c = image.channels;
    std::vector<float> out = crop_float_image(image, target);
    if (c == 0 || out.empty()) return out;
    // Radius held to the filter's range of 1..100 (0 keeps every pixel).
    const std::int32_t r = saturating_round<std::int32_t>(held(radius, 0.0f, 100.0f, 0.0f));
    const float e = held(threshold, 1.0f, 255.0f, 1.0f) / 255.0f * 2.5f;
    const std::int32_t bins = std::min(saturating_cast<std::int32_t>(std::ceil(e * 255.0f)), 255);
    const std::size_t colour = alpha ? c - 1 : c;
    const std::size_t tw = static_cast<std::size_t>(target.width());
    const std::size_t th = static_cast<std::size_t>(target.height());
    const std::int64_t win = 2 * std::int64_t{r} + 1;

    auto inside = [&](std::int64_t x, std::int64_t y) {
        return x >= image.rect.x0 && x < image.rect.x1 && y >= image.rect.y0 && y < image.rect.y1;
    };
    auto sample = [&](std::int64_t x, std::int64_t y, std::size_t j) {
        return image.data[image.index(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) + j];
    };
    auto contributes = [&](std::int64_t x, std::int64_t y) {
        if (!alpha) return true;
        return inside(x, y) && sample(x, y, c - 1) > 0.0f;
    };

    // Histogram path for exactly 8-bit content.
    const std::int64_t gx0 = std::int64_t{target.x0} - r, gy0 = std::int64_t{target.y0} - r;
    const std::int64_t gw = static_cast<std::int64_t>(tw) + 2 * r, gh = static_cast<std::int64_t>(th) + 2 * r;
    std::vector<std::uint16_t> levels;
    if (win * 4 + 2 * bins + 1 < win * win && gw * gh * static_cast<std::int64_t>(colour) < (std::int64_t{1} << 31)) {
        levels.resize(static_cast<std::size_t>(gw * gh) * colour);
        bool exact = true;
        for (std::int64_t y = 0; y < gh && exact; ++y) {
            for (std::int64_t x = 0; x < gw && exact; ++x) {
                const std::int64_t sx = gx0 + x, sy = gy0 + y;
                for (std::size_t j = 0; j < colour; ++j) {
                    std::uint16_t level = 0;
                    if (inside(sx, sy)) {
                        const float v = sample(sx, sy, j);
                        const float q = std::round(v * 255.0f);
                        if (!(q >= 0.0f && q <= 255.0f) || std::bit_cast<std::uint32_t>(q / 255.0f) != std::bit_cast<std::uint32_t>(v)) {
                            exact = false;
                            break;
                        }
                        level = static_cast<std::uint16_t>(q);
                    }
                    if (alpha && !contributes(sx, sy)) level = 256;
                    levels[static_cast<std::size_t>(y * gw + x) * colour + j] = level;
                }
            }
        }
        if (!exact) levels.clear();
    }

    const std::vector<float> centre_values = out;
    core::parallel_for(th, [&](std::size_t row) {
        const std::int64_t y = std::int64_t{target.y0} + static_cast<std::int64_t>(row);
        for (std::size_t j = 0; j < colour; ++j) {
            if (!levels.empty()) {
                std::uint32_t hist[257] = {};
                auto level_at = [&](std::int64_t gx, std::int64_t gy) {
                    return levels[static_cast<std::size_t>(gy * gw + gx) * colour + j];
                };
                const std::int64_t gyc = static_cast<std::int64_t>(row);  // window rows gyc .. gyc + 2r
                for (std::int64_t wy = 0; wy < win; ++wy)
                    for (std::int64_t wx = 0; wx < win; ++wx) ++hist[level_at(wx, gyc + wy)];
                for (std::size_t i = 0; i < tw; ++i) {
                    const std::size_t o = (row * tw + i) * c + j;
                    const float cv = centre_values[o];
                    const bool centre_in = contributes(std::int64_t{target.x0} + static_cast<std::int64_t>(i), y);
                    if (!alpha || centre_in) {
                        const std::int32_t cl = std::max(saturating_round<std::int32_t>(cv * 255.0f), 0);
                        double sw = 0.0, sv = 0.0;
                        const std::int32_t lo = std::max(cl - bins, 0);
                        const std::int32_t hi = std::min(cl + bins + 1, 256);
                        for (std::int32_t xl = lo; xl < hi; ++xl) {
                            const std::uint32_t n = hist[xl];
                            if (n == 0) continue;
                            const double w = std::max(0.0, 1.0 - std::fabs(double(xl) / 255.0 - double(cv)) / double(e));
                            sv += double(xl) / 255.0 * w * n;
                            sw += w * n;
                        }
                        out[o] = sw > 0.0 ? static_cast<float>(sv / sw) : cv;
                    }
                    if (i + 1 < tw) {
                        for (std::int64_t wy = 0; wy < win; ++wy) {
                            --hist[level_at(static_cast<std::int64_t>(i), gyc + wy)];
                            ++hist[level_at(static_cast<std::int64_t>(i) + win, gyc + wy)];
                        }
                    }
                }
                continue;
            }
            for (std::size_t i = 0; i < tw; ++i) {
                const std::int64_t x = std::int64_t{target.x0} + static_cast<std::int64_t>(i);
                const std::size_t o = (row * tw + i) * c + j;
                const float cv = centre_values[o];
                if (alpha && !contributes(x, y)) continue;
                float sw = 0.0f, sv = 0.0f;
                for (std::int64_t dy = -r; dy <= r; ++dy) {
                    for (std::int64_t dx = -r; dx <= r; ++dx) {
                        if (!contributes(x + dx, y + dy)) continue;
                        const float v = inside(x + dx, y + dy) ? sample(x + dx, y + dy, j) : 0.0f;
                        const float w = std::max(0.0f, 1.0f - std::fabs(v - cv) / e);
                        sv += w * v;
                        sw += w;
                    }
                }
                out[o] = sw > 0.0f ? sv / sw : cv;
            }
        }
    });
    return out;
}

}  // namespace lf::ops
