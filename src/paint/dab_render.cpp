#include "paint/dab_render.h"

#include <algorithm>
#include <cmath>

#include "color/blend.h"
#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "core/panic.h"
#include "core/parallel.h"
#include "paint/stamp_generator.h"

namespace lf::paint {

namespace {

// Rows of one stamp are rasterised in bands of about this many pixels, and a
// batch holds masks of at most kBatchPixels pixels.
constexpr std::size_t kBandPixels = 1u << 16;
constexpr std::size_t kBatchPixels = 1u << 22;
// Tiles composited per batch (their pixels are held until written back).
constexpr std::size_t kCompositeBatch = 256;
// Below this many pixels the work stays on the calling thread (same
// results): a live frame's few dabs cost less than waking the pool.
constexpr std::size_t kParallelPixels = 1u << 17;
constexpr std::size_t kParallelTiles = kParallelPixels / kCoverageTilePixels;

template <class Body>
void maybe_parallel(bool parallel, std::size_t count, Body&& body) {
    if (parallel) {
        core::parallel_for(count, body);
    } else {
        for (std::size_t i = 0; i < count; ++i) body(i);
    }
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

void flush_stamps(const BrushTip& tip, std::span<const DabStamp> stamps, bool dual, CoverageLayer& layer,
                  std::size_t channels, bool wet, RenderScratch& s) {
    if (s.items.empty()) return;
    const RenderScratch::Item& last = s.items.back();
    const std::size_t pixels = last.offset + static_cast<std::size_t>(last.rect.area());
    maybe_parallel(s.items.size() > 1 && pixels >= kParallelPixels, s.items.size(), [&](std::size_t i) {
        const RenderScratch::Item& it = s.items[i];
        const std::size_t n = static_cast<std::size_t>(it.rect.area());
        tip.rasterize_stamp(stamps[it.stamp], dual, it.rect, std::span<float>(s.masks.data() + it.offset, n));
    });
    s.coverage.clear();
    for (const RenderScratch::Item& it : s.items) {
        const DabStamp& st = stamps[it.stamp];
        CoverageStamp cs;
        cs.rect = it.rect;
        cs.mask = std::span<const float>(s.masks.data() + it.offset, static_cast<std::size_t>(it.rect.area()));
        cs.opacity = dual ? 1.0f : st.opacity;
        cs.wet = wet;
        if (channels != 0) cs.color = std::span<const float>(s.colors.data() + it.stamp * channels, channels);
        s.coverage.push_back(cs);
    }
    layer.accumulate_batch(s.coverage);
    s.items.clear();
}

}  // namespace

float dual_combine(BrushTextureMode mode, float l, float c) {
    float r = l;
    switch (mode) {
        case BrushTextureMode::Multiply: r = l * c; break;
        case BrushTextureMode::Subtract: r = std::max(l + c - 1.0f, 0.0f); break;
        case BrushTextureMode::Darken: r = c != c ? l : std::min(l, c); break;
        case BrushTextureMode::Overlay: r = l < 0.5f ? 2.0f * l * c : 1.0f - 2.0f * (1.0f - l) * (1.0f - c); break;
        case BrushTextureMode::ColorDodge: r = std::min(l / std::max(1.0f - c, 0.001f), 1.0f); break;
        case BrushTextureMode::ColorBurn: r = 1.0f - std::min((1.0f - l) / std::max(c, 0.001f), 1.0f); break;
        case BrushTextureMode::LinearBurn: r = std::max(c + l - 1.0f, 0.0f); break;
        case BrushTextureMode::HardMix: r = c + l > 1.0f ? 1.0f : 0.0f; break;
        case BrushTextureMode::LinearHeight: r = clamp01((c - (1.0f - l)) * 4.0f + 0.5f) * l; break;
        case BrushTextureMode::Height: r = c >= 1.0f - l ? l : 0.0f; break;
    }
    return clamp01(r);
}

void commit_stamps(const BrushTip& tip, std::span<const DabStamp> stamps, bool dual, CoverageLayer& layer,
                   std::optional<color::PixelFormat> color_format, bool wet, RenderScratch& s) {
    if (stamps.empty()) return;
    const std::size_t channels = (color_format && layer.color_channels() != 0) ? layer.color_channels() : 0;
    if (channels != 0 && channels != color_format->color_channels()) panic("coverage colour channel mismatch");
    s.colors.resize(stamps.size() * channels);
    if (channels != 0) {
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            std::array<float, 8> out{};
            color::srgb_to_channels(false, color_format->mode, stamps[i].color, out);
            std::copy_n(out.begin(), channels, s.colors.begin() + static_cast<std::ptrdiff_t>(i * channels));
        }
    }
    s.items.clear();
    std::size_t used = 0;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const geom::Rect rect = stamp_rect(tip, stamps[i], dual);
        if (rect.is_empty()) continue;
        const std::size_t w = static_cast<std::size_t>(rect.width());
        const std::int32_t band = static_cast<std::int32_t>(std::max<std::size_t>(1, kBandPixels / w));
        for (std::int32_t y = rect.y0; y < rect.y1;) {
            const std::int32_t y1 = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{y} + band, rect.y1));
            const geom::Rect part{rect.x0, y, rect.x1, y1};
            const std::size_t n = static_cast<std::size_t>(part.area());
            if (used + n > kBatchPixels && !s.items.empty()) {
                flush_stamps(tip, stamps, dual, layer, channels, wet, s);
                used = 0;
            }
            if (s.masks.size() < used + n) s.masks.resize(std::max(used + n, std::min(kBatchPixels, 4 * (used + n))));
            s.items.push_back({i, part, used});
            used += n;
            y = y1;
        }
    }
    flush_stamps(tip, stamps, dual, layer, channels, wet, s);
}

