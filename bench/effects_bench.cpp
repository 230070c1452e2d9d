// Layer effects on a large layer: a 4096 x 4096 layer of text-like shapes
// (thin strokes, many edges) with a drop shadow, an outside stroke, an outer
// glow and a bevel, composited on all cores. The first render builds the
// effect maps (and pays the cache's key); the cached render only composites.
// The exact distance transform (used by chiselled bevels) is timed on the
// same layer beside the fast chamfer field and the smooth bevel's maps.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "color/convert.h"
#include "compose/composite.h"
#include "compose/context.h"
#include "compose/effects_cache.h"
#include "compose/fx_distance.h"
#include "compose/fx_maps.h"
#include "doc/document.h"

namespace {

using namespace lf;
using namespace lf::compose;

constexpr std::int32_t kSize = 4096;

// Rows of glyph-like marks: stems, bars and bowls 2 to 4 pixels thick,
// 28 pixels high, in lines 48 pixels apart.
raster::Surface text_like_surface() {
    raster::Surface s(color::kRgba8);
    const float ink[4] = {0.1f, 0.1f, 0.15f, 1};
    std::uint32_t h = 12345;
    const auto next = [&] { return h = h * 1664525u + 1013904223u; };
    for (std::int32_t base = 40; base + 28 < kSize; base += 48) {
        for (std::int32_t x = 24; x + 24 < kSize;) {
            const std::int32_t w = 10 + static_cast<std::int32_t>(next() % 10);
            const std::int32_t t = 2 + static_cast<std::int32_t>(next() % 3);
            switch (next() % 4) {
                case 0:  // stem and bar
                    s.fill_rect({x, base, x + t, base + 28}, ink);
                    s.fill_rect({x, base + 12, x + w, base + 12 + t}, ink);
                    break;
                case 1:  // bowl
                    s.fill_rect({x, base + 8, x + w, base + 8 + t}, ink);
                    s.fill_rect({x, base + 28 - t, x + w, base + 28}, ink);
                    s.fill_rect({x, base + 8, x + t, base + 28}, ink);
                    s.fill_rect({x + w - t, base + 8, x + w, base + 28}, ink);
                    break;
                case 2:  // two stems
                    s.fill_rect({x, base + 8, x + t, base + 28}, ink);
                    s.fill_rect({x + w - t, base, x + w, base + 28}, ink);
                    break;
                default:  // a dot over a stem
                    s.fill_rect({x + w / 2, base, x + w / 2 + t + 1, base + 4}, ink);
                    s.fill_rect({x + w / 2, base + 8, x + w / 2 + t, base + 28}, ink);
            }
            x += w + 4 + static_cast<std::int32_t>(next() % 2) * 10;
        }
    }
    return s;
}

doc::Effects the_style() {
    doc::Effects fx;
    fx.items.push_back(doc::DropShadow{});
    doc::Stroke stroke;
    stroke.stroke.size = 3;
    fx.items.push_back(stroke);
    doc::OuterGlow glow;
    glow.glow.size = 10;
    fx.items.push_back(glow);
    fx.items.push_back(doc::BevelEmboss{});
    return fx;
}

const doc::Document& document() {
    static const doc::Document d = [] {
        auto doc = doc::Document::new_empty("effects", kSize, kSize, color::ColorMode::Rgb, color::SampleType::U8);
        doc::Layer text = doc::Layer::create("text", doc::RasterContent{text_like_surface()});
        text.effects = the_style();
        doc.layers.push_back(std::move(text));
        return doc;
    }();
    return d;
}

const effects::Map& layer_shape() {
    static const effects::Map m = [] {
        const auto& surface = document().layers[0].content_as<doc::RasterContent>()->surface;
        effects::Map shape(kSize, kSize);
        std::vector<std::array<float, 4>> px(static_cast<std::size_t>(kSize) * kSize);
        surface.read_rgba_f32({0, 0, kSize, kSize}, px, color::pixel_to_srgb);
        for (std::size_t i = 0; i < px.size(); ++i) shape.values[i] = px[i][3];
        return shape;
    }();
    return m;
}

// Everything from scratch: the effects cache is emptied before each composite.
void BM_FirstRender(benchmark::State& state) {
    const auto& doc = document();
    for (auto _ : state) {
        state.PauseTiming();
        EffectsCache::purge();
        state.ResumeTiming();
        benchmark::DoNotOptimize(composite_document(doc, doc.canvas_rect(), 256));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}
BENCHMARK(BM_FirstRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The effect maps come from the cache.
void BM_CachedRender(benchmark::State& state) {
    const auto& doc = document();
    EffectsCache::purge();
    composite_document(doc, doc.canvas_rect(), 256);
    const auto before = EffectsCache::stats().renders;
    for (auto _ : state) benchmark::DoNotOptimize(composite_document(doc, doc.canvas_rect(), 256));
    state.counters["renders"] = static_cast<double>(EffectsCache::stats().renders - before);
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}
BENCHMARK(BM_CachedRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same layer without its style: what compositing costs without effects.
void BM_PlainRender(benchmark::State& state) {
    static const doc::Document plain = [] {
        doc::Document d = document();
        d.layers.edit(0, [](doc::Layer& l) { l.effects.items.clear(); });
        return d;
    }();
    for (auto _ : state) benchmark::DoNotOptimize(composite_document(plain, plain.canvas_rect(), 256));
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}
BENCHMARK(BM_PlainRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The maps of the style alone (what a first render adds to a cached one).
void BM_BuildMaps(benchmark::State& state) {
    const auto& shape = layer_shape();
    const auto& layer = document().layers[0];
    const effects::PatternSource none = [](std::string_view, std::string_view) -> const effects::PatternSampler* {
        return nullptr;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(effects::build_maps(layer, shape, {0, 0, kSize, kSize}, 120, 30, {}, none));
    }
}
BENCHMARK(BM_BuildMaps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The exact Euclidean transform over the whole layer (chiselled bevels run
// two of them), beside the chamfer field that strokes and glows use.
void BM_ExactDistanceOnLayer(benchmark::State& state) {
    const auto& shape = layer_shape();
    std::vector<std::uint8_t> seeds(shape.size());
    for (std::size_t i = 0; i < seeds.size(); ++i) seeds[i] = shape.values[i] > effects::INSIDE_EPS;
    for (auto _ : state) benchmark::DoNotOptimize(effects::exact_distance(seeds, kSize, kSize));
    state.SetItemsProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}
BENCHMARK(BM_ExactDistanceOnLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChiselInsideFieldOnLayer(benchmark::State& state) {
    const auto& shape = layer_shape();
    for (auto _ : state) benchmark::DoNotOptimize(effects::inside_distance(shape, false));
}
BENCHMARK(BM_ChiselInsideFieldOnLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FastOutsideFieldOnLayer(benchmark::State& state) {
    const auto& shape = layer_shape();
    for (auto _ : state) benchmark::DoNotOptimize(effects::outside_distance(shape, true));
}
BENCHMARK(BM_FastOutsideFieldOnLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
