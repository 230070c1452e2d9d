// Compositor arithmetic: distance fields and blur of large effect regions,
// the adjustment loop, and the per-pixel composite.

#include <benchmark/benchmark.h>

#include <cmath>

#include "compose/adjust.h"
#include "compose/fx_distance.h"
#include "compose/fx_ops.h"
#include "compose/psblend.h"

namespace {

using namespace lf::compose;

// A soft disc filling most of an n x n region.
effects::Map disc(std::size_t n) {
    effects::Map m(n, n);
    const double c = static_cast<double>(n) / 2, r = static_cast<double>(n) * 0.4;
    for (std::size_t y = 0; y < n; ++y)
        for (std::size_t x = 0; x < n; ++x)
            m.at(x, y) = static_cast<float>(std::clamp(r - std::hypot(double(x) - c, double(y) - c), 0.0, 1.0));
    return m;
}

void BM_ExactDistance(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const effects::Map m = disc(n);
    std::vector<std::uint8_t> seeds(n * n);
    for (std::size_t i = 0; i < seeds.size(); ++i) seeds[i] = m.values[i] > effects::INSIDE_EPS;
    for (auto _ : state) benchmark::DoNotOptimize(effects::exact_distance(seeds, n, n));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n));
}
BENCHMARK(BM_ExactDistance)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_InsidePrecise(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const effects::Map m = disc(n);
    for (auto _ : state) benchmark::DoNotOptimize(effects::inside_distance(m, false));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n));
}
BENCHMARK(BM_InsidePrecise)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_ChamferOutside(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const effects::Map m = disc(n);
    for (auto _ : state) benchmark::DoNotOptimize(effects::outside_distance(m, true));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n));
}
BENCHMARK(BM_ChamferOutside)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_Blur(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const effects::Map m = disc(n);
    for (auto _ : state) {
        effects::Map c = m;
        effects::blur(c, 20.0f);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n * n));
}
BENCHMARK(BM_Blur)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_ApplyAdjustment(benchmark::State& state) {
    RgbaF32Buffer b = RgbaF32Buffer::transparent({0, 0, 512, 512});
    for (std::size_t i = 0; i < b.pixels.size(); ++i) {
        const float v = static_cast<float>(i % 997) / 997.0f;
        b.pixels[i] = {v, 1.0f - v, v * 0.5f, 1.0f};
    }
    lf::doc::HueSaturation hs;
    hs.hue = 30;
    hs.saturation = 20;
    hs.ranges[0].saturation = 40;
    const lf::doc::Adjustment kinds[] = {lf::doc::Curves{}, hs, lf::doc::Vibrance{40, 10}};
    const lf::doc::Adjustment& a = kinds[state.range(0)];
    for (auto _ : state) {
        RgbaF32Buffer c = b;
        apply_adjustment(a, c, std::nullopt, lf::color::SampleType::U8);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(b.pixels.size()));
}
BENCHMARK(BM_ApplyAdjustment)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Composite(benchmark::State& state) {
    const auto mode = static_cast<lf::color::BlendMode>(state.range(0));
    std::vector<Pixel> dst(65536, Pixel{0.4f, 0.5f, 0.6f, 0.8f});
    const Pixel src{0.7f, 0.2f, 0.9f, 0.6f};
    for (auto _ : state) {
        for (Pixel& p : dst) p = psblend::composite(mode, p, src, 0.5f);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dst.size()));
}
BENCHMARK(BM_Composite)->Arg(1)->Arg(4)->Arg(14)->Arg(26);

}  // namespace
