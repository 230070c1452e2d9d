// Writing and reading the stored records of layer contents and layer styles:
// a manifest document of about 10 MB made of adjustment, fill, type (many style
// runs), shape and smart-object layers (smart filters), every layer with a
// full layer style of all ten effect kinds, plus the document-level records.
// Beside it nlohmann's parse and dump of the same text, in the same binary.
// A second fixture holds only the content records themselves (no layer
// envelope) to give their own MB/s.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "format/manifest/part_two_random.h"
#include "records/parse.h"
#include "records/read.h"
#include "records/write.h"

namespace {

using namespace lf::format::manifest;

// The content records alone: one list per kind.
struct Contents {
    std::vector<lf::doc::Adjustment> adjustments;
    std::vector<lf::doc::Effect> effects;
    std::vector<lf::doc::Fill> fills;
    std::vector<TextContentM> texts;
    std::vector<ShapeContentM> shapes;
    std::vector<SmartContentM> smarts;
    bool operator==(const Contents&) const = default;
};
LF_REFLECT(Contents, adjustments, effects, fills, texts, shapes, smarts)

template <class T>
struct Fixture {
    T value;
    std::string text;
    nlohmann::json tree;
};

const Fixture<DocM>& doc_fixture() {
    static const Fixture<DocM> f = [] {
        Fixture<DocM> x;
        testing::PartTwoRandom gen(2024);
        x.value = gen.doc(0);
        std::size_t kind = 0;
        while (x.text.size() < 10'000'000) {
            for (int i = 0; i < 200; ++i) x.value.layers.push_back(gen.layer(kind++, 40, 6));
            x.text = lf::records::write_text(x.value);
        }
        x.tree = nlohmann::json::parse(x.text);
        return x;
    }();
    return f;
}

const Fixture<Contents>& contents_fixture() {
    static const Fixture<Contents> f = [] {
        Fixture<Contents> x;
        testing::PartTwoRandom gen(7);
        while (x.text.size() < 10'000'000) {
            for (int i = 0; i < 100; ++i) {
                x.value.adjustments.push_back(gen.adjustment(static_cast<std::size_t>(i)));
                x.value.effects.push_back(gen.effect(static_cast<std::size_t>(i)));
                x.value.fills.push_back(gen.fill(static_cast<std::size_t>(i)));
                if (i % 4 == 0) x.value.texts.push_back(gen.text_content(40));
                if (i % 4 == 1) x.value.shapes.push_back(gen.shape());
                if (i % 4 == 2) x.value.smarts.push_back(gen.smart(6));
            }
            x.text = lf::records::write_text(x.value);
        }
        x.tree = nlohmann::json::parse(x.text);
        return x;
    }();
    return f;
}

template <class T>
void report(benchmark::State& state, const Fixture<T>& f) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.text.size()));
    state.counters["MB"] = static_cast<double>(f.text.size()) / 1e6;
}

template <class T>
void BM_Write(benchmark::State& state, const Fixture<T>& (*fixture)()) {
    const auto& f = fixture();
    for (auto _ : state) {
        std::string text = lf::records::write_text(f.value);
        benchmark::DoNotOptimize(text);
    }
    report(state, f);
}

template <class T>
void BM_Read(benchmark::State& state, const Fixture<T>& (*fixture)()) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto value = lf::records::read_text<T>(f.text);
        if (!value) state.SkipWithError(value.error().message().c_str());
        benchmark::DoNotOptimize(value);
    }
    report(state, f);
}

template <class T>
void BM_NlohmannParse(benchmark::State& state, const Fixture<T>& (*fixture)()) {
    const auto& f = fixture();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(f.text);
        benchmark::DoNotOptimize(tree);
    }
    report(state, f);
}

template <class T>
void BM_NlohmannDump(benchmark::State& state, const Fixture<T>& (*fixture)()) {
    const auto& f = fixture();
    for (auto _ : state) {
        std::string text = f.tree.dump(2);
        benchmark::DoNotOptimize(text);
    }
    report(state, f);
}

BENCHMARK_CAPTURE(BM_Write, document, &doc_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, document, &doc_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannParse, document, &doc_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannDump, document, &doc_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, contents, &contents_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Read, contents, &contents_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannParse, contents, &contents_fixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NlohmannDump, contents, &contents_fixture)->Unit(benchmark::kMillisecond);

}  // namespace
