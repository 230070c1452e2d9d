// PNG and JPEG through our codecs next to the plain library APIs and stb,
// on the same bytes in the same binary.

#include <benchmark/benchmark.h>
#include <png.h>
#include <stb/stb_image.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "codecs/decode.h"
#include "codecs/encode.h"
#include "codecs/png_codec.h"
#include "codecs/jpeg_codec.h"

namespace {

using namespace lf::codecs;

// A photograph-like test image: smooth gradients, texture and a little noise.
ImageBuf test_image(std::uint32_t w, std::uint32_t h, ColorModel model, SampleFormat sample) {
    const unsigned ch = channels(model);
    const bool wide = sample == SampleFormat::U16;
    Bytes px(std::size_t{w} * h * ch * (wide ? 2 : 1));
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            for (unsigned c = 0; c < ch; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double v = 0.5 + 0.25 * std::sin((x * (c + 1)) * 0.004) + 0.2 * std::cos((y + 3 * x) * 0.0021 * (c + 2)) +
                                 0.02 * ((seed >> 24) / 255.0 - 0.5);
                const double clamped = std::fmin(1.0, std::fmax(0.0, c == 3 ? 0.8 + 0.2 * v : v));
                const std::size_t i = (std::size_t{y} * w + x) * ch + c;
                if (wide) {
                    const std::uint16_t s = static_cast<std::uint16_t>(clamped * 65535.0);
                    std::memcpy(px.data() + 2 * i, &s, 2);
                } else {
                    px[i] = static_cast<std::uint8_t>(clamped * 255.0);
                }
            }
    return *ImageBuf::from_pixels(w, h, model, sample, std::move(px));
}

struct MemRead {
    const std::uint8_t* p;
    std::size_t n, pos;
};

void libpng_read(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemRead*>(png_get_io_ptr(png));
    if (r->n - r->pos < n) png_error(png, "eof");
    std::memcpy(out, r->p + r->pos, n);
    r->pos += n;
}

// libpng's plain API with the same transforms our front-end asks for.
Bytes libpng_decode(const Bytes& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemRead r{file.data(), file.size(), 0};
    png_set_read_fn(png, &r, libpng_read);
    png_read_info(png, info);
    png_set_expand(png);
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    png_read_update_info(png, info);
    const std::size_t row = png_get_rowbytes(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    Bytes out(row * h);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.data() + y * row;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

void libpng_write(png_structp png, png_bytep d, png_size_t n) {
    auto* o = static_cast<Bytes*>(png_get_io_ptr(png));
    o->insert(o->end(), d, d + n);
}
void libpng_flush(png_structp) {}

Bytes libpng_encode(const ImageBuf& img) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, libpng_write, libpng_flush);
    const bool wide = img.sample == SampleFormat::U16;
    png_set_IHDR(png, info, img.width, img.height, wide ? 16 : 8,
                 img.model == ColorModel::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    if (wide) png_set_swap(png);
    const std::size_t row = std::size_t{img.width} * pixel_bytes(img.model, img.sample);
    std::vector<png_bytep> rows(img.height);
    for (std::uint32_t y = 0; y < img.height; ++y) rows[y] = const_cast<png_bytep>(img.pixels.data() + y * row);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

const ImageBuf& image(bool wide) {
    static const ImageBuf rgba8 = test_image(4096, 4096, ColorModel::Rgba, SampleFormat::U8);
    static const ImageBuf rgb16 = test_image(4096, 4096, ColorModel::Rgb, SampleFormat::U16);
    return wide ? rgb16 : rgba8;
}

const Bytes& png_file(bool wide) {
    static const Bytes a = libpng_encode(image(false));
    static const Bytes b = libpng_encode(image(true));
    return wide ? b : a;
}

void BM_PngDecode_Ours(benchmark::State& st) {
    const Bytes& f = png_file(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(decode_png(f, DecodeLimits{}));
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * image(st.range(0)).pixels.size()));
}
void BM_PngDecode_Libpng(benchmark::State& st) {
    const Bytes& f = png_file(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(libpng_decode(f));
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * image(st.range(0)).pixels.size()));
}
void BM_PngDecode_Stb(benchmark::State& st) {
    const Bytes& f = png_file(st.range(0));
    for (auto _ : st) {
        int w, h, c;
        void* p = st.range(0) ? static_cast<void*>(stbi_load_16_from_memory(f.data(), static_cast<int>(f.size()), &w, &h, &c, 0))
                              : static_cast<void*>(stbi_load_from_memory(f.data(), static_cast<int>(f.size()), &w, &h, &c, 0));
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * image(st.range(0)).pixels.size()));
}

void BM_PngEncode_Ours(benchmark::State& st) {
    const ImageBuf& img = image(st.range(0));
    std::size_t size = 0;
    for (auto _ : st) size = encode_png(img, img.model, img.sample, EncodeOptions{})->size();
    st.counters["file_bytes"] = static_cast<double>(size);
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * img.pixels.size()));
}
void BM_PngEncode_Libpng6(benchmark::State& st) {
    const ImageBuf& img = image(st.range(0));
    std::size_t size = 0;
    for (auto _ : st) size = libpng_encode(img).size();
    st.counters["file_bytes"] = static_cast<double>(size);
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * img.pixels.size()));
}

const Bytes& jpeg_file() {
    static const Bytes f = [] {
        const ImageBuf img = test_image(6000, 4000, ColorModel::Rgb, SampleFormat::U8);
        return *encode_jpeg(img, ColorModel::Rgb, SampleFormat::U8, EncodeOptions{});
    }();
    return f;
}

void BM_JpegDecode24MP_Ours(benchmark::State& st) {
    const Bytes& f = jpeg_file();
    for (auto _ : st) benchmark::DoNotOptimize(decode_jpeg(f, DecodeLimits{}));
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * 24000000));
}
// TurboJPEG with flags 0: accurate integer DCT and smooth upsampling, as our libjpeg defaults.
void BM_JpegDecode24MP_TurboJpeg(benchmark::State& st) {
    const Bytes& f = jpeg_file();
    tjhandle tj = tjInitDecompress();
    for (auto _ : st) {
        // A new image per decode, as ours returns one.
        Bytes out(6000 * 4000 * 3);
        tjDecompress2(tj, f.data(), static_cast<unsigned long>(f.size()), out.data(), 6000, 0, 4000, TJPF_RGB, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(tj);
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * 24000000));
}

BENCHMARK(BM_PngDecode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode_Stb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PngEncode_Libpng6)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode24MP_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecode24MP_TurboJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
