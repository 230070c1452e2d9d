// Brush tip masks and stamps: one stamp of the circular tip and of a large
// sampled tip at several diameters (the pyramid keeps a small stamp's cost
// independent of the tile's resolution), the stamps of a fully dynamic brush,
// and the procedural texture patterns.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "paint/procedural_texture.h"
#include "paint/stamp_generator.h"
#include "paint/tip_mask.h"

namespace {

using namespace lf::paint;

GrayTile big_tile() {
    const std::uint32_t n = 1024;
    GrayTile t{n, n, std::vector<std::uint16_t>(std::size_t{n} * n)};
    for (std::uint32_t y = 0; y < n; ++y)
        for (std::uint32_t x = 0; x < n; ++x) {
            const double d = std::hypot(x - 512.0, y - 512.0) / 512.0;
            t.samples[std::size_t{y} * n + x] = d < 1 ? static_cast<std::uint16_t>((1 - d) * 65535) : 0;
        }
    return t;
}

void run_stamp(benchmark::State& state, const BrushTip& tip) {
    DabStamp s;
    s.x = 1000.3;
    s.y = 700.6;
    s.radius = static_cast<float>(state.range(0)) / 2;
    s.angle = 0.4f;
    s.roundness = 0.7f;
    const auto rect = stamp_rect(tip, s, false);
    std::vector<float> out;
    for (auto _ : state) {
        tip.rasterize_stamp(s, false, rect, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * rect.area());
}

void BM_CircularStamp(benchmark::State& state) {
    BrushSettings b;
    b.hardness = 0.5f;
    run_stamp(state, BrushTip::build(b));
}
BENCHMARK(BM_CircularStamp)->Arg(8)->Arg(64)->Arg(512);

void BM_SampledStamp(benchmark::State& state) {
    BrushSettings b;
    b.tip = SampledTip{big_tile()};
    static const BrushTip tip = BrushTip::build(b);
    run_stamp(state, tip);
}
BENCHMARK(BM_SampledStamp)->Arg(8)->Arg(64)->Arg(512);

void BM_TipPyramid(benchmark::State& state) {
    const GrayTile t = big_tile();
    for (auto _ : state) benchmark::DoNotOptimize(build_tip_pyramid(t));
}
BENCHMARK(BM_TipPyramid)->Unit(benchmark::kMillisecond);

void BM_DynamicStamps(benchmark::State& state) {
    BrushSettings b;
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.size.jitter = 0.5f;
    b.shape_dynamics.angle.jitter = 1;
    b.scattering.enabled = true;
    b.scattering.scatter.jitter = 1;
    b.scattering.count = 4;
    b.transfer.enabled = true;
    b.transfer.flow.jitter = 1;
    b.color_dynamics.enabled = true;
    b.color_dynamics.hue_jitter = 0.3f;
    StampGenerator g(b);
    std::vector<DabStamp> out;
    out.reserve(4096);
    std::uint64_t i = 0;
    for (auto _ : state) {
        out.clear();
        for (int k = 0; k < 1000; ++k, ++i) {
            Dab d;
            d.x = static_cast<double>(i);
            d.index = i;
            g.stamps_for_dab(d, out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DynamicStamps);

void BM_ProceduralTexture(benchmark::State& state) {
    const auto style = static_cast<PaperTexture>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(procedural_texture(style, 512, 3));
}
BENCHMARK(BM_ProceduralTexture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
