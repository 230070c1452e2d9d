// Region reads and writes of a 4096 x 4096 surface as f32 values, each beside
// a plain memcpy of the same number of bytes (the f32 region's size), so the
// ratio of the two is the cost of going through the tiles and the sample
// conversion.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "raster/surface.h"

namespace {

using lf::color::PixelFormat;
using lf::geom::Rect;
using lf::raster::Surface;

constexpr std::int32_t kSide = 4096;
constexpr Rect kArea{0, 0, kSide, kSide};

Surface make_surface(PixelFormat f) {
    Surface s(f);
    std::vector<float> values(f.channel_count() * kSide * kSide);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (float& v : values) v = u(rng);
    s.write_f32(kArea, values);
    return s;
}

std::size_t region_bytes(PixelFormat f) { return f.channel_count() * sizeof(float) * kSide * kSide; }

void BM_ReadF32(benchmark::State& state, PixelFormat f) {
    const Surface s = make_surface(f);
    std::vector<float> out;
    s.read_f32_into(kArea, out);
    for (auto _ : state) {
        s.read_f32_into(kArea, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * region_bytes(f)));
}

void BM_WriteF32(benchmark::State& state, PixelFormat f) {
    Surface s = make_surface(f);
    const std::vector<float> values = s.read_f32(kArea);
    for (auto _ : state) {
        s.write_f32(kArea, values);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * region_bytes(f)));
}

// The same number of bytes as the f32 region of the format, copied by memcpy.
void BM_Memcpy(benchmark::State& state, PixelFormat f) {
    const std::size_t n = region_bytes(f);
    std::vector<std::uint8_t> src(n, 1), dst(n, 0);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

BENCHMARK_CAPTURE(BM_ReadF32, rgba8, lf::color::kRgba8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteF32, rgba8, lf::color::kRgba8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadF32, rgba_f32, lf::color::kRgbaF32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteF32, rgba_f32, lf::color::kRgbaF32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memcpy, region_256MiB, lf::color::kRgba8)->Unit(benchmark::kMillisecond);

}  // namespace
