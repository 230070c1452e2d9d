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

// ---- Layer stack: whole documents ---------------------------------------------
// A 4096 x 4096 RGB 8-bit document of 20 layers composited in full, in
// megapixels per second (MP/s), on every core and on one. Beside it libvips
// composites the same Normal / Multiply / Screen stack of 20 layers (its
// `composite` operation, sRGB, straight alpha in) as the peer figure; our side
// of that comparison composites a document of exactly those layers.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#ifdef LF_HAVE_VIPS
#include <vips/vips.h>
#endif

#include "compose/composite.h"
#include "core/parallel.h"
#include "doc/document.h"

namespace {

namespace doc = lf::doc;
using lf::color::BlendMode;

constexpr std::int32_t kSide = 4096;
constexpr int kLayers = 20;

// Deterministic RGBA8 noise with partial alpha, one distinct image per seed.
std::vector<std::uint8_t> noise_rgba8(std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSide) * kSide * 4);
    lf::core::parallel_chunks(bytes.size() / 4, 65536, [&](std::size_t c, std::size_t b, std::size_t e) {
        std::uint64_t x = (seed + 1) * 0x9E3779B97F4A7C15ull ^ (c + 1) * 0xBF58476D1CE4E5B9ull;
        for (std::size_t i = b; i < e; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&bytes[i * 4], &x, 4);
            bytes[i * 4 + 3] = static_cast<std::uint8_t>(96 + (bytes[i * 4 + 3] & 127));  // alpha 96..223
        }
    });
    return bytes;
}

BlendMode subset_mode(int i) {
    constexpr BlendMode kModes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen};
    return kModes[i % 3];
}

struct Stacks {
    std::vector<std::vector<std::uint8_t>> pixels;  // one RGBA8 image per layer
    doc::Document subset;                           // Normal / Multiply / Screen only
    doc::Document mixed;                            // modes, groups, clipped adjustment, mask

    Stacks() {
        const lf::geom::Rect all{0, 0, kSide, kSide};
        for (int i = 0; i < kLayers; ++i) pixels.push_back(noise_rgba8(static_cast<std::uint32_t>(i)));
        const auto layer = [&](int i, BlendMode mode) {
            doc::Layer l = doc::Layer::create("layer",
                                              doc::RasterContent{lf::raster::Surface::from_interleaved(
                                                  lf::color::kRgba8, all, pixels[static_cast<std::size_t>(i)])});
            l.blend = mode;
            return l;
        };
        subset = doc::Document::new_empty("subset", kSide, kSide, lf::color::ColorMode::Rgb, lf::color::SampleType::U8);
        for (int i = 0; i < kLayers; ++i) subset.layers.push_back(layer(i, subset_mode(i)));

        mixed = doc::Document::new_empty("mixed", kSide, kSide, lf::color::ColorMode::Rgb, lf::color::SampleType::U8);
        constexpr BlendMode kMixed[] = {BlendMode::Normal,  BlendMode::Multiply,   BlendMode::Screen,
                                        BlendMode::Overlay, BlendMode::SoftLight,  BlendMode::Darken,
                                        BlendMode::Lighten, BlendMode::Difference, BlendMode::ColorDodge,
                                        BlendMode::LinearBurn, BlendMode::Color, BlendMode::HardLight};
        // 8 top-level layers, a pass-through group of 4, a clipped Levels
        // layer on its base, an isolated group of 5 with a mask.
        int next = 0;
        for (; next < 8; ++next) mixed.layers.push_back(layer(next, kMixed[next % 12]));
        doc::LayerList pass;
        for (int k = 0; k < 4; ++k, ++next) pass.push_back(layer(next, kMixed[next % 12]));
        doc::Layer g1 = doc::Layer::create_group("pass", pass);
        g1.blend = BlendMode::PassThrough;
        mixed.layers.push_back(g1);
        mixed.layers.push_back(layer(next++, BlendMode::Normal));
        doc::Levels lv;
        lv.master.gamma = 1.4f;
        doc::Layer adj = doc::Layer::create("levels", doc::AdjustmentContent{lv});
        adj.clipped = true;
        mixed.layers.push_back(adj);
        doc::LayerList iso;
        for (int k = 0; k < 5; ++k, ++next) iso.push_back(layer(next, kMixed[next % 12]));
        doc::Layer g2 = doc::Layer::create_group("isolated", iso);
        g2.opacity = 0.8f;
        g2.mask = doc::LayerMask::reveal_all();
        g2.mask->surface.fill_rect({512, 512, 3584, 3584}, std::array<float, 1>{0.25f});
        mixed.layers.push_back(g2);
        // 8 + 4 + 1 + 5 pixel layers and the adjustment: 19 layers; one more on top.
        mixed.layers.push_back(layer(next++, BlendMode::Multiply));
    }
};

