// A 5 x 5 box-blur plug-in written in C, run on our interpreter, on wabt's
// wasm-interp (the same .wasm file, its `bench` export makes the samples and
// blurs them in both), and as the same loop compiled natively. One thread.

#include <benchmark/benchmark.h>

#include "core/parallel.h"
#include "plugins/plugin_filter.h"
#include "plugins/plugin_instance.h"
#include "plugins/plugin_loader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace lf::plugins;

constexpr int kSize = 512;

fs::path build_blur(int bench_size, const char* name) {
    {
        fs::path out = fs::temp_directory_path() / name;
        std::string cmd = "clang-14 --target=wasm32 -nostdlib -O2 -mbulk-memory -fuse-ld=lld -Wl,--no-entry"
                          " -Wl,--export=bl_abi_version -Wl,--export=bl_manifest -Wl,--export=bl_alloc"
                          " -Wl,--export=bl_filter -Wl,--export=bench -DBENCH_SIZE=" + std::to_string(bench_size) +
                          " -o " + out.string() + " " + (fs::path(LF_TEST_DATA) / "plugins" / "box_blur.c").string();
        if (std::system(cmd.c_str()) != 0) std::abort();
        return out;
    }
}

const fs::path& blur_wasm() {
    static const fs::path path = build_blur(kSize, "lf_bench_box_blur.wasm");
    return path;
}

void BM_BoxBlur_Ours(benchmark::State& state) {
    auto plugin = load_plugin_file(blur_wasm(), {});
    if (!plugin) {
        state.SkipWithError(plugin.error().message().c_str());
        return;
    }
    for (auto _ : state) {
        auto guard = RunGuard::with_time_limit(600000);
        auto in = instantiate_plugin(*plugin, guard);
        auto fn = typed_export(*in, "bench", ExportSignature::AbiVersion);
        auto r = call_metered(*in, *fn, {}, ~std::uint64_t(0), guard);
        if (!r) state.SkipWithError(r.error().message().c_str());
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_BoxBlur_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BoxBlur_WasmInterp(benchmark::State& state) {
    const std::string cmd = "wasm-interp --run-all-exports " + blur_wasm().string() + " > /dev/null 2>&1";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        auto end = std::chrono::steady_clock::now();
        if (rc == -1) state.SkipWithError("wasm-interp did not run");
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_BoxBlur_WasmInterp)->Unit(benchmark::kMillisecond)->UseManualTime();

// The plug-in's loops, compiled for this machine.
unsigned native_bench(std::vector<float>& p, std::vector<float>& tmp) {
    const int w = kSize + 4, h = kSize + 4, ch = 4;
    for (int i = 0; i < w * h * ch; ++i) p[i] = static_cast<float>((static_cast<unsigned>(i) * 7919u) % 255u) / 255.0f;
    for (int i = 0; i < w * h * ch; ++i) tmp[i] = p[i];
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x)
            for (int c = 0; c < ch; ++c) {
                float sum = 0.0f;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) sum += tmp[((y + dy) * w + (x + dx)) * ch + c];
                p[(y * w + x) * ch + c] = sum * (1.0f / 25.0f);
            }
    unsigned check = 0;
    for (int i = 0; i < w * h * ch; ++i) check = check * 31u + static_cast<unsigned>(p[i] * 1000.0f);
    return check;
}

void BM_BoxBlur_Native(benchmark::State& state) {
    std::vector<float> p((kSize + 4) * (kSize + 4) * 4), tmp(p.size());
    for (auto _ : state) benchmark::DoNotOptimize(native_bench(p, tmp));
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_BoxBlur_Native)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole filter road on a 2048 x 1024 RGBA8 layer (eight bands of four
// tiles), on 1 and on 8 threads: the rate should scale with the threads.
void BM_RunPluginFilter_BoxBlur(benchmark::State& state) {
    static const fs::path wasm = build_blur(1024, "lf_bench_box_blur_filter.wasm");
    auto plugin = load_plugin_file(wasm, {});
    if (!plugin) {
        state.SkipWithError(plugin.error().message().c_str());
        return;
    }
    const lf::geom::Rect canvas{0, 0, 2048, 1024};
    lf::raster::Surface layer(lf::color::kRgba8);
    std::vector<float> px(static_cast<std::size_t>(canvas.width() * canvas.height()) * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<float>((i * 7919u) % 255u) / 255.0f;
    layer.write_f32(canvas, px);
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        lf::core::with_thread_count(threads, [&] {
            auto out = run_plugin_filter(*plugin, layer, canvas, nullptr, nlohmann::json::object());
            if (!out) state.SkipWithError(out.error().message().c_str());
            benchmark::DoNotOptimize(out);
        });
    }
    state.SetItemsProcessed(state.iterations() * canvas.width() * canvas.height());
}
BENCHMARK(BM_RunPluginFilter_BoxBlur)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
