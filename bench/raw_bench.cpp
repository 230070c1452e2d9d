// Camera raw decoding and development beside libraw on the same in-memory
// 6000 x 4000 14-bit DNG made here (uncompressed, packed samples).

#include <benchmark/benchmark.h>
#include <libraw/libraw.h>

#include "core/parallel.h"
#include "raw/decode_raw.h"
#include "raw/develop.h"
#include "raw/dng_fixture_for_tests.h"

namespace {

std::vector<std::byte> make_big_dng(bool lossless_jpeg) {
        lf::raw::testing::DngSpec s;
        if (lossless_jpeg) {
            s.tile_width = s.tile_height = 256;
            s.lossless_jpeg = true;
        }
        s.width = 6000;
        s.height = 4000;
        s.bits = 14;
        s.rows_per_strip = 64;
        s.samples.resize(std::size_t{s.width} * s.height);
        for (std::uint32_t y = 0; y < s.height; ++y)
            for (std::uint32_t x = 0; x < s.width; ++x)
                s.samples[std::size_t{y} * s.width + x] =
                    static_cast<std::uint16_t>(1024 + ((x * 7 + y * 3) % 4096) + ((x / 64 + y / 64) % 2) * 6000);
        s.ifd0_tags = [](const lf::raw::testing::TiffWriter& w, std::vector<lf::raw::testing::Tag>& t) {
            t.push_back(w.ascii(271, "Bench"));
            t.push_back(w.ascii(272, "Camera"));
            t.push_back(w.srationals(50721, {0.9, 0.2, -0.1, -0.3, 1.2, 0.1, 0.05, -0.1, 0.8}));
            t.push_back(w.rationals(50728, {0.6, 1.0, 0.7}));
        };
        return lf::raw::testing::make_dng(s);
}

const std::vector<std::byte>& big_dng() {
    static const std::vector<std::byte> file = make_big_dng(false);
    return file;
}

const std::vector<std::byte>& big_ljpeg_dng() {
    static const std::vector<std::byte> file = make_big_dng(true);
    return file;
}

void BM_DecodeRawLosslessJpeg(benchmark::State& state) {
    const auto& file = big_ljpeg_dng();
    for (auto _ : state) {
        auto img = lf::raw::decode_raw(file, lf::codecs::DecodeLimits{});
        benchmark::DoNotOptimize(img->samples.data());
    }
}
BENCHMARK(BM_DecodeRawLosslessJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeRawLosslessJpegOneThread(benchmark::State& state) {
    const auto& file = big_ljpeg_dng();
    for (auto _ : state) {
        lf::core::with_thread_count(1, [&] {
            auto img = lf::raw::decode_raw(file, lf::codecs::DecodeLimits{});
            benchmark::DoNotOptimize(img->samples.data());
        });
    }
}
BENCHMARK(BM_DecodeRawLosslessJpegOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibrawOpenUnpackLosslessJpeg(benchmark::State& state) {
    const auto& file = big_ljpeg_dng();
    for (auto _ : state) {
        LibRaw lr;
        lr.open_buffer(const_cast<std::byte*>(file.data()), file.size());
        lr.unpack();
        benchmark::DoNotOptimize(lr.imgdata.rawdata.raw_image);
    }
}
BENCHMARK(BM_LibrawOpenUnpackLosslessJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeRaw(benchmark::State& state) {
    const auto& file = big_dng();
    for (auto _ : state) {
        auto img = lf::raw::decode_raw(file, lf::codecs::DecodeLimits{});
        benchmark::DoNotOptimize(img->samples.data());
    }
}
BENCHMARK(BM_DecodeRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibrawOpenUnpack(benchmark::State& state) {
    const auto& file = big_dng();
    for (auto _ : state) {
        LibRaw lr;
        lr.open_buffer(const_cast<std::byte*>(file.data()), file.size());
        lr.unpack();
        benchmark::DoNotOptimize(lr.imgdata.rawdata.raw_image);
    }
}
BENCHMARK(BM_LibrawOpenUnpack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DevelopAhd(benchmark::State& state) {
    auto img = lf::raw::decode_raw(big_dng(), lf::codecs::DecodeLimits{});
    lf::raw::DevelopOptions opt;
    for (auto _ : state) {
        auto dev = lf::raw::develop_raw_color(*img, opt);
        benchmark::DoNotOptimize(dev->pixels.data());
    }
}
BENCHMARK(BM_DevelopAhd)->Unit(benchmark::kMillisecond)->UseRealTime();

// libraw's development of the unpacked image: AHD, 16-bit ProPhoto output.
void BM_LibrawProcessAhd(benchmark::State& state) {
    const auto& file = big_dng();
    for (auto _ : state) {
        state.PauseTiming();
        LibRaw lr;
        lr.open_buffer(const_cast<std::byte*>(file.data()), file.size());
        lr.unpack();
        lr.imgdata.params.user_qual = 3;
        lr.imgdata.params.output_color = 4;
        lr.imgdata.params.output_bps = 16;
        lr.imgdata.params.use_camera_wb = 1;
        state.ResumeTiming();
        lr.dcraw_process();
        benchmark::DoNotOptimize(lr.imgdata.image);
    }
}
BENCHMARK(BM_LibrawProcessAhd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
