// Channel compression of one 8192 x 8192 16-bit plane (RLE and ZIP with
// prediction, beside zlib's own compress2/uncompress of the same bytes at the
// same level), and parse + write of a PSB file of about 1 GB.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

#include "psd/compression.h"
#include "psd/psd_file.h"

namespace {

using namespace lf::psd;

constexpr std::uint64_t kSide = 8192;
const PlaneLayout kPlane{1, kSide, kSide, 16, true};

// A photographic-looking plane: smooth gradients with a little noise.
const Bytes& plane16() {
    static const Bytes data = [] {
        Bytes b(kSide * kSide * 2);
        std::mt19937 rng(7);
        for (std::uint64_t y = 0; y < kSide; ++y)
            for (std::uint64_t x = 0; x < kSide; ++x) {
                const std::uint16_t v = static_cast<std::uint16_t>((x * 5 + y * 3) + (rng() & 0x3F));
                b[2 * (y * kSide + x)] = static_cast<std::uint8_t>(v >> 8);
                b[2 * (y * kSide + x) + 1] = static_cast<std::uint8_t>(v);
            }
        return b;
    }();
    return data;
}

void report(benchmark::State& state, std::uint64_t packed) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plane16().size()));
    state.counters["ratio"] = double(plane16().size()) / double(packed);
}

void BM_Encode(benchmark::State& state, Compression::Kind kind) {
    std::uint64_t packed = 0;
    for (auto _ : state) {
        auto out = compress_channel_data(Compression::of(kind), plane16(), kPlane);
        packed = out->size();
        benchmark::DoNotOptimize(out);
    }
    report(state, packed);
}

void BM_Decode(benchmark::State& state, Compression::Kind kind) {
    const Bytes packed = *compress_channel_data(Compression::of(kind), plane16(), kPlane);
    for (auto _ : state) {
        auto out = decompress_channel_data(Compression::of(kind), packed, kPlane);
        benchmark::DoNotOptimize(out);
    }
    report(state, packed.size());
}

void BM_ZlibCompress2(benchmark::State& state) {
    Bytes out(compressBound(plane16().size()));
    uLongf len = 0;
    for (auto _ : state) {
        len = out.size();
        compress2(out.data(), &len, plane16().data(), plane16().size(), 6);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, len);
}

void BM_ZlibUncompress(benchmark::State& state) {
    Bytes packed(compressBound(plane16().size()));
    uLongf len = packed.size();
    compress2(packed.data(), &len, plane16().data(), plane16().size(), 6);
    packed.resize(len);
    Bytes out(plane16().size());
    for (auto _ : state) {
        uLongf n = out.size();
        uncompress(out.data(), &n, packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
    }
    report(state, packed.size());
}

// zlib alone on the bytes the prediction filter produces: what deflate costs on them.
void BM_ZlibCompress2Predicted(benchmark::State& state) {
    Bytes filtered = plane16();
    (void)apply_prediction(filtered, kPlane);
    Bytes out(compressBound(filtered.size()));
    uLongf len = 0;
    for (auto _ : state) {
        len = out.size();
        compress2(out.data(), &len, filtered.data(), filtered.size(), 6);
        benchmark::DoNotOptimize(out.data());
    }
    report(state, len);
}

BENCHMARK_CAPTURE(BM_Encode, rle, Compression::Kind::Rle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Decode, rle, Compression::Kind::Rle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Encode, zip_prediction, Compression::Kind::ZipPrediction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Decode, zip_prediction, Compression::Kind::ZipPrediction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibCompress2Predicted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->UseRealTime();

// About 1 GB: three 8192 x 8192 layers of four raw 8-bit channels and a raw merged image.
const Bytes& big_psb() {
    static const Bytes bytes = [] {
        PsdFile f;
        f.psb = true;
        f.width = f.height = kSide;
        f.channels = 3;
        f.depth = 8;
        f.color_mode = PsdColorMode::of(PsdColorMode::Kind::Rgb);
        f.image_data = {Compression::of(Compression::Kind::Raw), Bytes(3 * kSide * kSide, 0x40)};
        LayerInfo info;
        for (int i = 0; i < 3; ++i) {
            LayerRecord rec;
            rec.rect = {0, 0, std::int32_t(kSide), std::int32_t(kSide)};
            for (std::int16_t id : {-1, 0, 1, 2})
                rec.channels.push_back({id, Compression::of(Compression::Kind::Raw), Bytes(kSide * kSide, std::uint8_t(id + i))});
            rec.name = {'L'};
            info.layers.push_back(std::move(rec));
        }
        f.layer_info = std::move(info);
        return *f.write();
    }();
    return bytes;
}

void BM_PsbParseWrite(benchmark::State& state) {
    const Bytes& bytes = big_psb();
    for (auto _ : state) {
        auto file = PsdFile::parse(bytes);
        auto out = file->write();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["file_GB"] = double(bytes.size()) / 1e9;
}
BENCHMARK(BM_PsbParseWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
