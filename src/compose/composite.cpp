#include "compose/composite.h"

#include <algorithm>
#include <cmath>

#include "color/convert.h"
#include "color/cmyk_transforms.h"
#include "compose/chunks.h"
#include "compose/cmyk_document.h"
#include "compose/context.h"
#include "compose/downsample.h"
#include "compose/effect_inputs.h"
#include "compose/effects_cache.h"
#include "compose/layer_stack.h"
#include "compose/layer_values.h"
#include "compose/mode_chunk.h"
#include "compose/proxy.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::compose {

namespace {

std::uint32_t thumb_side(std::int32_t side, float scale) {
    if (side <= 0) return 1;
    const std::uint32_t v = saturating_cast<std::uint32_t>(std::round(static_cast<float>(side) * scale));
    return std::max<std::uint32_t>(v, 1);
}

}  // namespace

std::int32_t band_rows(std::int64_t width) {
    if (width <= 0 || width > 8'388'608) return 256;
    const std::int64_t r = 8'388'608 / width;
    return static_cast<std::int32_t>((r + 255) / 256 * 256);
}

RgbaF32Buffer composite_document(const doc::Document& document, const geom::Rect& rect, std::int32_t chunk) {
    const PatternCache patterns(document.patterns, kPatternBudget);
    const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
    return render_chunks_parallel(document, rect, chunk, ctx);
}

RgbaF32Buffer composite_document_full(const doc::Document& document) {
    return composite_document(document, document.canvas_rect(), 256);
}

RgbaF32Buffer composite_layer_alone(const doc::Layer& layer, const geom::Rect& rect) {
    RgbaF32Buffer acc = RgbaF32Buffer::transparent(rect);
    const PatternCache patterns({}, kPatternBudget);
    const CompositeCtx ctx = CompositeCtx::detached(rect, patterns);
    const doc::LayerList one{layer};
    composite_layers(one, acc, ctx);
    return acc;
}

RgbaF32Buffer render_thumbnail(const doc::Document& document, std::uint32_t size) {
    const std::int32_t w = document.size.width, h = document.size.height;
    std::int64_t L = std::max<std::int64_t>(std::max(w, 0), std::max(h, 0));
    if (L == 0) L = 1;
    const float scale = std::min(static_cast<float>(size) / static_cast<float>(L), 1.0f);
    const std::uint32_t tw = thumb_side(w, scale);
    const std::uint32_t th = thumb_side(h, scale);
    const std::uint64_t twice = 2ull * std::max<std::uint32_t>(size, 1);
    const std::uint64_t f = twice > 0xFFFFFFFFull ? 0 : static_cast<std::uint64_t>(L) / twice;
    const bool large = static_cast<std::int64_t>(w) * h > 16'777'216;
    if (f >= 2 && large && proxy_eligible(document)) {
        const doc::Document proxy = reduced_preview_copy(document, static_cast<std::uint32_t>(f));
        return composite_downsampled(proxy, tw, th, std::nullopt);
    }
    return composite_downsampled(document, tw, th, std::nullopt);
}