namespace {

struct PixelRule {
    color::PixelFormat format;
    std::size_t cc = 0;  // colour channels
    std::size_t ch = 0;  // all channels
    bool alpha = false;
    std::array<float, 8> paint{};       // target channels of the paint colour (alpha last when present)
    float paint_alpha = 1;
    std::array<float, 4> paint_srgb{};  // the paint as the blend modes see it
    float opacity = 1;
    bool erase = false;
    bool lock = false;
    color::BlendMode mode = color::BlendMode::Normal;
    bool normal = true;
    bool dissolve = false;
    std::uint64_t seed_mix = 0;
    const CoverageLayer* dual = nullptr;
    BrushTextureMode dual_mode = BrushTextureMode::Multiply;
    const TextureImage* texture = nullptr;
    float texture_scale = 1;
    BrushTextureMode texture_mode = BrushTextureMode::Multiply;
    float texture_depth = 1;
    bool dynamics = false;
};

PixelRule make_rule(const CompositeSource& src, color::PixelFormat format, bool lock_alpha) {
    const BrushSettings& st = *src.settings;
    PixelRule r;
    r.format = format;
    r.cc = format.color_channels();
    r.ch = format.channel_count();
    r.alpha = format.alpha;
    color::srgb_to_channels(format.alpha, format.mode, st.color, r.paint);
    r.paint_alpha = format.alpha ? r.paint[r.cc] : 1.0f;
    r.paint_srgb = color::pixel_to_srgb(format, std::span<const float>(r.paint.data(), r.ch));
    r.opacity = clamp01(st.opacity);
    r.erase = st.erase;
    r.lock = lock_alpha;
    r.mode = st.mode;
    r.dissolve = st.mode == color::BlendMode::Dissolve;
    r.normal = st.mode == color::BlendMode::Normal || r.dissolve;
    r.seed_mix = st.seed * 0xA24BAED4963EE407ull;
    r.dual = src.dual;
    r.dual_mode = st.dual_brush.mode;
    if (src.texture && !st.texture.each_tip) {
        r.texture = src.texture;
        r.texture_scale = st.texture.scale;
        r.texture_mode = st.texture.mode;
        r.texture_depth = clamp01(st.texture.depth);
    }
    r.dynamics = src.color_dynamics && src.main && src.main->color_channels() == r.cc;
    return r;
}

// The coverage after the dual brush and the stroke texture.
inline float shaped(const PixelRule& r, float l, const CoverageTile* dual_tile, std::size_t i, std::int32_t x,
                    std::int32_t y) {
    if (r.dual) {
        const float c = dual_tile ? dual_tile->coverage[i] : 0.0f;
        l = dual_combine(r.dual_mode, l, c);
    }
    if (r.texture) l = texture_blend(r.texture_mode, l, sample_texture(r.texture_scale, *r.texture, x, y), r.texture_depth);
    return l;
}

// Paints one pixel (values in place) with strength d.
inline void paint_pixel(const PixelRule& r, float* px, float d, const float* paint) {
    if (r.erase) {
        if (r.lock || !r.alpha) return;
        px[r.cc] = px[r.cc] * (1.0f - d);
        return;
    }
    if (r.lock && r.alpha && !(px[r.cc] > 0.0f)) return;
    if (r.normal) {
        if (r.alpha) {
            const float A = px[r.cc];
            const float U = d * r.paint_alpha;
            const float keep = A * (1.0f - U);
            const float W = keep + U;
            if (W > 0.0f) {
                for (std::size_t k = 0; k < r.cc; ++k) px[k] = (px[k] * keep + paint[k] * U) / W;
                if (!r.lock) px[r.cc] = W;
            }
        } else {
            for (std::size_t k = 0; k < r.cc; ++k) px[k] = px[k] + (paint[k] - px[k]) * d;
        }
        return;
    }
    std::array<float, 4> ps = r.paint_srgb;
    if (r.dynamics) {
        std::array<float, 8> tmp{};
        std::copy_n(paint, r.cc, tmp.begin());
        if (r.alpha) tmp[r.cc] = r.paint_alpha;
        ps = color::pixel_to_srgb(r.format, std::span<const float>(tmp.data(), r.ch));
    }
    const float a = d * ps[3];
    // Nothing lands: the pixel keeps its stored values.
    if (!(a > 0.0f)) return;
    const std::array<float, 4> b = color::pixel_to_srgb(r.format, std::span<const float>(px, r.ch));
    const float ab = b[3];
    const color::Rgb blended = color::blend_rgb(r.mode, {b[0], b[1], b[2]}, {ps[0], ps[1], ps[2]});
    const float S = a + (1.0f - a) * ab;
    std::array<float, 4> out{0.0f, 0.0f, 0.0f, 0.0f};
    if (S > 0.0f) {
        for (int k = 0; k < 3; ++k)
            out[k] = ((a * ab) * blended[k] + ((1.0f - ab) * a) * ps[k] + ((1.0f - a) * ab) * b[k]) / S;
        out[3] = S;
    }
    if (r.lock) out[3] = ab;
    std::array<float, 8> values{};
    color::srgb_to_channels(r.alpha, r.format.mode, out, values);
    std::copy_n(values.begin(), r.ch, px);
}

// Composites one tile's rectangle `rect` whose base pixels (and selection) are loaded.
void composite_tile(const PixelRule& r, const CoverageTile& tile, const CoverageTile* dual_tile, CoverageKey key,
                    const geom::Rect& rect, std::span<float> pixels, const std::vector<float>* sel,
                    std::size_t sel_stride) {
    const std::int32_t ox = key.tx * kCoverageTileSize, oy = key.ty * kCoverageTileSize;
    const std::size_t w = static_cast<std::size_t>(rect.width());
    std::array<float, 8> dyn{};
    for (std::int32_t y = rect.y0; y < rect.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y - rect.y0) * w;
        for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y - oy) * kCoverageTileSize + static_cast<std::size_t>(x - ox);
            const float l = tile.coverage[i];
            if (!(l > 0.0f)) continue;
            const std::size_t j = row + static_cast<std::size_t>(x - rect.x0);
            const float mv = sel ? (*sel)[j * sel_stride] : 1.0f;
            const float n = std::min(shaped(r, l, dual_tile, i, x, y) * r.opacity * mv, 1.0f);
            if (!(n > 0.0f)) continue;
            float d = n;
            if (r.dissolve) {
                const std::uint64_t k = ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
                                         static_cast<std::uint32_t>(y)) ^
                                        r.seed_mix;
                const float u = static_cast<float>(splitmix64(k) >> 40) / 16777216.0f;
                if (!(u < n)) continue;
                d = 1.0f;
            }
            const float* paint = r.paint.data();
            if (r.dynamics && !tile.color.empty()) {
                for (std::size_t k = 0; k < r.cc; ++k) dyn[k] = tile.color[i * r.cc + k] / l;
                paint = dyn.data();
            }
            paint_pixel(r, pixels.data() + j * r.ch, d, paint);
        }
    }
}

}  // namespace

