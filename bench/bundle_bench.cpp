// Saving and opening a large document as a bundle, beside libzstd at level 1
// compressing and decompressing the same tile bytes (one frame per tile, on
// the same number of threads, in this binary), then an unchanged document's
// second write through its write state. Peak resident memory is reported.
//
// The canvas side and layer count default to 10000 and 10; set
// LF_BUNDLE_BENCH_SIDE / LF_BUNDLE_BENCH_LAYERS to run smaller on a shared
// machine.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include "doc/document.h"
#include "format/bundle/bundle_loader.h"
#include "format/bundle/bundle_writer.h"

namespace {

using namespace lf;

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1, std::atoi(v)) : fallback;
}

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

unsigned worker_count() { return std::min(32u, std::max(1u, std::thread::hardware_concurrency())); }

// Smooth gradients with a little noise: compresses like a photograph, not
// like flat colour or white noise.
const doc::Document& big_document() {
    static const doc::Document d = [] {
        const int side = env_int("LF_BUNDLE_BENCH_SIDE", 10000);
        const int layers = env_int("LF_BUNDLE_BENCH_LAYERS", 10);
        auto doc = doc::Document::new_empty("big", side, side, color::ColorMode::Rgb, color::SampleType::U8);
        const int tiles = (side + 255) / 256;
        for (int l = 0; l < layers; ++l) {
            raster::Surface s(color::kRgba8);
            std::vector<std::pair<int, int>> keys;
            for (int ty = 0; ty < tiles; ++ty)
                for (int tx = 0; tx < tiles; ++tx) keys.emplace_back(tx, ty);
            std::vector<std::shared_ptr<raster::Tile>> made(keys.size());
            tbb::parallel_for(std::size_t{0}, keys.size(), [&](std::size_t i) {
                auto tile = std::make_shared<raster::Tile>(std::size_t{65536 * 4});
                std::uint32_t x = static_cast<std::uint32_t>(i * 2654435761u + l * 40503u + 1);
                const auto [tx, ty] = keys[i];
                for (int y = 0; y < 256; ++y)
                    for (int xx = 0; xx < 256; ++xx) {
                        x ^= x << 13;
                        x ^= x >> 17;
                        x ^= x << 5;
                        const int gx = tx * 256 + xx, gy = ty * 256 + y;
                        std::uint8_t* p = tile->bytes.data() + (y * 256 + xx) * 4;
                        p[0] = static_cast<std::uint8_t>((gx / 8 + l * 20) + (x & 3));
                        p[1] = static_cast<std::uint8_t>((gy / 8 + l * 7) + ((x >> 2) & 3));
                        p[2] = static_cast<std::uint8_t>(((gx + gy) / 16) + ((x >> 4) & 7));
                        p[3] = 255;
                    }
                made[i] = std::move(tile);
            });
            for (std::size_t i = 0; i < keys.size(); ++i) s.tiles.emplace(raster::TileKey{keys[i].first, keys[i].second}, made[i]);
            doc.layers.push_back(doc::Layer::create("layer", doc::RasterContent{std::move(s)}));
        }
        return doc;
    }();
    return d;
}

std::vector<const raster::Tile*> all_tiles() {
    std::vector<const raster::Tile*> out;
    for (const auto& layer : big_document().layers)
        for (const auto& [key, tile] : layer.content_as<doc::RasterContent>()->surface.tiles) out.push_back(tile.get());
    return out;
}

void BM_SaveBundle(benchmark::State& state) {
    const auto& d = big_document();
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = format::save_bundle(d);
        if (!bytes) state.SkipWithError(bytes.error().message().c_str());
        size = bytes ? bytes->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    state.counters["archive_MB"] = static_cast<double>(size) / 1e6;
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_SaveBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ZstdLevel1Compress(benchmark::State& state) {
    const auto tiles = all_tiles();
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, worker_count());
    std::vector<std::vector<std::uint8_t>> frames(tiles.size());
    for (auto _ : state) {
        tbb::parallel_for(std::size_t{0}, tiles.size(), [&](std::size_t i) {
            const auto& raw = tiles[i]->bytes;
            frames[i].resize(ZSTD_compressBound(raw.size()));
            frames[i].resize(ZSTD_compress(frames[i].data(), frames[i].size(), raw.data(), raw.size(), 1));
        });
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_ZstdLevel1Compress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_LoadBundle(benchmark::State& state) {
    auto bytes = format::save_bundle(big_document());
    if (!bytes) {
        state.SkipWithError(bytes.error().message().c_str());
        return;
    }
    for (auto _ : state) {
        auto loaded = format::load_bundle_from_bytes(*bytes);
        if (!loaded) state.SkipWithError(loaded.error().message().c_str());
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_LoadBundle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ZstdDecompress(benchmark::State& state) {
    const auto tiles = all_tiles();
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, worker_count());
    std::vector<std::vector<std::uint8_t>> frames(tiles.size());
    tbb::parallel_for(std::size_t{0}, tiles.size(), [&](std::size_t i) {
        const auto& raw = tiles[i]->bytes;
        frames[i].resize(ZSTD_compressBound(raw.size()));
        frames[i].resize(ZSTD_compress(frames[i].data(), frames[i].size(), raw.data(), raw.size(), 1));
    });
    std::vector<std::vector<std::uint8_t>> out(tiles.size());
    for (auto _ : state) {
        tbb::parallel_for(std::size_t{0}, tiles.size(), [&](std::size_t i) {
            out[i].resize(65536 * 4);
            ZSTD_decompress(out[i].data(), out[i].size(), frames[i].data(), frames[i].size());
        });
    }
    state.counters["peak_MB"] = peak_mb();
}
BENCHMARK(BM_ZstdDecompress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_SecondWriteThroughWriteState(benchmark::State& state) {
    format::BundleWriteState ws;
    if (!format::write_bundle_zip(ws, big_document(), {})) {
        state.SkipWithError("first write failed");
        return;
    }
    for (auto _ : state) {
        auto bytes = format::write_bundle_zip(ws, big_document(), {});
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["tiles_hashed"] = static_cast<double>(ws.tiles_hashed);
    state.counters["entries_compressed"] = static_cast<double>(ws.entries_compressed);
}
BENCHMARK(BM_SecondWriteThroughWriteState)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
