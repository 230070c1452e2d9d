// Blend-mode arithmetic over a large RGBA f32 layer: blend_rgb of source over
// backdrop, then straight-alpha source-over, on every core. Reports pixels per
// second (items_per_second).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "color/blend.h"
#include "core/parallel.h"

namespace {

using lf::color::BlendMode;

constexpr std::size_t kPixels = std::size_t{1} << 24;  // 16M
constexpr std::size_t kChunk = 16384;

struct Layers {
    std::vector<float> source, backdrop, out;
    Layers() : source(kPixels * 4), backdrop(kPixels * 4), out(kPixels * 4) {
        // Deterministic, varied colours and partial alpha on both sides.
        std::uint32_t x = 0x9e3779b9u;
        auto next = [&] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return static_cast<float>(x >> 8) / 16777216.0f;
        };
        for (std::size_t i = 0; i < kPixels * 4; ++i) {
            source[i] = next();
            backdrop[i] = next();
        }
    }
};

Layers& layers() {
    static Layers l;
    return l;
}

// The mode is a run-time value, as in the compositor.
void composite(BlendMode mode, const float* src, const float* dst, float* out, std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) {
        const float* s = src + 4 * p;
        const float* b = dst + 4 * p;
        float* o = out + 4 * p;
        const float as = s[3], ab = b[3];
        const auto mixed = lf::color::blend_rgb(mode, {b[0], b[1], b[2]}, {s[0], s[1], s[2]});
        const float ao = as + ab * (1.0f - as);
        const float inv = ao > 0.0f ? 1.0f / ao : 0.0f;
        for (int c = 0; c < 3; ++c) {
            // Where the backdrop is transparent the source shows unblended.
            const float cs = (1.0f - ab) * s[c] + ab * mixed[c];
            o[c] = (as * cs + ab * (1.0f - as) * b[c]) * inv;
        }
        o[3] = ao;
    }
}

void BM_BlendSourceOver(benchmark::State& state, BlendMode mode) {
    Layers& l = layers();
    const float* src = l.source.data();
    const float* dst = l.backdrop.data();
    float* out = l.out.data();
    for (auto _ : state) {
        lf::core::parallel_chunks(kPixels, kChunk, [&](std::size_t, std::size_t b, std::size_t e) {
            composite(mode, src, dst, out, b, e);
        });
        benchmark::DoNotOptimize(out[4 * (kPixels - 1)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixels));
    state.counters["threads"] = lf::core::default_thread_count();
}

BENCHMARK_CAPTURE(BM_BlendSourceOver, Normal, BlendMode::Normal)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlendSourceOver, Multiply, BlendMode::Multiply)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlendSourceOver, SoftLight, BlendMode::SoftLight)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BlendSourceOver, Luminosity, BlendMode::Luminosity)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
