// A drag painted live on a 4096 x 4096 opaque layer: the first two samples
// start the live stroke (not timed), then 32 frames of 4 samples each are fed
// while the canvas holds the working document between frames, as it does
// when it composites it. Plain strokes repaint only the last tail and the new
// part each frame; with a symmetry path in use the whole touched area of both
// strokes is repainted every frame, so that drag costs more as it grows.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/live_stroke.h"

namespace {

using namespace lf;
using engine::Json;

constexpr int kSize = 4096;

void open_canvas(engine::Engine& e, bool mirrored) {
    raster::Surface s(color::kRgba8);
    const std::array<float, 4> paper{0.9f, 0.9f, 0.85f, 1};
    s.fill_rect(geom::Rect{0, 0, kSize, kSize}, paper);
    doc::Document d = doc::Document::new_empty("Canvas", kSize, kSize, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(doc::Layer::create("Paint", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    if (mirrored) e.active()->symmetry = engine::SymmetryPath{"work", {{kSize / 2.0, 0, kSize / 2.0, kSize}}};
}

// A loop of samples 6 px apart over the left half, pen pressure varying, 8 ms apart.
std::vector<engine::StrokePoint> drag(std::size_t n) {
    std::vector<engine::StrokePoint> out;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(i) * 0.02;
        out.push_back(engine::StrokePoint{1000 + 600 * std::cos(a), 2000 + 600 * std::sin(a), 8.0 * i,
                                          0.6f + 0.4f * static_cast<float>(std::sin(a * 3))});
    }
    return out;
}

void BM_LiveDrag(benchmark::State& state) {
    const bool mirrored = state.range(0) != 0;
    engine::Engine e;
    open_canvas(e, mirrored);
    const auto points = drag(2 + 32 * 4);
    Json first = Json::array();
    for (std::size_t i = 0; i < 2; ++i) first.push_back(Json::array({points[i].x, points[i].y, points[i].pressure}));
    const Json params = {{"points", first}, {"size", 40}, {"hardness", 0.5}, {"spacing", 0.1}, {"seed", 5}};
    for (auto _ : state) {
        state.PauseTiming();
        auto live = engine::begin_live_stroke(e, "paint.stroke", params);
        if (!live) {
            state.SkipWithError(live.error().message().c_str());
            return;
        }
        state.ResumeTiming();
        for (std::size_t i = 2; i < points.size(); i += 4) {
            const auto shown = live->working_document();
            auto r = live->feed(std::span(points).subspan(i, 4));
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * 32);
    state.SetLabel("items = frames");
}
BENCHMARK(BM_LiveDrag)->Arg(0)->Arg(1)->ArgNames({"mirrored"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
