// Merging through the command road: Merge Down of two small layers on a
// 16384 x 16384 canvas (its cost follows the two layers' area, not the
// canvas), and Merge Visible, Merge Layers and Flatten Image of a 4096 x 4096
// document of ten layers (the whole canvas composited). Each iteration runs
// the command on the same open document and undoes it.

#include <benchmark/benchmark.h>

#include "commands/command_tables.h"
#include "engine/engine.h"
#include "commands/layer/layer_tree_ops.h"

namespace {

using namespace lf;
using engine::Json;

doc::Layer rect_layer(std::string name, const geom::Rect& r, std::array<float, 4> rgba, color::BlendMode mode) {
    raster::Surface s(color::kRgba8);
    s.fill_rect(r, rgba);
    doc::Layer l = doc::Layer::create(std::move(name), doc::RasterContent{std::move(s)});
    l.blend = mode;
    return l;
}

void run_and_undo(benchmark::State& state, engine::Engine& e, std::string_view id) {
    commands::install();
    for (auto _ : state) {
        auto r = e.execute(id, Json::object());
        if (!r) {
            state.SkipWithError(r.error().message().c_str());
            return;
        }
        state.PauseTiming();
        e.undo();
        state.ResumeTiming();
    }
}

void BM_MergeDownSmallLayersOnHugeCanvas(benchmark::State& state) {
    engine::Engine e;
    doc::Document d = doc::Document::new_empty("Huge", 16384, 16384, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(rect_layer("Low", {8000, 8000, 8512, 8512}, {1, 0, 0, 1}, color::BlendMode::Normal));
    d.layers.push_back(rect_layer("Up", {8256, 8256, 8768, 8768}, {0, 0, 1, 0.5f}, color::BlendMode::Multiply));
    e.add_document(std::move(d), std::nullopt);
    run_and_undo(state, e, "layer.mergeDown");
}
BENCHMARK(BM_MergeDownSmallLayersOnHugeCanvas)->Unit(benchmark::kMillisecond);

engine::Engine& ten_layer_engine() {
    static engine::Engine* e = [] {
        auto* engine = new engine::Engine;
        doc::Document d = doc::Document::new_empty("Ten", 4096, 4096, color::ColorMode::Rgb, color::SampleType::U8);
        const color::BlendMode modes[] = {color::BlendMode::Normal, color::BlendMode::Multiply, color::BlendMode::Screen,
                                          color::BlendMode::Overlay};
        for (int i = 0; i < 10; ++i) {
            const std::int32_t o = i * 300;
            d.layers.push_back(rect_layer("L" + std::to_string(i), {o, o, o + 1500, o + 1500},
                                          {i / 10.0f, 0.5f, 1 - i / 10.0f, 0.8f}, modes[i % 4]));
        }
        engine->add_document(std::move(d), std::nullopt);
        return engine;
    }();
    return *e;
}

void BM_MergeVisibleTenLayers(benchmark::State& state) { run_and_undo(state, ten_layer_engine(), "layer.mergeVisible"); }
BENCHMARK(BM_MergeVisibleTenLayers)->Unit(benchmark::kMillisecond);

void BM_FlattenTenLayers(benchmark::State& state) { run_and_undo(state, ten_layer_engine(), "layer.flattenImage"); }
BENCHMARK(BM_FlattenTenLayers)->Unit(benchmark::kMillisecond);

void BM_MergeLayersTenLayers(benchmark::State& state) {
    engine::Engine& e = ten_layer_engine();
    std::vector<doc::LayerId> ids;
    for (const doc::Layer& l : e.active()->doc().layers) ids.push_back(l.id);
    commands::set_layer_selection(e, ids, ids.back());
    run_and_undo(state, e, "layer.mergeLayers");
}
BENCHMARK(BM_MergeLayersTenLayers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