geom::Rect composite_coverage(const CompositeSource& src, std::span<const CoverageKey> keys,
                              const raster::Surface& base, raster::Surface& target, const raster::Surface* mask,
                              bool lock_alpha, RenderScratch& s) {
    if (!src.settings || !src.main) panic("composite without a stroke");
    if (!(base.format == target.format)) panic("base and target formats differ");
    const PixelRule rule = make_rule(src, base.format, lock_alpha);
    const CoverageLayer& main = *src.main;
    const color::CmykTransformsPtr cmyk = color::thread_cmyk_transform();
    geom::Rect changed{};
    for (std::size_t start = 0; start < keys.size(); start += kCompositeBatch) {
        const std::size_t count = std::min(kCompositeBatch, keys.size() - start);
        if (s.pixels.size() < count) s.pixels.resize(count);
        if (s.selection.size() < count) s.selection.resize(count);
        s.rects.assign(count, geom::Rect{});
        auto one_tile = [&](std::size_t i) {
            const CoverageKey key = keys[start + i];
            const CoverageTile* tile = main.find(key);
            if (!tile) return;
            const geom::Rect rect = coverage_tile_rect(key).intersect(main.bounds());
            if (rect.is_empty()) return;
            base.read_f32_into(rect, s.pixels[i]);
            const std::vector<float>* sel = nullptr;
            if (mask) {
                mask->read_f32_into(rect, s.selection[i]);
                sel = &s.selection[i];
            }
            const CoverageTile* dual_tile = rule.dual ? rule.dual->find(key) : nullptr;
            composite_tile(rule, *tile, dual_tile, key, rect, s.pixels[i], sel, mask ? mask->channel_count() : 1);
            s.rects[i] = rect;
        };
        // Blend modes convert CMYK pixels with the caller's document transforms.
        maybe_parallel(count >= kParallelTiles, count,
                       [&](std::size_t i) { color::with_thread_cmyk_transform(cmyk, [&] { one_tile(i); }); });
        for (std::size_t i = 0; i < count; ++i) {
            if (s.rects[i].is_empty()) continue;
            target.write_f32(s.rects[i], s.pixels[i]);
            changed = changed.unite(s.rects[i]);
        }
    }
    return changed;
}

