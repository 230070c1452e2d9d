#include "ops/noise/reduce_noise.h"

#include <algorithm>
#include <cmath>

#include "color/convert.h"
#include "core/panic.h"
#include "core/parallel.h"
#include "ops/blur/plane_blur.h"

namespace lf::ops {
namespace {

float held(float x, float lo, float hi) { return x == x ? std::clamp(x, lo, hi) : 0.0f; }

enum class Layout { Grey, Rgb, Lab, Converted };

Layout layout_of(color::ColorMode mode) {
    using color::ColorMode;
    switch (mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone: return Layout::Grey;
        case ColorMode::Rgb: return Layout::Rgb;
        case ColorMode::Lab: return Layout::Lab;
        default: return Layout::Converted;
    }
}

}  // namespace

std::vector<float> guided_filter(std::span<const float> guide, std::span<const float> input, std::size_t width,
                                 std::size_t height, std::uint32_t radius, float eps) {
    const std::size_t n = width * height;
    check_eq(guide.size(), n, "guided filter guide length mismatch");
    check_eq(input.size(), n, "guided filter input length mismatch");
    std::vector<float> four(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        const float g = guide[i], p = input[i];
        four[i * 4] = g;
        four[i * 4 + 1] = p;
        four[i * 4 + 2] = g * g;
        four[i * 4 + 3] = g * p;
    }
    box_blur_f32(four, width, height, 4, radius);
    std::vector<float> ab(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const float mi = four[i * 4], mp = four[i * 4 + 1], mii = four[i * 4 + 2], mip = four[i * 4 + 3];
        const float a = (mip - mi * mp) / (std::max(mii - mi * mi, 0.0f) + eps);
        ab[i * 2] = a;
        ab[i * 2 + 1] = mp - a * mi;
    }
    box_blur_f32(ab, width, height, 2, radius);
    std::vector<float> q(n);
    for (std::size_t i = 0; i < n; ++i) q[i] = ab[i * 2] * guide[i] + ab[i * 2 + 1];
    return q;
}

std::vector<float> reduce_noise(const FloatImage& image, const geom::Rect& target, color::ColorMode mode, bool alpha,
                                const ReduceNoiseParams& p) {
    std::vector<float> out = crop_float_image(image, target);
    const float strength = held(p.strength, 0.0f, 10.0f);
    const float s = strength / 10.0f;
    const float c = held(p.reduce_color_noise, 0.0f, 100.0f) / 100.0f;
    const float k = held(p.sharpen_details, 0.0f, 100.0f) / 100.0f;
    const std::size_t ch = image.channels;
    const std::size_t w = static_cast<std::size_t>(image.width());
    const std::size_t h = static_cast<std::size_t>(image.height());
    if ((s <= 0.0f && c <= 0.0f && k <= 0.0f && !p.remove_jpeg_artifact) || w * h == 0 || ch == 0 || out.empty()) return out;
    const Layout layout = layout_of(mode);
    const color::PixelFormat format{mode, color::SampleType::F32, alpha};
    if (layout != Layout::Grey && ch < 3) panic("reduce noise needs three colour channels");
    if (layout == Layout::Converted && ch < format.channel_count()) panic("reduce noise channel count mismatch");

    const std::size_t n = w * h;
    std::vector<float> y(n), c1, c2;
    if (layout != Layout::Grey) {
        c1.resize(n);
        c2.resize(n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float* px = image.data.data() + i * ch;
        switch (layout) {
            case Layout::Grey: y[i] = px[0]; break;
            case Layout::Lab:
                y[i] = px[0];
                c1[i] = px[1];
                c2[i] = px[2];
                break;
            default: {
                float r = px[0], g = px[1], b = px[2];
                if (layout == Layout::Converted) {
                    const auto srgb = color::pixel_to_srgb(format, {px, ch});
                    r = srgb[0];
                    g = srgb[1];
                    b = srgb[2];
                }
                y[i] = 0.299f * r + 0.587f * g + 0.114f * b;
                c1[i] = b - y[i];
                c2[i] = r - y[i];
            }
        }
    }
    if (p.remove_jpeg_artifact && w > 2 && h > 2) {
        const std::vector<float> copy = y;
        for (std::size_t yy = 1; yy + 1 < h; ++yy) {
            const std::int64_t ay = std::int64_t{image.rect.y0} + static_cast<std::int64_t>(yy);
            const bool row_edge = ((ay % 8) + 8) % 8 == 0 || ((ay % 8) + 8) % 8 == 7;
            for (std::size_t xx = 1; xx + 1 < w; ++xx) {
                const std::int64_t ax = std::int64_t{image.rect.x0} + static_cast<std::int64_t>(xx);
                const bool col_edge = ((ax % 8) + 8) % 8 == 0 || ((ax % 8) + 8) % 8 == 7;
                if (!row_edge && !col_edge) continue;
                float sum = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += copy[(yy + dy) * w + (xx + dx)];
                y[yy * w + xx] = 0.5f * copy[yy * w + xx] + 0.5f * (sum / 9.0f);
            }
        }
    }
    if (s > 0.0f) {
        const std::uint32_t r = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::lround(strength * 0.4f + 1.0f)), 5);
        const float e = (0.05f * s + 0.004f) * (0.05f * s + 0.004f) * (1.05f - held(p.preserve_details, 0.0f, 100.0f) / 100.0f);
        const auto q = guided_filter(y, y, w, h, r, e);
        const float f = std::sqrt(s);
        for (std::size_t i = 0; i < n; ++i) y[i] = y[i] + (q[i] - y[i]) * f;
    }
    if (c > 0.0f && layout != Layout::Grey) {
        const std::uint32_t r2 = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::lround(8.0f * c + 1.0f)), 9);
        const float e2 = (0.05f * c + 0.01f) * (0.05f * c + 0.01f);
        for (std::vector<float>* plane : {&c1, &c2}) {
            const auto q = guided_filter(y, *plane, w, h, r2, e2);
            for (std::size_t i = 0; i < n; ++i) (*plane)[i] = (*plane)[i] + (q[i] - (*plane)[i]) * c;
        }
    }
    if (k > 0.0f) {
        std::vector<float> blurred = y;
        gaussian_blur_in_place(blurred, w, h, 1, 1.0f);
        for (std::size_t i = 0; i < n; ++i) y[i] = y[i] + (y[i] - blurred[i]) * k * 1.2f;
    }
    const std::size_t tw = static_cast<std::size_t>(target.width());
    const geom::Rect inside = target.intersect(image.rect);
    for (std::int32_t ty = inside.y0; ty < inside.y1; ++ty) {
        for (std::int32_t tx = inside.x0; tx < inside.x1; ++tx) {
            const std::size_t i = static_cast<std::size_t>(ty - image.rect.y0) * w + static_cast<std::size_t>(tx - image.rect.x0);
            float* px = out.data() + (static_cast<std::size_t>(ty - target.y0) * tw + static_cast<std::size_t>(tx - target.x0)) * ch;
            switch (layout) {
                case Layout::Grey: px[0] = y[i]; break;
                case Layout::Lab:
                    px[0] = y[i];
                    px[1] = c1[i];
                    px[2] = c2[i];
                    break;
                default: {
                    const float r = c2[i] + y[i];
                    const float b = c1[i] + y[i];
                    const float g = (y[i] - 0.299f * r - 0.114f * b) / 0.587f;
                    if (layout == Layout::Rgb) {
                        px[0] = r;
                        px[1] = g;
                        px[2] = b;
                    } else {
                        std::array<float, 8> values{};
                        const std::size_t m = color::srgb_to_channels(alpha, mode, {r, g, b, alpha ? px[ch - 1] : 1.0f}, values);
                        for (std::size_t j = 0; j < std::min(m, ch); ++j) px[j] = values[j];
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace lf::ops
