// Open a 64-megapixel 16-bit PNG and save it as a Deflate TIFF: our import and
// flat export against libvips doing the same in the same process, from the
// same PNG bytes in memory to TIFF bytes in memory, on the same number of
// threads.

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "codecs/encode.h"
#include "core/parallel.h"
#include "io/dispatch.h"

namespace {

constexpr std::uint32_t kWidth = 8000, kHeight = 8000;

const std::vector<std::uint8_t>& png16() {
    static const std::vector<std::uint8_t> bytes = [] {
        lf::codecs::ImageBuf img;
        img.width = kWidth;
        img.height = kHeight;
        img.model = lf::codecs::ColorModel::Rgb;
        img.sample = lf::codecs::SampleFormat::U16;
        img.pixels.resize(std::size_t{kWidth} * kHeight * 6);
        auto* p = reinterpret_cast<std::uint16_t*>(img.pixels.data());
        std::uint32_t noise = 12345;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const double fx = x / double(kWidth), fy = y / double(kHeight);
                const std::size_t i = (std::size_t{y} * kWidth + x) * 3;
                p[i] = static_cast<std::uint16_t>(65535 * (0.5 + 0.5 * std::sin(fx * 9 + fy * 3)) * 0.97 + (noise >> 27));
                p[i + 1] = static_cast<std::uint16_t>(65535 * fy * 0.98 + (noise >> 26 & 31));
                p[i + 2] = static_cast<std::uint16_t>(65535 * (0.5 + 0.5 * std::cos(fx * fy * 20)) * 0.97);
            }
        lf::codecs::EncodeOptions options;
        return *lf::codecs::encode_image(img, lf::codecs::ImageFormat::Png, options);
    }();
    return bytes;
}

void BM_Kivalo_OpenPng16_SaveDeflateTiff(benchmark::State& state) {
    const auto& png = png16();
    lf::io::ExportOptions options;
    options.encoder.tiff_compression = 2;  // Deflate
    for (auto _ : state) {
        auto doc = lf::io::import_file("bench.png", png);
        if (!doc) state.SkipWithError(doc.error().message().c_str());
        auto tif = lf::io::export_file(doc->document, "bench.tif", options);
        if (!tif) state.SkipWithError(tif.error().message().c_str());
        benchmark::DoNotOptimize(tif->bytes.data());
        state.counters["tiff_MB"] = static_cast<double>(tif->bytes.size()) / 1e6;
    }
}

// The two halves of the Kivalo run on their own.
void BM_Kivalo_OpenPng16(benchmark::State& state) {
    const auto& png = png16();
    for (auto _ : state) {
        auto doc = lf::io::import_file("bench.png", png);
        if (!doc) state.SkipWithError(doc.error().message().c_str());
        benchmark::DoNotOptimize(doc->document.layers.size());
    }
}

void BM_Kivalo_SaveDeflateTiff(benchmark::State& state) {
    const auto doc = lf::io::import_file("bench.png", png16());
    lf::io::ExportOptions options;
    options.encoder.tiff_compression = 2;
    for (auto _ : state) {
        auto tif = lf::io::export_file(doc->document, "bench.tif", options);
        if (!tif) state.SkipWithError(tif.error().message().c_str());
        benchmark::DoNotOptimize(tif->bytes.data());
    }
}

void BM_Libvips_OpenPng16_SaveDeflateTiff(benchmark::State& state) {
    const auto& png = png16();
    static const bool ready = [] {
        if (VIPS_INIT("io_bench")) return false;
        vips_concurrency_set(lf::core::default_thread_count());
        vips_cache_set_max(0);
        return true;
    }();
    if (!ready) {
        state.SkipWithError("libvips did not start");
        return;
    }
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_buffer(png.data(), png.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        if (!in) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        void* out = nullptr;
        std::size_t length = 0;
        if (vips_tiffsave_buffer(in, &out, &length, "compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE, nullptr)) {
            state.SkipWithError(vips_error_buffer());
            g_object_unref(in);
            break;
        }
        benchmark::DoNotOptimize(out);
        state.counters["tiff_MB"] = static_cast<double>(length) / 1e6;
        g_free(out);
        g_object_unref(in);
    }
}

const auto kMin = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };

}  // namespace

BENCHMARK(BM_Kivalo_OpenPng16_SaveDeflateTiff)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime()
    ->ComputeStatistics("min", kMin);
BENCHMARK(BM_Kivalo_OpenPng16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Kivalo_SaveDeflateTiff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Libvips_OpenPng16_SaveDeflateTiff)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime()
    ->ComputeStatistics("min", kMin);
