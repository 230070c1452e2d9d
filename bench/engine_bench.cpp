// Command throughput of the engine: property edits of one layer of a
// 200-layer document, each through the whole command road (Engine::execute
// steps 2-14: parameter check, precondition, busy rule, coalesce key, the run
// under fault containment, after-command bookkeeping) of the registered
// layer.setProps, which changes one layer's opacity as one history step
// "Layer Properties".
//
// Counters: commands per second, and the pixel memory all history states hold
// together (tiles counted once by serial): it stays at one document's pixels,
// because history snapshots share unchanged layers and tiles.

#include <benchmark/benchmark.h>

#include <unordered_set>

#include "commands/command_tables.h"
#include "engine/engine.h"
#include "engine/surfaces.h"

namespace {

using namespace lf;
using engine::Json;

doc::Document two_hundred_layers() {
    doc::Document d = doc::Document::new_empty("Bench", 2048, 2048, color::ColorMode::Rgb, color::SampleType::U8);
    for (int i = 0; i < 200; ++i) {
        raster::Surface s(color::kRgba8);
        s.fill_rect({0, 0, 256, 256}, std::array<float, 4>{i / 200.0f, 0.5f, 0.25f, 1});
        d.layers.push_back(doc::Layer::create("Layer " + std::to_string(i), doc::RasterContent{std::move(s)}));
    }
    return d;
}

std::uint64_t history_pixel_bytes(const engine::DocState& s) {
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t bytes = 0;
    const auto add = [&](const doc::Document& d) {
        engine::for_each_document_surface(d, [&](const raster::Surface& surface) {
            for (const auto& [key, tile] : surface.tiles) {
                if (seen.insert(tile->serial).second) bytes += tile->bytes.size();
            }
        });
    };
    add(s.doc());
    for (const auto& st : s.history.undo_states) add(*st.document);
    return bytes;
}

void run_commands(benchmark::State& state, bool coalesce) {
    commands::install();
    std::int64_t commands = 0;
    std::uint64_t history_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine e;
        e.add_document(two_hundred_layers(), std::nullopt);
        std::vector<doc::LayerId> ids;
        for (const auto& l : e.active()->doc().layers) ids.push_back(l.id);
        state.ResumeTiming();
        for (int i = 0; i < 10'000; ++i) {
            Json params{{"layer", ids[static_cast<std::size_t>(i) % ids.size()]}, {"opacity", (i % 100) / 100.0}};
            if (coalesce) params["coalesce"] = "slider";
            auto r = e.execute("layer.setProps", std::move(params));
            if (!r) state.SkipWithError(r.error().message().c_str());
        }
        commands += 10'000;
        state.PauseTiming();
        history_bytes = history_pixel_bytes(*e.active());
        state.ResumeTiming();
    }
    state.counters["commands_per_s"] = benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
    state.counters["history_pixel_MiB"] = static_cast<double>(history_bytes) / (1024.0 * 1024.0);
}

void BM_SetPropsCommands(benchmark::State& state) { run_commands(state, false); }
void BM_SetPropsCommandsCoalesced(benchmark::State& state) { run_commands(state, true); }

BENCHMARK(BM_SetPropsCommands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPropsCommandsCoalesced)->Unit(benchmark::kMillisecond);

}  // namespace
