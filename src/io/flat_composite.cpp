#include "io/flat_composite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <fmt/core.h>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "compose/chunks.h"
#include "compose/composite.h"
#include "compose/context.h"
#include "io/export_packing.h"
#include "io/layout_map.h"
#include "io/reserve.h"

namespace lf::io {

namespace {

std::atomic<unsigned> g_workers_override{0};

std::string_view mode_word(color::ColorMode mode) { return mode == color::ColorMode::Lab ? "Lab" : "Cmyk"; }

codecs::Bytes strip_alpha(codecs::Bytes bytes, std::size_t colour_bytes, std::size_t pixel_bytes) {
    std::size_t w = 0;
    for (std::size_t r = 0; r + pixel_bytes <= bytes.size(); r += pixel_bytes) {
        std::memmove(bytes.data() + w, bytes.data() + r, colour_bytes);
        w += colour_bytes;
    }
    // The unused tail stays reserved: giving it back would copy the whole
    // image and double the peak.
    bytes.resize(w);
    return bytes;
}

IoResult<codecs::ImageBuf> wrap(const doc::Document& document, codecs::ColorModel model, codecs::SampleFormat sample,
                                codecs::Bytes bytes) {
    auto image = codecs::ImageBuf::from_pixels(static_cast<std::uint32_t>(std::max(document.size.width, 0)),
                                               static_cast<std::uint32_t>(std::max(document.size.height, 0)), model,
                                               sample, std::move(bytes));
    if (!image) return std::unexpected(InterchangeError(image.error()));
    return std::move(*image);
}

IoResult<codecs::ImageBuf> direct_road(const doc::Document& document, const raster::Surface& surface,
                                       color::ColorMode mode, codecs::SampleFormat sample) {
    const std::int32_t W = std::max(document.size.width, 0), H = std::max(document.size.height, 0);
    const geom::Rect canvas{0, 0, W, H};
    bool opaque = true;
    if (W > 0 && H > 0) {
        for (std::int32_t ty = 0; ty <= (H - 1) >> 8 && opaque; ++ty)
            for (std::int32_t tx = 0; tx <= (W - 1) >> 8; ++tx)
                if (tile_has_transparency(surface, canvas, {tx, ty})) {
                    opaque = false;
                    break;
                }
    }
    const std::size_t colour = color::color_channels(mode);
    const codecs::ColorModel base = mode == color::ColorMode::Grayscale ? codecs::ColorModel::Gray
                                    : mode == color::ColorMode::Cmyk    ? codecs::ColorModel::Cmyk
                                                                        : codecs::ColorModel::Rgb;
    const codecs::ColorModel model = opaque ? base : with_alpha(base);
    const std::size_t bps = codecs::sample_bytes(sample);
    codecs::Bytes out;
    const auto count = checked_product({colour + (opaque ? 0 : 1), bps, std::uint64_t(W), std::uint64_t(H)});
    if (auto r = reserve_exact(out, count); !r) return std::unexpected(r.error());
    out.resize(*count);
    std::uint8_t* dst = out.data();
    const std::size_t pixel_bytes = (colour + 1) * bps;
    const std::size_t rows = rows_per_32mib(pixel_bytes * static_cast<std::uint64_t>(std::max(W, 1)));
    for (std::int64_t y = 0; y < H; y += static_cast<std::int64_t>(rows)) {
        const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(y + static_cast<std::int64_t>(rows), H));
        const auto band = surface.read_interleaved({0, static_cast<std::int32_t>(y), W, y1});
        if (!opaque) {
            std::memcpy(dst, band.data(), band.size());
            dst += band.size();
            continue;
        }
        const std::size_t keep = colour * bps;
        for (std::size_t p = 0; p + pixel_bytes <= band.size(); p += pixel_bytes, dst += keep)
            std::memcpy(dst, band.data() + p, keep);
    }
    return wrap(document, model, sample, std::move(out));
}

IoResult<codecs::ImageBuf> composite_road(const doc::Document& document, bool grey, codecs::SampleFormat sample) {
    const std::int32_t W = std::max(document.size.width, 0), H = std::max(document.size.height, 0);
    const std::size_t colour = grey ? 1 : 3;
    const std::size_t bps = codecs::sample_bytes(sample);
    codecs::Bytes out;
    if (auto r = reserve_exact(out, checked_product({colour + 1, bps, std::uint64_t(W), std::uint64_t(H)})); !r)
        return std::unexpected(r.error());
    bool opaque = true;
    if (W > 0 && H > 0) {
        const compose::PatternCache patterns(document.patterns, compose::kPatternBudget);
        const compose::CompositeCtx ctx = compose::CompositeCtx::for_document(document, patterns);
        const std::int32_t rows = compose::band_rows(W);
        const unsigned workers = flat_export_workers();
        for (std::int64_t y = 0; y < H; y += rows) {
            const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(y + rows, H));
            const compose::RgbaF32Buffer band =
                compose::render_chunks_parallel(document, {0, static_cast<std::int32_t>(y), W, y1}, 256, ctx);
            const std::span<const RgbaPixel> pixels(band.pixels);
            if (opaque)
                opaque = std::all_of(pixels.begin(), pixels.end(), [](const RgbaPixel& p) { return p[3] >= 1.0f; });
            const std::size_t n = pixels.size();
            const std::size_t length = std::max<std::size_t>(1, (n + workers - 1) / workers);
            std::vector<std::vector<std::uint8_t>> parts;
            for (std::size_t b = 0; b < n; b += length) parts.emplace_back();
            if (parts.size() <= 1) {
                const auto bytes = composite_to_interleaved(pixels, sample, grey);
                out.insert(out.end(), bytes.begin(), bytes.end());
                continue;
            }
            {
                std::vector<std::jthread> threads;
                threads.reserve(parts.size());
                for (std::size_t i = 0; i < parts.size(); ++i) {
                    const std::size_t b = i * length, e = std::min(n, b + length);
                    threads.emplace_back([&, i, b, e] { parts[i] = composite_to_interleaved(pixels.subspan(b, e - b), sample, grey); });
                }
            }
            for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        }
    }
    const codecs::ColorModel base = grey ? codecs::ColorModel::Gray : codecs::ColorModel::Rgb;
    if (opaque) {
        out = strip_alpha(std::move(out), colour * bps, (colour + 1) * bps);
        return wrap(document, base, sample, std::move(out));
    }
    return wrap(document, with_alpha(base), sample, std::move(out));
}

}  // namespace

