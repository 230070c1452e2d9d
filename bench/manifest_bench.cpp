// Writing and reading the manifest of a 5,000-layer document (groups nested
// up to four levels, masks, layer styles, every content kind, document-level
// records), beside nlohmann's own parse and pretty dump of the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "format/manifest/json_nesting.h"
#include "format/manifest/manifest_random.h"
#include "format/manifest/read_manifest.h"
#include "records/write.h"

namespace {

using namespace lf::format::manifest;

std::size_t count_layers(const std::vector<LayerM>& layers) {
    std::size_t n = layers.size();
    for (const LayerM& l : layers)
        if (const auto* g = std::get_if<GroupContentM>(&l.content)) n += count_layers(g->children);
    return n;
}

struct Fixture {
    Manifest manifest;
    std::string text;
    nlohmann::json tree;
    std::size_t layers = 0;
    Fixture() {
        testing::ManifestRandom gen(5000);
        manifest = gen.manifest(0, 0);
        while (layers < 5000) {
            manifest.document.layers.push_back(gen.layer(4));
            layers = count_layers(manifest.document.layers);
        }
        text = lf::records::write_text(manifest);
        tree = nlohmann::json::parse(text);
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void report(benchmark::State& state) {
    const auto& f = fixture();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.text.size()));
    state.counters["MB"] = static_cast<double>(f.text.size()) / 1e6;
    state.counters["layers"] = static_cast<double>(f.layers);
}

// The whole reading path: nesting scan, parse, version check, typed records
// read one layer at a time.
void BM_ReadManifest(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto m = read_manifest_text(f.text);
        if (!m) state.SkipWithError(m.error().message().c_str());
        benchmark::DoNotOptimize(m);
    }
    report(state);
}
BENCHMARK(BM_ReadManifest)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(f.text);
        benchmark::DoNotOptimize(tree);
    }
    report(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

// The pretty text of the records, with the nesting scan the writer applies.
void BM_WriteManifest(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto text = lf::records::write_text(f.manifest);
        if (!json_nesting_within(text)) state.SkipWithError("nested too deep");
        benchmark::DoNotOptimize(text);
    }
    report(state);
}
BENCHMARK(BM_WriteManifest)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto text = f.tree.dump(2);
        benchmark::DoNotOptimize(text);
    }
    report(state);
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
