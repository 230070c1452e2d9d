// prefs.set through the whole command road: every call writes the record as
// a tree, places each value, reads the tree back, and answers from a fresh
// view. One key, and a patch of 20 keys across several sections. There is no
// peer for the preference road; the figure is the time per call.

#include <benchmark/benchmark.h>

#include "commands/command_tables.h"
#include "engine/engine.h"

namespace {

using lf::engine::Json;

void prefs_set(benchmark::State& state, const Json& params) {
    lf::commands::install();
    lf::engine::Engine e;
    for (auto _ : state) {
        auto r = e.execute("prefs.set", params);
        if (!r) state.SkipWithError("prefs.set refused");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PrefsSetOneKey(benchmark::State& state) {
    prefs_set(state, Json{{"path", "performance.historyStates"}, {"value", 40}});
}

void BM_PrefsSetTwentyKeys(benchmark::State& state) {
    const Json values{{"general.beepWhenDone", true},
                      {"general.colorPicker", "system"},
                      {"interface.theme", "ocean"},
                      {"interface.uiScale", "150"},
                      {"interface.language", "en"},
                      {"interface.canvasCustomColor", "#202020"},
                      {"tools.overscroll", false},
                      {"fileHandling.autosaveMinutes", 5},
                      {"fileHandling.recentFileCount", 30},
                      {"export.jpegQuality", 90},
                      {"performance.historyStates", 40},
                      {"performance.memoryUsageMb", 4096},
                      {"performance.renderingMode", "cpu"},
                      {"cursors.brushPreviewColor", "#00ff00"},
                      {"unitsAndRulers.rulers", "mm"},
                      {"guidesGridAndSlices.gridlineEvery", 2.5},
                      {"type.recentFonts", 20},
                      {"rawDefaults.bitDepth", "8"},
                      {"integrations.controlPort", 8080},
                      {"shortcuts.file.new", "cmd+alt+n"}};
    prefs_set(state, Json{{"values", values}});
}

}  // namespace

BENCHMARK(BM_PrefsSetOneKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefsSetTwentyKeys)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
