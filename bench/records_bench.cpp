// Reading and writing a manifest-like JSON text of about 10 MB (nested layer
// records with tagged contents, styles, enumerations, free JSON), beside
// nlohmann's own parse and dump of the same text. The peer comparison of
// writing is BM_WriteTree against BM_NlohmannDump: both write the same value
// tree; BM_WriteRecords (typed records to text) has no peer.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "records/read.h"
#include "records/records_test_random.h"
#include "records/write.h"

namespace {

using namespace lf::records;
using namespace lf::records::testing;

struct Fixture {
    DocM doc;
    std::string text;
    nlohmann::json tree;
    Fixture() {
        RandomRecords gen(99);
        doc = gen.doc(0);
        while (text.size() < 10'000'000) {
            for (int i = 0; i < 500; ++i) doc.layers.push_back(gen.layer());
            text = write_text(doc);
        }
        tree = *parse_json(text);
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fixture().text.size()));
    state.counters["MB"] = static_cast<double>(fixture().text.size()) / 1e6;
}

void BM_ReadRecordsFromText(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto doc = read_text<DocM>(f.text);
        if (!doc) state.SkipWithError(doc.error().message().c_str());
        benchmark::DoNotOptimize(doc);
    }
    report(state);
}
BENCHMARK(BM_ReadRecordsFromText)->Unit(benchmark::kMillisecond);

void BM_ParseTree(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto tree = parse_json(f.text);
        benchmark::DoNotOptimize(tree);
    }
    report(state);
}
BENCHMARK(BM_ParseTree)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsFromTree(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto doc = read_value<DocM>(f.tree);
        benchmark::DoNotOptimize(doc);
    }
    report(state);
}
BENCHMARK(BM_ReadRecordsFromTree)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(f.text);
        benchmark::DoNotOptimize(tree);
    }
    report(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_WriteRecords(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto text = write_text(f.doc);
        benchmark::DoNotOptimize(text);
    }
    report(state);
}
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

// Our writer over the very tree nlohmann dumps below.
void BM_WriteTree(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto text = write_text(f.tree);
        benchmark::DoNotOptimize(text);
    }
    report(state);
}
BENCHMARK(BM_WriteTree)->Unit(benchmark::kMillisecond);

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
