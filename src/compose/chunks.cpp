#include "compose/chunks.h"

#include <algorithm>
#include <tbb/task_arena.h>

#include "color/cmyk_transforms.h"
#include "compose/cmyk_document.h"
#include "compose/effect_inputs.h"
#include "compose/effects_cache.h"
#include "compose/layer_values.h"
#include "compose/mode_chunk.h"
#include "compose/psblend.h"
#include "core/parallel.h"

namespace lf::compose {

namespace {

struct Env {
    const doc::Document& document;
    const CompositeCtx& ctx;
    color::CmykTransformsPtr cmyk;
    bool lab;
    bool set_lab;  // the ink path leaves the Lab flag alone
};

// Runs `body` with the worker's colour state set for the environment.
template <class F>
auto with_colour_state(const Env& env, F&& body) {
    return color::with_thread_cmyk_transform(env.cmyk, [&] {
        if (!env.set_lab) return body();
        psblend::LabFlagScope lab(env.lab);
        return body();
    });
}

std::int32_t sat_add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

void warm_layer_effects(const Env& env, const doc::Layer& layer) {
    with_colour_state(env, [&] {
        const auto copy = without_effect_hiding_masks(layer);
        (void)EffectsCache::render(copy ? *copy : layer, env.ctx);
        return 0;
    });
}

void warm_up(const Env& env, const geom::Rect& rect) {
    std::vector<const doc::Layer*> layers;
    collect_layers_with_effects(env.document.layers, rect, 0, layers);
    if (layers.size() >= 2)
        core::parallel_for(layers.size(), [&](std::size_t i) { warm_layer_effects(env, *layers[i]); });
    else if (layers.size() == 1)
        warm_layer_effects(env, *layers[0]);
}

// The tiles of band k, left to right.
std::vector<geom::Rect> band_tiles(const geom::Rect& rect, std::int32_t chunk, std::int64_t k) {
    const std::int32_t y0 = sat_add(rect.y0, k * chunk);
    const std::int32_t y1 = std::min(sat_add(y0, chunk), rect.y1);
    std::vector<geom::Rect> tiles;
    for (std::int32_t x = rect.x0; x < rect.x1;) {
        const std::int32_t x1 = std::min(sat_add(x, chunk), rect.x1);
        tiles.push_back({x, y0, x1, y1});
        if (x1 <= x) break;
        x = x1;
    }
    return tiles;
}

// Copies a tile's whole rows into the destination that starts at row `top`.
template <class P>
void copy_tile(const std::vector<P>& result, const geom::Rect& tile, std::int32_t x0, std::int64_t w,
               std::int32_t top, P* dst, std::size_t dst_len) {
    const auto tw = static_cast<std::size_t>(std::int64_t{tile.x1} - tile.x0);
    if (tw == 0) return;
    const std::size_t rows = result.size() / tw;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::int64_t start = (std::int64_t{tile.y0} + static_cast<std::int64_t>(r) - top) * w + (tile.x0 - x0);
        if (start < 0 || static_cast<std::size_t>(start) + tw > dst_len) continue;
        std::copy_n(result.begin() + static_cast<std::ptrdiff_t>(r * tw), tw, dst + start);
    }
}

// A zero-filled output of n pixels. A large buffer is fresh memory from the
// system, and its first write faults in every page: taken by one thread, as
// the vector's own zero fill would, that costs more than compositing a big
// document on every core. So the pool first touches the pages, a slice of
// memory per task, and the zero fill then runs over pages already mapped.
template <class P>
std::vector<P> zeroed_output(std::size_t n) {
    std::vector<P> out;
    constexpr std::size_t kPage = 4096, kSlice = std::size_t{1} << 22, kWorthIt = std::size_t{1} << 24;
    const std::size_t bytes = n * sizeof(P);
    if (bytes >= kWorthIt) {
        out.reserve(n);
        volatile unsigned char* storage = reinterpret_cast<unsigned char*>(out.data());
        core::parallel_chunks(bytes, kSlice, [&](std::size_t, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; i += kPage) storage[i] = 0;
            storage[end - 1] = 0;
        });
    }
    out.resize(n);
    return out;
}