std::pair<geom::Rect, std::vector<float>> coverage_strength(const CompositeSource& src) {
    if (!src.settings || !src.main) panic("coverage of no stroke");
    const CoverageLayer& main = *src.main;
    const geom::Rect b = main.bounds();
    std::vector<float> out(static_cast<std::size_t>(b.area()), 0.0f);
    if (b.is_empty()) return {b, std::move(out)};
    // Any format serves: only the shaping of the coverage is used.
    const PixelRule rule = make_rule(src, color::kRgbaF32, false);
    const std::vector<CoverageKey> keys = main.sorted_keys();
    const std::size_t w = static_cast<std::size_t>(b.width());
    maybe_parallel(keys.size() >= kParallelTiles, keys.size(), [&](std::size_t n) {
        const CoverageKey key = keys[n];
        const CoverageTile& tile = *main.find(key);
        const CoverageTile* dual_tile = rule.dual ? rule.dual->find(key) : nullptr;
        const geom::Rect rect = coverage_tile_rect(key).intersect(b);
        const std::int32_t ox = key.tx * kCoverageTileSize, oy = key.ty * kCoverageTileSize;
        for (std::int32_t y = rect.y0; y < rect.y1; ++y)
            for (std::int32_t x = rect.x0; x < rect.x1; ++x) {
                const std::size_t i =
                    static_cast<std::size_t>(y - oy) * kCoverageTileSize + static_cast<std::size_t>(x - ox);
                const float l = tile.coverage[i];
                if (!(l > 0.0f)) continue;
                out[static_cast<std::size_t>(y - b.y0) * w + static_cast<std::size_t>(x - b.x0)] =
                    shaped(rule, l, dual_tile, i, x, y);
            }
    });
    return {b, std::move(out)};
}

}  // namespace lf::paint
