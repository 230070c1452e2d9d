#include "paint/tip_mask.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/panic.h"
#include "core/saturate.h"
#include "paint/stamp_generator.h"

namespace lf::paint {

namespace {

float clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN gives 0
float smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }

std::uint32_t wrap(std::int64_t v, std::uint32_t n) {
    const std::int64_t m = n;
    return static_cast<std::uint32_t>(((v % m) + m) % m);
}

float texel(const TextureImage& t, std::int64_t x, std::int64_t y) {
    return t.samples[static_cast<std::size_t>(wrap(y, t.height)) * t.width + wrap(x, t.width)];
}

// Bilinear read of a level at continuous texel coordinates; texels outside
// the level count as 0.
float sample_level(const MipLevel& level, float fx, float fy) {
    const float x0f = std::floor(fx);
    const float y0f = std::floor(fy);
    const float tx = fx - x0f;
    const float ty = fy - y0f;
    const auto x0 = lf::saturating_cast<std::int64_t>(x0f);
    const auto y0 = lf::saturating_cast<std::int64_t>(y0f);
    const auto w = static_cast<std::int64_t>(level.width);
    const auto h = static_cast<std::int64_t>(level.height);
    const auto at = [&](std::int64_t x, std::int64_t y) -> float {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return level.samples[static_cast<std::size_t>(y * w + x)];
    };
    const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

TextureImage texture_from_tile(const GrayTile& tile) {
    TextureImage t{tile.width, tile.height, std::vector<float>(tile.samples.size())};
    for (std::size_t i = 0; i < tile.samples.size(); ++i) t.samples[i] = static_cast<float>(tile.samples[i]) / 65535.0f;
    return t;
}

std::shared_ptr<const TextureImage> build_texture(const Texture& tx) {
    if (!tx.enabled) return nullptr;
    TextureImage image;
    if (const auto* p = std::get_if<ProceduralPattern>(&tx.pattern)) {
        image = procedural_texture(p->style, p->size, p->seed);
    } else {
        const auto& tile = std::get<TilePattern>(tx.pattern).tile;
        if (!tile.is_valid()) return nullptr;
        image = texture_from_tile(tile);
    }
    const float b = std::clamp(tx.brightness, -1.0f, 1.0f);
    const float k = std::clamp(tx.contrast, -1.0f, 1.0f) + 1.0f;
    for (float& s : image.samples) {
        s = std::clamp((s - 0.5f) * k + 0.5f + b, 0.0f, 1.0f);
        if (tx.invert) s = 1.0f - s;
    }
    return std::make_shared<const TextureImage>(std::move(image));
}

}  // namespace

TipPyramid build_tip_pyramid(const GrayTile& tile) {
    if (!tile.is_valid()) lf::panic("GrayTile size mismatch");
    TipPyramid levels;
    MipLevel base{tile.width, tile.height, std::vector<float>(tile.samples.size())};
    for (std::size_t i = 0; i < tile.samples.size(); ++i) base.samples[i] = static_cast<float>(tile.samples[i]) / 65535.0f;
    levels.push_back(std::move(base));
    while (levels.back().width >= 2 || levels.back().height >= 2) {
        const MipLevel& prev = levels.back();
        const std::uint32_t w = (prev.width + 1) / 2;
        const std::uint32_t h = (prev.height + 1) / 2;
        MipLevel next{w, h, std::vector<float>(static_cast<std::size_t>(w) * h)};
        for (std::uint32_t j = 0; j < h; ++j) {
            for (std::uint32_t i = 0; i < w; ++i) {
                float sum = 0;
                int count = 0;
                for (std::uint32_t dy = 0; dy < 2; ++dy) {
                    for (std::uint32_t dx = 0; dx < 2; ++dx) {
                        const std::uint32_t x = 2 * i + dx, y = 2 * j + dy;
                        if (x < prev.width && y < prev.height) {
                            sum += prev.samples[static_cast<std::size_t>(y) * prev.width + x];
                            ++count;
                        }
                    }
                }
                next.samples[static_cast<std::size_t>(j) * w + i] = sum / static_cast<float>(count);
            }
        }
        levels.push_back(std::move(next));
    }
    return levels;
}

float sample_texture(float scale, const TextureImage& texture, std::int32_t x, std::int32_t y) {
    if (texture.width == 0 || texture.height == 0) return 1.0f;
    const float s = std::max(scale, 0.01f);
    if (std::isnan(scale) || s == 1.0f) return texel(texture, x, y);
    const double u = (x + 0.5) / s - 0.5;
    const double v = (y + 0.5) / s - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const auto tx = static_cast<float>(u - fu);
    const auto ty = static_cast<float>(v - fv);
    const auto x0 = static_cast<std::int64_t>(fu);
    const auto y0 = static_cast<std::int64_t>(fv);
    const float top = texel(texture, x0, y0) * (1 - tx) + texel(texture, x0 + 1, y0) * tx;
    const float bottom = texel(texture, x0, y0 + 1) * (1 - tx) + texel(texture, x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

float texture_blend(BrushTextureMode mode, float a, float t, float c) {
    if (!(a > 0.0f)) return 0.0f;
    const float d = t * c + (1.0f - c);
    float r = a;
    switch (mode) {
        case BrushTextureMode::Multiply: r = a * d; break;
        case BrushTextureMode::Subtract: r = std::max(a - c * (1.0f - t), 0.0f); break;
        case BrushTextureMode::Darken: r = std::isnan(d) ? a : std::min(a, d); break;
        case BrushTextureMode::Overlay: {
            const float o = a < 0.5f ? 2.0f * a * t : 1.0f - 2.0f * (1.0f - a) * (1.0f - t);
            r = a + c * (o - a);
            break;
        }
        case BrushTextureMode::ColorDodge: r = a + c * (std::min(a / std::max(1.0f - t, 0.001f), 1.0f) - a); break;
        case BrushTextureMode::ColorBurn: r = a + c * (1.0f - std::min((1.0f - a) / std::max(t, 0.001f), 1.0f) - a); break;
        case BrushTextureMode::LinearBurn: r = a + c * (std::max(t + a - 1.0f, 0.0f) - a); break;
        case BrushTextureMode::HardMix: r = a + c * ((t + a > 1.0f ? 1.0f : 0.0f) - a); break;
        case BrushTextureMode::LinearHeight: r = std::clamp((t - (1.0f - c * a)) * 4.0f + 0.5f, 0.0f, 1.0f) * a; break;
        case BrushTextureMode::Height: r = t >= 1.0f - c * a ? a : 0.0f; break;
    }
    return clamp01(r);
}

BrushTip BrushTip::build(const BrushSettings& settings) {
    BrushTip tip;
    tip.settings_ = with_clamped_sizes(settings);
    if (const GrayTile* t = sampled_tile(tip.settings_.tip))
        tip.main_ = std::make_shared<const TipPyramid>(build_tip_pyramid(*t));
    if (tip.settings_.dual_brush.enabled) {
        if (const GrayTile* t = sampled_tile(tip.settings_.dual_brush.tip))
            tip.dual_ = std::make_shared<const TipPyramid>(build_tip_pyramid(*t));
    }
    tip.texture_ = build_texture(tip.settings_.texture);
    tip.settings_ = without_images(std::move(tip.settings_));
    return tip;
}

void BrushTip::rasterize_stamp(const DabStamp& stamp, bool dual, const geom::Rect& rect, std::vector<float>& out) const {
    out.resize(static_cast<std::size_t>(rect.area()));
    rasterize_stamp(stamp, dual, rect, std::span<float>(out));
}

void BrushTip::rasterize_stamp(const DabStamp& stamp, bool dual, const geom::Rect& rect, std::span<float> out) const {
    lf::check_eq(out.size(), static_cast<std::size_t>(rect.area()), "stamp mask length mismatch");
    std::fill(out.begin(), out.end(), 0.0f);
    if (rect.is_empty()) return;

    const bool main = !dual;
    const BrushSettings& s = settings_;
    const TipPyramid* pyramid = dual ? dual_.get() : main_.get();
    const float hardness = dual ? s.dual_brush.hardness : s.hardness;
    const bool aliased = main && s.aliased;
    const float radius = stamp.radius;

    double cx = stamp.x;
    double cy = stamp.y;
    if (aliased) {
        const float diameter = 2.0f * radius;
        const double rounded = std::max(std::round(static_cast<double>(diameter)), 1.0);
        if (std::isfinite(diameter) && std::fmod(rounded, 2.0) == 0.0) {
            cx = std::round(cx);
            cy = std::round(cy);
        } else {
            cx = std::floor(cx) + 0.5;
            cy = std::floor(cy) + 0.5;
        }
    }

    const bool projected = main && stamp.projection_squash < 0.999f;
    const float pc = projected ? std::cos(stamp.projection_direction) : 1.0f;
    const float ps = projected ? std::sin(stamp.projection_direction) : 0.0f;
    const float pa = projected ? 1.0f / std::max(stamp.projection_squash, 0.05f) - 1.0f : 0.0f;

    const float q = std::fmin(std::fmax(stamp.roundness, 0.5f / radius), 1.0f);
    const float ct = std::cos(stamp.angle);
    const float st = std::sin(stamp.angle);

    // Sampled tip.
    const MipLevel* level = nullptr;
    float w0 = 0, h0 = 0, gain = 0;
    if (pyramid && !pyramid->empty()) {
        const MipLevel& l0 = pyramid->front();
        w0 = static_cast<float>(l0.width);
        h0 = static_cast<float>(l0.height);
        const float m = std::max(w0, h0);
        const float ratio = std::max(m / std::max(std::max(q, 0.25f) * 2.0f * radius, 1.0f), 1.0f);
        const auto wanted = lf::saturating_cast<std::int64_t>(std::floor(std::log2(ratio)));
        const auto last = static_cast<std::int64_t>(pyramid->size()) - 1;
        level = &(*pyramid)[static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 0, last))];
        gain = m / (2.0f * radius);
    }

    // Circular tip.
    const float r = std::max(radius * q, 0.5f);
    const float outer = r + 0.5f;
    const float solid = clamp01(hardness) * r;
    const float ramp = r - solid;

    const bool noise = main && s.noise;
    const TextureImage* texture = main && s.texture.enabled && s.texture.each_tip ? texture_.get() : nullptr;
    const bool wet = main && s.wet_edges;

    const auto width = static_cast<std::size_t>(rect.width());
    for (std::int32_t py = rect.y0; py < rect.y1; ++py) {
        float* row = out.data() + static_cast<std::size_t>(py - rect.y0) * width;
        const auto v0 = static_cast<float>(py + 0.5 - cy);
        for (std::int32_t px = rect.x0; px < rect.x1; ++px) {
            auto u = static_cast<float>(px + 0.5 - cx);
            float v = v0;
            if (projected) {
                const float p = (pc * u - ps * v) * pa;
                u += pc * p;
                v -= ps * p;
            }
            const float e = -v;
            float X = u * ct + e * st;
            float Y = e * ct - u * st;
            if (stamp.flip_x) X = -X;
            if (stamp.flip_y) Y = -Y;

            float value = 0;
            float o = 0;  // distance from the centre, 0 at the centre and 1 at the rim
            if (level) {
                const float tu = X * gain + w0 / 2.0f;
                const float tv = (-Y / q) * gain + h0 / 2.0f;
                if (!(tu >= -1.0f && tv >= -1.0f && tu <= w0 + 1.0f && tv <= h0 + 1.0f)) continue;
                const float m = sample_level(*level, (tu / w0) * static_cast<float>(level->width) - 0.5f,
                                             (tv / h0) * static_cast<float>(level->height) - 0.5f);
                value = aliased ? (m >= 0.5f ? 1.0f : 0.0f) : m;
                o = 1.0f - m;
            } else {
                const float d2 = (X * q) * (X * q) + Y * Y;
                if (!(d2 < outer * outer)) continue;
                o = std::sqrt(d2);
                if (aliased) {
                    value = o <= r ? 1.0f : 0.0f;
                } else {
                    value = std::clamp(outer - o, 0.0f, 1.0f);
                    if (ramp >= 0.001f && o > solid) value *= 1.0f - smoothstep(std::clamp((o - solid) / ramp, 0.0f, 1.0f));
                }
                o /= r;
            }
            if (!(value > 0.0f)) continue;

            if (noise && value < 1.0f) {
                const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(px) ^ 0x78C2590Au) << 32) |
                                          (static_cast<std::uint32_t>(py) ^ 0x171E1BC3u);
                const float n = static_cast<float>(splitmix64(key) >> 40) * 0x1p-24f;
                value += ((n < value ? 1.0f : 0.0f) - value) * 0.7f;
            }
            if (texture)
                value = texture_blend(s.texture.mode, value, sample_texture(s.texture.scale, *texture, px, py), stamp.depth);
            if (wet) value *= 0.5f + 0.5f * smoothstep(std::clamp((o - 0.5f) * 2.0f, 0.0f, 1.0f));
            row[px - rect.x0] = value * stamp.flow;
        }
    }
}

geom::Rect stamp_rect(const BrushTip& tip, const DabStamp& stamp, bool dual) {
    const bool sampled = (dual ? tip.dual_pyramid() : tip.main_pyramid()) != nullptr;
    const double reach = sampled ? static_cast<double>(stamp.radius) * std::numbers::sqrt2 : stamp.radius;
    const std::int64_t half = lf::saturating_cast<std::int32_t>(std::ceil(reach));
    const std::int64_t fx = lf::saturating_cast<std::int32_t>(std::floor(stamp.x));
    const std::int64_t fy = lf::saturating_cast<std::int32_t>(std::floor(stamp.y));
    const auto edge = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return geom::Rect{edge(fx - half - 1), edge(fy - half - 1), edge(fx + half + 2), edge(fy + half + 2)};
}

DabMask render_dab_mask(const BrushTip& tip, const DabStamp& stamp, std::size_t position) {
    DabMask m;
    m.stamp = stamp;
    m.position = position;
    m.rect = stamp_rect(tip, stamp, false);
    tip.rasterize_stamp(stamp, false, m.rect, m.mask);
    return m;
}

}  // namespace lf::paint
