// The ink-space layer stack of CMYK documents beside the RGB layer stack on
// the same layers: one 1024 x 1024 composite in 256-pixel tiles on the pool.
// The CMYK document's layers are CMYK surfaces with a gradient fill rendered
// per plate and native ink adjustments; "with_fallback" adds an adjustment
// (Vibrance) that goes through the RGB compositor and back.

#include <benchmark/benchmark.h>

#include "color/cmyk_transforms.h"
#include "color/convert.h"
#include "compose/cmyk_stack.h"
#include "compose/composite.h"
#include "core/parallel.h"

namespace {

using namespace lf;
using namespace lf::compose;

constexpr std::int32_t kSize = 1024;

doc::Layer solid(color::PixelFormat f, std::span<const float> v, const geom::Rect& r, color::BlendMode mode,
                 float opacity) {
    raster::Surface s(f);
    s.fill_rect(r, v);
    doc::Layer l = doc::Layer::create("solid", doc::RasterContent{s});
    l.blend = mode;
    l.opacity = opacity;
    return l;
}

doc::Document make(color::ColorMode mode, bool fallback) {
    doc::Document d = doc::Document::new_empty("bench", kSize, kSize, mode, color::SampleType::U8);
    const bool cmyk = mode == color::ColorMode::Cmyk;
    const color::PixelFormat f{mode, color::SampleType::U8, true};
    const geom::Rect all = d.canvas_rect();
    const float paper_cmyk[5] = {0, 0, 0, 0, 1}, paper_rgb[4] = {1, 1, 1, 1};
    const float a_cmyk[5] = {0.2f, 0.6f, 0.1f, 0.1f, 0.8f}, a_rgb[4] = {0.8f, 0.3f, 0.7f, 0.8f};
    const float b_cmyk[5] = {0.5f, 0.1f, 0.3f, 0.0f, 1.0f}, b_rgb[4] = {0.4f, 0.8f, 0.6f, 1.0f};
    d.layers.push_back(solid(f, cmyk ? std::span<const float>(paper_cmyk) : paper_rgb, all, color::BlendMode::Normal, 1));
    doc::GradientFill g;
    g.angle = 30;
    doc::Layer fill = doc::Layer::create("gradient", doc::FillContent{g});
    fill.blend = color::BlendMode::Multiply;
    fill.opacity = 0.6f;
    d.layers.push_back(fill);
    d.layers.push_back(solid(f, cmyk ? std::span<const float>(a_cmyk) : a_rgb, {100, 100, 900, 900},
                             color::BlendMode::Multiply, 0.9f));
    d.layers.push_back(solid(f, cmyk ? std::span<const float>(b_cmyk) : b_rgb, {300, 0, 700, 1024},
                             color::BlendMode::Screen, 0.7f));
    doc::Curves curves;
    curves.switch_space(cmyk ? doc::ChannelSpace::Cmyk : doc::ChannelSpace::Rgb);
    curves.master = {{0, 0.05f}, {0.5f, 0.6f}, {1, 0.95f}};
    d.layers.push_back(doc::Layer::create("curves", doc::AdjustmentContent{curves}));
    if (fallback) d.layers.push_back(doc::Layer::create("vibrance", doc::AdjustmentContent{doc::Vibrance{30, 10}}));
    return d;
}

void BM_CmykStack(benchmark::State& state) {
    const doc::Document d = make(color::ColorMode::Cmyk, state.range(0) != 0);
    const PatternCache patterns(d.patterns);
    const CompositeCtx ctx = CompositeCtx::for_document(d, patterns);
    const auto transforms = cmyk_document_transforms(d);
    (void)color::srgb_to_cmyk({0.5f, 0.5f, 0.5f});  // the default transforms are built once per process
    constexpr std::int32_t tile = 256, n = kSize / tile;
    for (auto _ : state) {
        core::parallel_for(static_cast<std::size_t>(n * n), [&](std::size_t t) {
            const auto tx = static_cast<std::int32_t>(t) % n, ty = static_cast<std::int32_t>(t) / n;
            const geom::Rect r{tx * tile, ty * tile, tx * tile + tile, ty * tile + tile};
            const CmykBuffer b =
                color::with_thread_cmyk_transform(transforms, [&] { return composite_cmyk(d.layers, r, ctx); });
            benchmark::DoNotOptimize(b.pixels.data());
        });
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_CmykStack)->ArgName("with_fallback")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RgbStack(benchmark::State& state) {
    const doc::Document d = make(color::ColorMode::Rgb, state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(composite_document(d, d.canvas_rect(), 256).pixels.data());
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_RgbStack)->ArgName("with_vibrance")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