template <class P, class TileFn>
std::vector<P> render_tiles(const Env& env, const geom::Rect& rect, std::int32_t chunk, TileFn&& tile_task) {
    const std::int64_t w = std::int64_t{rect.x1} - rect.x0;
    const std::int64_t h = std::int64_t{rect.y1} - rect.y0;
    warm_up(env, rect);
    std::vector<P> out = zeroed_output<P>(static_cast<std::size_t>(w * h));
    const std::int64_t bands = (h + chunk - 1) / chunk;
    const std::int64_t threads = std::max(1, tbb::this_task_arena::max_concurrency());
    if (bands < 2 * threads) {
        // Few bands: the tiles are the parallel tasks. Each task copies its
        // result straight into its own part of the output (tiles never
        // overlap), so no thread waits for a band to be collected.
        std::vector<geom::Rect> tiles;
        for (std::int64_t k = 0; k < bands; ++k) {
            const std::vector<geom::Rect> band = band_tiles(rect, chunk, k);
            tiles.insert(tiles.end(), band.begin(), band.end());
        }
        core::parallel_for(tiles.size(), [&](std::size_t i) {
            copy_tile(tile_task(tiles[i]), tiles[i], rect.x0, w, rect.y0, out.data(), out.size());
        });
    } else {
        const auto slice = static_cast<std::size_t>(chunk * w);
        core::parallel_for(static_cast<std::size_t>(bands), [&](std::size_t k) {
            const std::size_t begin = k * slice;
            const std::size_t len = std::min(slice, out.size() - begin);
            const std::vector<geom::Rect> tiles = band_tiles(rect, chunk, static_cast<std::int64_t>(k));
            const std::int32_t top = tiles.empty() ? rect.y0 : tiles.front().y0;
            for (const geom::Rect& t : tiles) copy_tile(tile_task(t), t, rect.x0, w, top, out.data() + begin, len);
        });
    }
    return out;
}

std::vector<Pixel> rgba_tile(const Env& env, const geom::Rect& tile) {
    return with_colour_state(env, [&] { return composite_chunk(env.lab, env.document, tile, env.ctx).pixels; });
}

}  // namespace

RgbaF32Buffer render_chunks_parallel(const doc::Document& document, const geom::Rect& rect, std::int32_t chunk,
                                     const CompositeCtx& ctx) {
    const Env env{document, ctx,
                  document.mode == color::ColorMode::Cmyk ? document_cmyk_transforms(document) : nullptr,
                  document.mode == color::ColorMode::Lab, true};
    if (rect.is_empty()) {
        RgbaF32Buffer out;
        out.rect = rect;
        return out;
    }
    chunk = std::max(chunk, 1);
    if (rect.width() <= chunk && rect.height() <= chunk) {
        RgbaF32Buffer out;
        out.rect = rect;
        out.pixels = rgba_tile(env, rect);
        return out;
    }
    RgbaF32Buffer out;
    out.rect = rect;
    out.pixels = render_tiles<Pixel>(env, rect, chunk, [&](const geom::Rect& t) { return rgba_tile(env, t); });
    return out;
}

std::vector<InkPixel> render_chunks_ink(const doc::Document& document, const geom::Rect& rect,
                                        const CompositeCtx& ctx) {
    const Env env{document, ctx, document_cmyk_transforms(document), false, false};
    if (rect.is_empty()) return {};
    const auto tile_task = [&](const geom::Rect& t) {
        return with_colour_state(env, [&] { return composite_chunk_cmyk(document, t, ctx); });
    };
    if (rect.width() <= 256 && rect.height() <= 256) return tile_task(rect);
    return render_tiles<InkPixel>(env, rect, 256, tile_task);
}

}  // namespace lf::compose