raster::Surface composite_to_surface(const doc::Document& document, color::PixelFormat format,
                                     std::optional<std::array<float, 3>> background) {
    raster::Surface surface(format);
    const std::int32_t W = document.size.width, H = document.size.height;
    if (W <= 0 || H <= 0) return surface;
    const PatternCache patterns(document.patterns, kPatternBudget);
    const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
    const std::int32_t R = band_rows(W);
    const std::size_t channels = format.channel_count();
    const std::size_t colour = channels - (format.alpha ? 1 : 0);
    std::vector<float> values;
    for (std::int64_t y = 0; y < H; y += R) {
        const geom::Rect band{0, static_cast<std::int32_t>(y), W,
                              static_cast<std::int32_t>(std::min<std::int64_t>(y + R, H))};
        const auto n = static_cast<std::size_t>(band.area());
        values.assign(n * channels, 0.0f);
        if (document.mode == color::ColorMode::Cmyk && format.mode == color::ColorMode::Cmyk) {
            const std::vector<InkPixel> inks = render_chunks_ink(document, band, ctx);
            color::with_thread_cmyk_transform(document_cmyk_transforms(document), [&] {
                std::optional<std::array<float, 4>> bg;
                if (background) bg = color::srgb_to_cmyk(*background);
                for (std::size_t i = 0; i < n; ++i) {
                    const InkPixel& p = inks[i];
                    float* out = values.data() + i * channels;
                    for (int k = 0; k < 4; ++k) {
                        const float ink = 1.0f - p[k];
                        out[k] = bg ? (*bg)[k] + p[4] * (ink - (*bg)[k]) : ink;
                    }
                    if (format.alpha) out[4] = bg ? 1.0f : p[4];
                }
                return 0;
            });
        } else {
            RgbaF32Buffer rgba = render_chunks_parallel(document, band, 256, ctx);
            if (background) rgba = flatten_onto_color(rgba, *background);
            for (std::size_t i = 0; i < n; ++i) {
                const Pixel& p = rgba.pixels[i];
                float* out = values.data() + i * channels;
                switch (format.mode) {
                    case color::ColorMode::Bitmap:
                    case color::ColorMode::Grayscale:
                    case color::ColorMode::Duotone: out[0] = 0.114f * p[2] + (0.587f * p[1] + 0.299f * p[0]); break;
                    case color::ColorMode::Cmyk: {
                        const auto ink = color::srgb_to_cmyk({p[0], p[1], p[2]});
                        std::copy(ink.begin(), ink.end(), out);
                        break;
                    }
                    case color::ColorMode::Lab: {
                        const auto lab = color::srgb_to_lab(p[0], p[1], p[2]);
                        out[0] = lab[0] / 100.0f;
                        out[1] = (lab[1] + 128.0f) / 255.0f;
                        out[2] = (lab[2] + 128.0f) / 255.0f;
                        break;
                    }
                    default: out[0] = p[0]; out[1] = p[1]; out[2] = p[2]; break;
                }
                if (format.alpha) out[colour] = p[3];
            }
        }
        surface.write_f32(band, values);
    }
    surface.prune_default_tiles();
    return surface;
}

RgbaF32Buffer flatten_onto_color(const RgbaF32Buffer& buffer, const std::array<float, 3>& rgb) {
    RgbaF32Buffer out = buffer;
    for (Pixel& p : out.pixels) {
        const float a = p[3];
        p = {rgb[0] * (1.0f - a) + p[0] * a, rgb[1] * (1.0f - a) + p[1] * a, rgb[2] * (1.0f - a) + p[2] * a, 1.0f};
    }
    return out;
}