Stacks& stacks() {
    static Stacks s;
    return s;
}

// Resident memory of the process, sampled every millisecond on a thread of
// its own while a benchmark runs: the peak above what was resident when it
// started is what the work itself held (result buffers included).
class PeakRss {
public:
    PeakRss() : base_(rss()), peak_(base_), thread_([this] {
                    while (!stop_.load()) {
                        const std::int64_t r = rss();
                        if (r > peak_.load()) peak_.store(r);
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }) {}
    ~PeakRss() { finish(); }
    // Megabytes above the start.
    double finish() {
        if (thread_.joinable()) {
            stop_.store(true);
            thread_.join();
        }
        return static_cast<double>(std::max<std::int64_t>(0, peak_.load() - base_)) / 1048576.0;
    }

private:
    static std::int64_t rss() {
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        if (!f) return 0;
        long size = 0, resident = 0;
        const int got = std::fscanf(f, "%ld %ld", &size, &resident);
        std::fclose(f);
        return got == 2 ? static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
    }
    std::int64_t base_;
    std::atomic<std::int64_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void run_document(benchmark::State& state, const doc::Document& d) {
    const int threads = static_cast<int>(state.range(0));
    PeakRss peak;
    for (auto _ : state) {
        lf::core::with_thread_count(threads, [&] { benchmark::DoNotOptimize(lf::compose::composite_document_full(d)); });
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak.finish();
}

// The same composite straight into 8-bit RGBA, libvips's output format.
void run_document_rgba8(benchmark::State& state, const doc::Document& d) {
    const int threads = static_cast<int>(state.range(0));
    PeakRss peak;
    for (auto _ : state) {
        lf::core::with_thread_count(threads, [&] {
            benchmark::DoNotOptimize(lf::compose::composite_document_rgba8(d, d.canvas_rect(), 256));
        });
    }
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peak.finish();
}

void BM_DocumentMixed(benchmark::State& state) { run_document(state, stacks().mixed); }
void BM_DocumentNormalMultiplyScreen(benchmark::State& state) { run_document(state, stacks().subset); }
void BM_DocumentNormalMultiplyScreenRgba8(benchmark::State& state) { run_document_rgba8(state, stacks().subset); }

#ifdef LF_HAVE_VIPS
void BM_VipsNormalMultiplyScreen(benchmark::State& state) {
    static const bool started = VIPS_INIT("compose_bench") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const int threads = static_cast<int>(state.range(0));
    vips_concurrency_set(threads);
    vips_cache_set_max(0);
    Stacks& s = stacks();
    std::vector<VipsImage*> in;
    for (const auto& p : s.pixels) {
        VipsImage* raw = vips_image_new_from_memory(p.data(), p.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
        VipsImage* tagged = nullptr;
        vips_copy(raw, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
        g_object_unref(raw);
        in.push_back(tagged);
    }
    // libvips lays in[i + 1] over the result so far with modes[i].
    std::vector<int> modes;
    for (int i = 1; i < kLayers; ++i)
        modes.push_back(subset_mode(i) == BlendMode::Normal     ? VIPS_BLEND_MODE_OVER
                        : subset_mode(i) == BlendMode::Multiply ? VIPS_BLEND_MODE_MULTIPLY
                                                                : VIPS_BLEND_MODE_SCREEN);
    PeakRss peak;
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (vips_composite(in.data(), &out, kLayers, modes.data(), nullptr)) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        std::size_t size = 0;
        void* mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
    }
    state.counters["peak_MB"] = peak.finish();
    for (VipsImage* i : in) g_object_unref(i);
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSide * kSide / 1e6,
                                                benchmark::Counter::kIsRate);
}

#endif

const int kAllCores = lf::core::default_thread_count();

BENCHMARK(BM_DocumentMixed)->Arg(kAllCores)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DocumentNormalMultiplyScreen)->Arg(kAllCores)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_DocumentNormalMultiplyScreenRgba8)->Arg(kAllCores)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
#ifdef LF_HAVE_VIPS
BENCHMARK(BM_VipsNormalMultiplyScreen)->Arg(kAllCores)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
#endif

}  // namespace
