// Planning a large document for the GPU beside the CPU composite of the same
// document: planning touches layer records only and should cost well under
// 1 % of compositing.

#include <benchmark/benchmark.h>

#include <random>

#include "compose/composite.h"
#include "doc/document.h"
#include "doc/effects.h"
#include "gpu/planner.h"

namespace {

using namespace lf;

// 1,000 layers on a 1024 x 1024 canvas: pixel layers of random size, every
// seventh with a mask, every twentieth an adjustment, 50 with a drop shadow
// and a stroke (their effects switched on or off as asked).
doc::Document big_document(bool effects_on) {
    doc::Document d = doc::Document::new_empty("bench", 1024, 1024, color::ColorMode::Rgb, color::SampleType::U8);
    std::mt19937 rng(1000);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int effect_layers = 0;
    for (int i = 0; i < 1000; ++i) {
        if (i % 20 == 19) {
            const doc::Adjustment a = i % 40 == 19 ? doc::Adjustment(doc::Curves{}) : doc::Adjustment(doc::Invert{});
            doc::Layer l = doc::Layer::create("adjustment", doc::AdjustmentContent{a});
            l.opacity = 0.3f;
            d.layers.push_back(std::move(l));
            continue;
        }
        raster::Surface s(color::kRgba8);
        const int x = pick(900), y = pick(900);
        const float v[4] = {pick(256) / 255.0f, pick(256) / 255.0f, pick(256) / 255.0f, 0.8f};
        s.fill_rect({x, y, x + 16 + pick(120), y + 16 + pick(120)}, v);
        doc::Layer l = doc::Layer::create("pixels", doc::RasterContent{std::move(s)});
        if (i % 7 == 0) {
            doc::LayerMask m = doc::LayerMask::reveal_all();
            const float half[1] = {0.5f};
            m.surface.fill_rect({x, y, x + 32, y + 32}, half);
            l.mask = std::move(m);
        }
        if (i % 19 == 3 && effect_layers < 50) {
            ++effect_layers;
            l.effects.items.push_back(doc::DropShadow{});
            l.effects.items.push_back(doc::Stroke{});
            l.effects.enabled = effects_on;
        }
        d.layers.push_back(std::move(l));
    }
    return d;
}

void BM_PlanDocument(benchmark::State& state) {
    const doc::Document d = big_document(state.range(0) != 0);
    std::size_t steps = 0;
    for (auto _ : state) {
        auto plan = gpu::gpu_plan_notes(d);
        steps = plan ? plan->steps.size() : 0;
        benchmark::DoNotOptimize(plan);
    }
    state.counters["steps"] = static_cast<double>(steps);
}
// 0: the effect layers' effects switched off; 1: switched on (their effect
// chains are planned too). The CPU composite below uses the same documents.
BENCHMARK(BM_PlanDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CpuComposite(benchmark::State& state) {
    const doc::Document d = big_document(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(compose::composite_document(d, d.canvas_rect(), 1024));
}
BENCHMARK(BM_CpuComposite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

