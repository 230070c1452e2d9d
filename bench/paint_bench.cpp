// A linear, dithered gradient laid over an 8192 x 8192 RGBA8 layer by the
// tile-by-tile gradient pass on the worker pool, with and without writing the
// changed rectangles back.

#include <benchmark/benchmark.h>

#include "ops/gradient_fill.h"
#include "core/parallel.h"

namespace {

using lf::ops::GradientParams;
using lf::ops::GradientStyle;
using lf::ops::rgba_stop;
using lf::geom::Rect;
using lf::raster::Surface;

constexpr Rect kArea{0, 0, 8192, 8192};

GradientParams params(const Surface& layer) {
    return GradientParams{
        .layer = layer,
        .gradient = {.style = GradientStyle::Linear, .start = {100, 200}, .end = {8000, 7000}, .dither = true,
                     .stops = {rgba_stop(0, 1, 0, 0, 1), rgba_stop(0.5f, 0, 1, 0, 0.5f), rgba_stop(1, 0, 0, 1, 1)}}};
}

// Argument: worker count (0 = the pool's default).
void BM_GradientPass(benchmark::State& state) {
    const Surface layer(lf::color::kRgba8);
    const GradientParams p = params(layer);
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0)) : lf::core::default_thread_count();
    for (auto _ : state) {
        lf::core::with_thread_count(threads, [&] {
            auto patches = lf::ops::fill_gradient(kArea, p);
            benchmark::DoNotOptimize(patches.data());
        });
    }
    state.SetItemsProcessed(state.iterations() * kArea.area());
    state.counters["threads"] = threads;
}

void BM_GradientPassAndWriteBack(benchmark::State& state) {
    for (auto _ : state) {
        Surface layer(lf::color::kRgba8);
        auto patches = lf::ops::fill_gradient(kArea, params(layer));
        lf::ops::write_patches(layer, patches);
        benchmark::DoNotOptimize(layer.tiles.size());
    }
    state.SetItemsProcessed(state.iterations() * kArea.area());
}

BENCHMARK(BM_GradientPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientPassAndWriteBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