namespace {

inline std::uint8_t to_u8(float x) {
    const float v = (x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f) * 255.0f + 0.5f;  // NaN as 0
    return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

// Converts `n` pixels from `src` into `dst` (4 bytes each) in fixed slices on
// the pool; every byte depends on its own pixel only.
void convert_to_u8(const Pixel* src, std::size_t n, std::uint8_t* dst) {
    constexpr std::size_t kSlice = 65536;
    const auto body = [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            for (std::size_t c = 0; c < 4; ++c) dst[i * 4 + c] = to_u8(src[i][c]);
    };
    if (n <= kSlice) {
        body(0, 0, n);
        return;
    }
    core::parallel_chunks(n, kSlice, body);
}

}  // namespace

Rgba8Image rgba_f32_to_rgba8(const RgbaF32Buffer& buffer) {
    Rgba8Image img;
    const std::int64_t w = std::max<std::int64_t>(0, std::int64_t{buffer.rect.x1} - buffer.rect.x0);
    const std::int64_t h = std::max<std::int64_t>(0, std::int64_t{buffer.rect.y1} - buffer.rect.y0);
    img.width = static_cast<std::uint32_t>(w);
    img.height = static_cast<std::uint32_t>(h);
    img.bytes.assign(static_cast<std::size_t>(w * h * 4), 0);
    const std::size_t n = std::min<std::size_t>(buffer.pixels.size(), static_cast<std::size_t>(w * h));
    convert_to_u8(buffer.pixels.data(), n, img.bytes.data());
    return img;
}

namespace {

// The colour state a tile of `document` is composited under on a worker: the
// document's CMYK transform and the Lab flag, restored afterwards.
template <class F>
void with_document_colour_state(const doc::Document& document, const color::CmykTransformsPtr& cmyk, F&& body) {
    color::with_thread_cmyk_transform(cmyk, [&] {
        psblend::LabFlagScope lab(document.mode == color::ColorMode::Lab);
        body();
        return 0;
    });
}

}  // namespace

Rgba8Image composite_document_rgba8(const doc::Document& document, const geom::Rect& rect, std::int32_t chunk) {
    Rgba8Image img;
    if (rect.is_empty()) return img;
    chunk = std::max(chunk, 1);
    const std::int64_t w = std::int64_t{rect.x1} - rect.x0;
    const std::int64_t h = std::int64_t{rect.y1} - rect.y0;
    img.width = static_cast<std::uint32_t>(w);
    img.height = static_cast<std::uint32_t>(h);
    img.bytes.resize(static_cast<std::size_t>(w * h * 4));
    const PatternCache patterns(document.patterns, kPatternBudget);
    const CompositeCtx ctx = CompositeCtx::for_document(document, patterns);
    const color::CmykTransformsPtr cmyk =
        document.mode == color::ColorMode::Cmyk ? document_cmyk_transforms(document) : nullptr;
    const bool lab = document.mode == color::ColorMode::Lab;

    // Layer effects first, one layer per task, so that no tile waits while
    // another renders a layer's effects alone.
    std::vector<const doc::Layer*> with_effects;
    collect_layers_with_effects(document.layers, rect, 0, with_effects);
    core::parallel_for(with_effects.size(), [&](std::size_t i) {
        with_document_colour_state(document, cmyk, [&] {
            const auto copy = without_effect_hiding_masks(*with_effects[i]);
            (void)EffectsCache::render(copy ? *copy : *with_effects[i], ctx);
        });
    });

    // Every tile is composited from the document alone and converted to 8
    // bits by the task that made it, into its own part of the result: the
    // float pixels held at any time are one tile per worker.
    const std::int64_t across = (w + chunk - 1) / chunk;
    const std::int64_t down = (h + chunk - 1) / chunk;
    core::parallel_for(static_cast<std::size_t>(across * down), [&](std::size_t t) {
        const std::int64_t tx = static_cast<std::int64_t>(t) % across, ty = static_cast<std::int64_t>(t) / across;
        const std::int64_t x0 = tx * chunk, y0 = ty * chunk;
        const std::int64_t x1 = std::min(x0 + chunk, w), y1 = std::min(y0 + chunk, h);
        const geom::Rect tile{static_cast<std::int32_t>(rect.x0 + x0), static_cast<std::int32_t>(rect.y0 + y0),
                              static_cast<std::int32_t>(rect.x0 + x1), static_cast<std::int32_t>(rect.y0 + y1)};
        with_document_colour_state(document, cmyk, [&] {
            const RgbaF32Buffer part = composite_chunk(lab, document, tile, ctx);
            const auto tw = static_cast<std::size_t>(x1 - x0);
            for (std::int64_t y = y0; y < y1; ++y) {
                const std::size_t row = static_cast<std::size_t>(y - y0) * tw;
                if (row + tw > part.pixels.size()) break;
                convert_to_u8(part.pixels.data() + row, tw, img.bytes.data() + static_cast<std::size_t>((y * w + x0) * 4));
            }
        });
    });
    return img;
}

}  // namespace lf::compose