color::ColorMode effective_mode(color::ColorMode mode) {
    switch (mode) {
        case color::ColorMode::Bitmap:
        case color::ColorMode::Duotone: return color::ColorMode::Grayscale;
        case color::ColorMode::Indexed:
        case color::ColorMode::Multichannel: return color::ColorMode::Rgb;
        default: return mode;
    }
}

const raster::Surface* sole_plain_raster_surface(const doc::Document& document) {
    if (document.layers.size() != 1) return nullptr;
    const doc::Layer& layer = document.layers[0];
    if (!layer.visible) return nullptr;
    if (!(layer.opacity >= 1.0f) || !(layer.fill_opacity >= 1.0f)) return nullptr;
    if (layer.mask) return nullptr;
    if (layer.vector_mask && layer.vector_mask->enabled) return nullptr;
    if (!layer.effects.items.empty() || layer.effects.psd_raw) return nullptr;
    if (layer.blend != color::BlendMode::Normal && layer.blend != color::BlendMode::PassThrough) return nullptr;
    const color::ColorMode mode = document.mode;
    if (mode == color::ColorMode::Grayscale || mode == color::ColorMode::Duotone) {
        if (layer.excluded_channels & 1u) return nullptr;
    } else if (mode == color::ColorMode::Rgb) {
        if (layer.excluded_channels & 7u) return nullptr;
    }
    if ((mode == color::ColorMode::Grayscale || mode == color::ColorMode::Rgb || mode == color::ColorMode::Duotone) &&
        !layer.blend_if.is_default())
        return nullptr;
    const auto* raster = layer.content_as<doc::RasterContent>();
    if (!raster) return nullptr;
    const color::PixelFormat want{effective_mode(mode), document.depth, true};
    if (raster->surface.format != want) return nullptr;
    return &raster->surface;
}

unsigned flat_export_workers() {
    if (const unsigned pinned = g_workers_override.load()) return pinned;
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(n, 1u, 32u);
}

void set_flat_export_workers_for_testing(unsigned workers) { g_workers_override.store(std::min(workers, 32u)); }

IoResult<codecs::ImageBuf> composite_for_flat_export(const doc::Document& document, std::vector<std::string>& notes) {
    const color::ColorMode mode = effective_mode(document.mode);
    const codecs::SampleFormat sample = sample_of(document.depth);
    std::optional<codecs::Bytes> icc;
    if (document.icc_profile) icc = codecs::Bytes(document.icc_profile->begin(), document.icc_profile->end());

    IoResult<codecs::ImageBuf> image = std::unexpected(image_too_large());
    const raster::Surface* surface = sole_plain_raster_surface(document);
    if (surface && mode != color::ColorMode::Lab) {
        image = direct_road(document, *surface, mode, sample);
    } else {
        notes.push_back(fmt::format("{} layer(s) flattened; layers, masks and blend modes are not kept",
                                    document.layer_index_paths().size()));
        if (mode == color::ColorMode::Cmyk || mode == color::ColorMode::Lab) {
            notes.push_back(fmt::format("{} composite written as sRGB RGB (colour-managed conversion)", mode_word(mode)));
            const auto bytes = cms::Profile::builtin(cms::BuiltinProfile::Srgb)->icc_bytes();
            icc = codecs::Bytes(bytes->begin(), bytes->end());
        }
        image = composite_road(document, mode == color::ColorMode::Grayscale, sample);
    }
    if (!image) return image;
    image->icc_profile = std::move(icc);
    if (document.metadata.exif)
        image->metadata.exif = codecs::Bytes(document.metadata.exif->begin(), document.metadata.exif->end());
    if (document.metadata.xmp)
        image->metadata.xmp = codecs::Bytes(document.metadata.xmp->begin(), document.metadata.xmp->end());
    image->metadata.resolution_dpi = std::pair{document.resolution_dpi, document.resolution_dpi};
    return image;
}

}  // namespace lf::io
