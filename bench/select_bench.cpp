// Pixel selections: the Magic Wand command on a photo-like 4096² layer, the
// wand's flood fill against OpenCV's floodFill on the same pixels, and the
// selection feather against OpenCV's separable Gaussian of the same sigma.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "commands/command_tables.h"
#include "engine/engine.h"
#include "ops/select/feather_mask.h"
#include "ops/select/flood_fill.h"

#ifdef LF_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace lf;
constexpr int kSize = 4096;

// Gradients, a few levels of noise and hard-edged shapes; the left half stays
// within 32 levels of its left edge, so the wand's region is about half the canvas.
const std::vector<std::uint32_t>& photo_pixels() {
    static const std::vector<std::uint32_t> px = [] {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(kSize) * kSize);
        std::mt19937 rng(42);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int n = static_cast<int>(rng() % 5);
                int r, g, b;
                if (x < kSize / 2) {
                    r = 90 + x * 16 / (kSize / 2) + n;
                    g = 120 + y * 8 / kSize + n;
                    b = 60 + n;
                } else {
                    r = 200 - (x - kSize / 2) * 40 / kSize + n;
                    g = 40 + y * 60 / kSize + n;
                    b = 180 + n;
                }
                const int cx = x % 512 - 256, cy = y % 512 - 256;
                if (x >= kSize / 2 && cx * cx + cy * cy < 120 * 120) r = g = b = 20 + n;  // hard-edged discs
                out[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] =
                    static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
                    static_cast<std::uint32_t>(b) << 16 | 255u << 24;
            }
        return out;
    }();
    return px;
}

void BM_MagicWandCommand(benchmark::State& state) {
    commands::install();
    engine::Engine e;
    doc::Document d = doc::Document::new_empty("Photo", kSize, kSize, color::ColorMode::Rgb, color::SampleType::U8);
    raster::Surface s(color::kRgba8);
    const auto& px = photo_pixels();
    s.write_interleaved({0, 0, kSize, kSize},
                        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(px.data()), px.size() * 4));
    d.layers.push_back(doc::Layer::create("Photo", doc::RasterContent{std::move(s)}));
    e.add_document(std::move(d), std::nullopt);
    for (auto _ : state) {
        auto r = e.execute("select.magicWand", {{"x", 10}, {"y", 2048}, {"tolerance", 32}});
        if (!r) state.SkipWithError(r.error().message().c_str());
        state.PauseTiming();
        e.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MagicWandCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloodFillMask(benchmark::State& state) {
    const auto& px = photo_pixels();
    std::size_t filled = 0;
    for (auto _ : state) {
        auto m = ops::select::flood_fill_mask(px, {0, 0, kSize, kSize}, 10, 2048, 32, true, false);
        filled = m ? m->bytes.size() : 0;
        benchmark::DoNotOptimize(m);
    }
    state.counters["region_px"] = static_cast<double>(filled);
}
BENCHMARK(BM_FloodFillMask)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef LF_HAVE_OPENCV
void BM_OpenCvFloodFill(benchmark::State& state) {
    const auto& px = photo_pixels();
    cv::Mat img(kSize, kSize, CV_8UC3);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t p = px[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)];
            img.at<cv::Vec3b>(y, x) = cv::Vec3b(p & 255, (p >> 8) & 255, (p >> 16) & 255);
        }
    cv::Mat mask(kSize + 2, kSize + 2, CV_8U);
    for (auto _ : state) {
        mask.setTo(0);  // our fill allocates and zeroes its mask too
        cv::floodFill(img, mask, cv::Point(10, 2048), cv::Scalar(), nullptr, cv::Scalar::all(32), cv::Scalar::all(32),
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
        benchmark::DoNotOptimize(mask.data);
    }
}
BENCHMARK(BM_OpenCvFloodFill)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// A soft-edged ellipse on a 4096² canvas.
const std::vector<float>& soft_ellipse() {
    static const std::vector<float> cov = [] {
        std::vector<float> out(static_cast<std::size_t>(kSize) * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double u = (x - 2048.0) / 1400.0, v = (y - 2048.0) / 900.0;
                const double r = std::sqrt(u * u + v * v);
                out[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] =
                    static_cast<float>(std::clamp((1.0 - r) * 40.0, 0.0, 1.0));
            }
        return out;
    }();
    return cov;
}

void BM_FeatherMask(benchmark::State& state) {
    const auto& cov = soft_ellipse();
    const float radius = static_cast<float>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ops::select::feather_mask(cov, kSize, kSize, radius));
}
BENCHMARK(BM_FeatherMask)->Arg(2)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

#ifdef LF_HAVE_OPENCV
void BM_OpenCvSeparableGaussian(benchmark::State& state) {
    const auto& cov = soft_ellipse();
    const double sigma = static_cast<double>(state.range(0)) * 0.5;
    const int m = static_cast<int>(std::ceil(3 * sigma));
    cv::Mat kernel(2 * m + 1, 1, CV_32F);
    double y = 1;
    for (int k = 1; k <= m; ++k) y += 2 * std::exp(-k * k / (2 * sigma * sigma));
    for (int i = 0; i <= 2 * m; ++i) kernel.at<float>(i) = static_cast<float>(std::exp(-(i - m) * (i - m) / (2 * sigma * sigma)) / y);
    cv::Mat src(kSize, kSize, CV_32F, const_cast<float*>(cov.data()));
    for (auto _ : state) {
        cv::Mat dst;
        cv::sepFilter2D(src, dst, CV_32F, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_OpenCvSeparableGaussian)->Arg(2)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
#endif

}  // namespace
