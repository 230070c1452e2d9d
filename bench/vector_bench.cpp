// Coverage rasterising of large paths on all cores (and one core for scale).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "core/parallel.h"
#include "vector/coverage.h"
#include "vector/live_shape.h"
#include "vector/shape_render.h"

namespace {

using namespace lf;

const geom::Rect kRect{0, 0, 2000, 2000};

doc::Path circle() { return vector::to_path(doc::LiveEllipse{{0, 0, 2000, 2000}}); }

// A closed wavy outline of 500 smooth knots around the centre of the area.
doc::Path wavy_500() {
    doc::Subpath sp;
    sp.closed = true;
    const int n = 500;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = 800 + 150 * std::sin(7 * a) + 60 * std::cos(23 * a);
        const geom::Point p{1000 + r * std::cos(a), 1000 + r * std::sin(a)};
        const geom::Point t{-std::sin(a) * 12, std::cos(a) * 12};
        sp.knots.push_back(doc::Knot{p, p - t, p + t, true});
    }
    doc::Path path;
    path.subpaths.push_back(std::move(sp));
    return path;
}

void run_coverage(benchmark::State& state, const doc::Path& path) {
    for (auto _ : state) {
        auto cov = vector::path_coverage(path, kRect);
        benchmark::DoNotOptimize(cov.data());
    }
    state.SetItemsProcessed(state.iterations() * kRect.area());
}

void BM_PathCoverage_Circle2000(benchmark::State& state) { run_coverage(state, circle()); }
void BM_PathCoverage_Wavy500Anchors(benchmark::State& state) { run_coverage(state, wavy_500()); }
void BM_PathCoverage_Circle2000_OneThread(benchmark::State& state) {
    const doc::Path path = circle();
    core::with_thread_count(1, [&] { run_coverage(state, path); });
}

void BM_RasterizeShape_Circle2000(benchmark::State& state) {
    const doc::Path path = circle();
    const std::optional<doc::Fill> fill = doc::SolidFill{color::Color::rgb(0.2f, 0.5f, 0.9f)};
    for (auto _ : state) {
        auto s = vector::rasterize_path_to_surface(path, fill, std::nullopt, color::kRgba8, kRect);
        benchmark::DoNotOptimize(s.tiles.size());
    }
    state.SetItemsProcessed(state.iterations() * kRect.area());
}

}  // namespace

BENCHMARK(BM_PathCoverage_Circle2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathCoverage_Wavy500Anchors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PathCoverage_Circle2000_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RasterizeShape_Circle2000)->Unit(benchmark::kMillisecond)->UseRealTime();
