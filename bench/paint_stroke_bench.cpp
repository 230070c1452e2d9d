// Brush strokes: a long stroke of a soft 100 px brush across a 4096 x 4096
// RGBA8 layer. Dab placement with rasterising into coverage tiles (dabs per
// second), the whole-stroke render (place, rasterise, composite), and live
// frames of eight samples each (with the finish preview); on all cores
// (threads 0) and on one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/parallel.h"
#include "paint/brush_stroke.h"
#include "raster/surface.h"

namespace {

using namespace lf;
using namespace lf::paint;

BrushSettings soft_brush() {
    BrushSettings s;
    s.size = 100;
    s.hardness = 0;
    s.spacing = 0.1f;
    s.flow = 0.5f;
    s.opacity = 0.8f;
    s.color = {0.8f, 0.2f, 0.1f, 1};
    s.seed = 42;
    return s;
}

// Corner to corner with a wave, a sample every ~10 px, pressure varying.
std::vector<StrokePoint> long_stroke() {
    std::vector<StrokePoint> out;
    const int n = 560;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / (n - 1);
        StrokePoint p;
        p.x = 100 + t * 3896;
        p.y = 2048 + 1500 * std::sin(t * 9.0);
        p.time = i * 8.0;
        p.pressure = 0.6f + 0.4f * static_cast<float>(std::sin(i * 0.05));
        out.push_back(p);
    }
    return out;
}

raster::Surface layer() {
    raster::Surface s(color::kRgba8);
    s.fill_rect({0, 0, 4096, 4096}, std::vector<float>{0.9f, 0.9f, 0.85f, 1.0f});
    return s;
}

void in_threads(benchmark::State& state, const std::function<void()>& fn) {
    const int threads = static_cast<int>(state.range(0));
    if (threads == 0) {
        fn();
    } else {
        core::with_thread_count(threads, fn);
    }
}

void BM_StrokeDabs(benchmark::State& state) {
    const BrushSettings s = soft_brush();
    const std::vector<StrokePoint> points = long_stroke();
    std::size_t dabs = 0;
    in_threads(state, [&] {
        for (auto _ : state) {
            BrushStroke stroke(s, color::kRgba8, 1);
            stroke.add_points(points);
            stroke.finish();
            dabs = stroke.pending_main().size();
            stroke.commit_dabs();
            benchmark::DoNotOptimize(stroke.bounds());
        }
    });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * dabs));
    state.counters["dabs"] = static_cast<double>(dabs);
}

void BM_StrokeRender(benchmark::State& state) {
    const BrushSettings s = soft_brush();
    const std::vector<StrokePoint> points = long_stroke();
    const raster::Surface base = layer();
    in_threads(state, [&] {
        for (auto _ : state) {
            raster::Surface target = base;
            benchmark::DoNotOptimize(render_brush_stroke(target, s, points, nullptr, false, 1));
        }
    });
}

void BM_StrokeLiveFrames(benchmark::State& state) {
    const BrushSettings s = soft_brush();
    const std::vector<StrokePoint> points = long_stroke();
    const raster::Surface base = layer();
    const std::size_t batch = 8;
    in_threads(state, [&] {
        for (auto _ : state) {
            raster::Surface target = base;
            BrushStroke stroke(s, base.format, 1);
            geom::Rect tail{};
            for (std::size_t i = 0; i < points.size(); i += batch) {
                stroke.add_points(std::span(points).subspan(i, std::min(batch, points.size() - i)));
                stroke.commit_dabs();
                if (!tail.is_empty()) {
                    target.write_f32(tail, base.read_f32(tail));
                    stroke.mark_dirty(tail);
                }
                stroke.composite(base, target, nullptr, false, false);
                tail = geom::Rect{};
                if (auto preview = stroke.preview_finish()) tail = preview->composite(base, target, nullptr, false, false);
            }
        }
    });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ((points.size() + batch - 1) / batch)));
}

}  // namespace

BENCHMARK(BM_StrokeDabs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrokeRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrokeLiveFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
