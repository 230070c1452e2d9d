// BLAKE3 throughput beside Debian's b3sum on the same data, and zstd entry
// compression of a document's worth of tiles.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "format/blake3.h"
#include "format/zstd_entry.h"

namespace {

using lf::format::Bytes;

constexpr std::size_t kGiB = std::size_t{1} << 30;

const Bytes& gib_of_data() {
    static const Bytes data = [] {
        Bytes b(kGiB);
        std::uint64_t x = 0x9E3779B97F4A7C15ull;
        for (std::size_t i = 0; i < b.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(b.data() + i, &x, 8);
        }
        return b;
    }();
    return data;
}

// The same gigabyte as a file, for b3sum; removed at exit.
const std::string& gib_file() {
    static const std::string path = [] {
        std::string p = "/tmp/lf_format_bench_" + std::to_string(getpid()) + ".bin";
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(gib_of_data().data()), static_cast<std::streamsize>(kGiB));
        std::atexit([] { std::remove(("/tmp/lf_format_bench_" + std::to_string(getpid()) + ".bin").c_str()); });
        return p;
    }();
    return path;
}

void BM_Blake3_1GiB(benchmark::State& state) {
    const Bytes& data = gib_of_data();
    for (auto _ : state) benchmark::DoNotOptimize(lf::format::blake3(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kGiB));
}
BENCHMARK(BM_Blake3_1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Blake3_1GiB_OneThread(benchmark::State& state) {
    const Bytes& data = gib_of_data();
    const auto backend = static_cast<lf::format::Blake3Backend>(state.range(0));
    if (!lf::format::blake3_backend_supported(backend)) {
        state.SkipWithError("backend not supported on this CPU");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(lf::format::blake3_with(data, backend, false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kGiB));
}
BENCHMARK(BM_Blake3_1GiB_OneThread)
    ->ArgName("backend(0=portable,1=sse41,2=avx2,3=avx512)")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peer comparison: b3sum and our own lf_b3sum (built beside this
// benchmark) as whole processes over the same gigabyte in a file (page cache
// warm), each started the same way; Arg is --num-threads (0: all cores).
// The in-memory figures above have no peer.
void run_hasher_process(benchmark::State& state, const std::string& program) {
    const std::string& file = gib_file();
    const std::string threads = state.range(0) ? " --num-threads " + std::to_string(state.range(0)) : "";
    const std::string cmd = program + threads + " " + file + " >/dev/null";
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("b3sum failed");  // warms the page cache
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (rc != 0) state.SkipWithError("b3sum failed");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kGiB));
}

void BM_B3sum_1GiB(benchmark::State& state) {
    if (std::system("command -v b3sum >/dev/null 2>&1") != 0) {
        state.SkipWithError("b3sum not installed");
        return;
    }
    run_hasher_process(state, "b3sum --no-names");
}
BENCHMARK(BM_B3sum_1GiB)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_OurB3sum_1GiB(benchmark::State& state) { run_hasher_process(state, LF_B3SUM_PROGRAM); }
BENCHMARK(BM_OurB3sum_1GiB)->ArgName("threads")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

// 256 tiles of 256 x 256 RGBA8 that look like a photograph: smooth shading,
// a little sensor noise, and an opaque alpha channel.
const std::vector<Bytes>& tiles() {
    static const std::vector<Bytes> t = [] {
        std::vector<Bytes> out(256);
        std::uint32_t seed = 12345;
        for (std::size_t k = 0; k < out.size(); ++k) {
            Bytes& tile = out[k];
            tile.resize(256 * 256 * 4);
            const double tx = static_cast<double>(k % 16) * 256, ty = static_cast<double>(k / 16) * 256;
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const double gx = tx + x, gy = ty + y;
                    seed = seed * 1664525u + 1013904223u;
                    const int noise = static_cast<int>(seed >> 29) - 4;
                    std::uint8_t* p = tile.data() + (static_cast<std::size_t>(y) * 256 + x) * 4;
                    const double base[3] = {128 + 100 * std::sin(gx / 700.0), 128 + 90 * std::cos(gy / 500.0),
                                            128 + 80 * std::sin((gx + gy) / 900.0)};
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(std::clamp(base[c] + noise, 0.0, 255.0));
                    p[3] = 255;
                }
            }
        }
        return out;
    }();
    return t;
}

constexpr std::int64_t kTileBytes = 256 * 256 * 4;

void BM_Zstd_Compress_256Tiles(benchmark::State& state) {
    const auto& t = tiles();
    std::vector<Bytes> frames(t.size());
    for (auto _ : state) {
        lf::core::parallel_for(t.size(), [&](std::size_t i) { frames[i] = lf::format::compress_entry(t[i]); });
        benchmark::ClobberMemory();
    }
    std::size_t stored = 0;
    for (const auto& f : frames) stored += f.size();
    state.counters["ratio"] = static_cast<double>(t.size() * kTileBytes) / static_cast<double>(stored);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTileBytes * 256);
}
BENCHMARK(BM_Zstd_Compress_256Tiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Zstd_Decompress_256Tiles(benchmark::State& state) {
    const auto& t = tiles();
    std::vector<Bytes> frames(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) frames[i] = lf::format::compress_entry(t[i]);
    std::vector<Bytes> out(t.size());
    for (auto _ : state) {
        lf::core::parallel_for(t.size(), [&](std::size_t i) {
            out[i] = std::move(*lf::format::decode_zstd_exact(frames[i], kTileBytes, "tile"));
        });
        benchmark::ClobberMemory();
    }
    if (out != t) state.SkipWithError("round trip differs");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTileBytes * 256);
}
BENCHMARK(BM_Zstd_Decompress_256Tiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Naming the same 256 tiles: one BLAKE3 per tile, tiles in parallel.
void BM_Blake3_256Tiles(benchmark::State& state) {
    const auto& t = tiles();
    std::vector<lf::format::Blake3Digest> digests(t.size());
    for (auto _ : state) {
        lf::core::parallel_for(t.size(), [&](std::size_t i) { digests[i] = lf::format::blake3(t[i]); });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTileBytes * 256);
}
BENCHMARK(BM_Blake3_256Tiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
