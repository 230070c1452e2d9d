// Hostile and damaged files: exact errors, no crash, memory within the limits.

#include <ImfChannelList.h>
#include <ImfDeepFrameBuffer.h>
#include <ImfDeepScanLineOutputFile.h>
#include <ImfDeepTiledOutputFile.h>
#include <ImfTileDescription.h>
#include <ImfDeepScanLineOutputPart.h>
#include <ImfFrameBuffer.h>
#include <ImfMultiPartOutputFile.h>
#include <ImfOutputPart.h>
#include <ImfHeader.h>
#include <ImfPartType.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "codecs/decode.h"
#include "codecs/encode.h"
#include "codecs/half.h"
#include "codecs/peer_tools_for_tests.h"
#include "codecs/pixel_layout.h"

namespace lf::codecs {
namespace {

using namespace testing;

void be32(Bytes& o, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(Bytes& o, const char* type, const Bytes& data) {
    be32(o, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = o.size();
    o.insert(o.end(), type, type + 4);
    o.insert(o.end(), data.begin(), data.end());
    be32(o, static_cast<std::uint32_t>(crc32(0, o.data() + at, static_cast<uInt>(data.size() + 4))));
}

// A grey 8-bit PNG of the given size whose rows are all zero (a deflate bomb
// when large).
Bytes zero_png(std::uint32_t w, std::uint32_t h, bool with_data) {
    Bytes o{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    chunk(o, "IHDR", ihdr);
    if (with_data) {
        Bytes raw((std::size_t{w} + 1) * 64, 0);  // a few rows; the rest "ends early"
        uLongf n = compressBound(raw.size());
        Bytes z(n);
        compress2(z.data(), &n, raw.data(), raw.size(), 9);
        z.resize(n);
        chunk(o, "IDAT", z);
    }
    chunk(o, "IEND", {});
    return o;
}

// A classic little-endian TIFF whose one strip claims an uncompressed 8-bit
// grey image of w × h, padded to `size` bytes.
Bytes claimed_tiff(std::uint32_t w, std::uint32_t h, std::size_t size) {
    Bytes o{'I', 'I', 42, 0, 8, 0, 0, 0};
    const std::uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    const std::uint32_t values[] = {w, h, 8, 1, 1, 200, 1, h, w * h};
    auto le = [&](std::uint64_t v, int n) { for (int i = 0; i < n; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    le(9, 2);
    for (int i = 0; i < 9; ++i) {
        le(tags[i][0], 2);
        le(tags[i][1], 2);
        le(1, 4);
        le(values[i], 4);
    }
    le(0, 4);
    o.resize(size, 0);
    return o;
}

// An 8-bit grey TIFF with its directory first and strips of `rows` rows of 9s.
Bytes strip_tiff(std::uint32_t w, std::uint32_t h, std::uint32_t rows) {
    const std::uint32_t strips = (h + rows - 1) / rows;
    Bytes o{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto le = [&](std::uint64_t v, int n) { for (int i = 0; i < n; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    const std::uint32_t tables = 8 + 2 + 9 * 12 + 4;
    const std::uint32_t data = tables + 8 * strips;
    const std::uint16_t tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {277, 3}, {278, 4}, {279, 4}};
    const std::uint32_t counts[] = {1, 1, 1, 1, 1, strips, 1, 1, strips};
    const std::uint32_t values[] = {w, h, 8, 1, 1, strips == 1 ? data : tables, 1, rows, strips == 1 ? w * h : tables + 4 * strips};
    le(9, 2);
    for (int i = 0; i < 9; ++i) {
        le(tags[i][0], 2);
        le(tags[i][1], 2);
        le(counts[i], 4);
        le(values[i], 4);
    }
    le(0, 4);
    for (std::uint32_t s = 0; s < strips; ++s) le(data + s * rows * w, 4);
    for (std::uint32_t s = 0; s < strips; ++s) le(std::min(rows, h - s * rows) * w, 4);
    o.resize(o.size() + std::size_t{w} * h, 9);
    return o;
}

TEST(BadInput, HeadersClaimingHugeImages) {
    auto wide = decode_image(ImageFormat::Png, zero_png(300000, 10, false));
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().message(), "limit exceeded: dimensions 300000x10 exceed max 262144x262144");
    auto tiff = decode_image(ImageFormat::Tiff, claimed_tiff(20000, 20000, 1024));
    ASSERT_FALSE(tiff);
    EXPECT_EQ(tiff.error().message(), "Tiff: malformed data: a 1024 byte file cannot hold a 20000x20000 image");
    const std::string pnm = "P6 300000 10 255\n";
    EXPECT_EQ(decode_image(ImageFormat::Pnm, Bytes(pnm.begin(), pnm.end())).error().text,
              "dimensions 300000x10 exceed max 262144x262144");
    DecodeLimits small;
    small.max_alloc = 64 << 20;
    auto bomb = decode_image(ImageFormat::Png, zero_png(20000, 20000, true), small);
    ASSERT_FALSE(bomb);
    EXPECT_EQ(bomb.error().text, "3200000000 bytes exceed max_alloc 67108864");
}

TEST(BadInput, TruncatedFilesNeverCrash) {
    Bytes px;
    for (int i = 0; i < 64 * 48 * 4; ++i) px.push_back(static_cast<std::uint8_t>((i * 7919) >> 3));
    const auto img = *ImageBuf::from_pixels(64, 48, ColorModel::Rgba, SampleFormat::U8, px);
    for (int f = 0; f < 12; ++f) {
        const auto format = static_cast<ImageFormat>(f);
        EncodeOptions o;
        o.tiff_compression = 0;
        auto file = encode_image(img, format, o);
        ASSERT_TRUE(file) << display_name(format);
        for (double frac : {0.0, 0.01, 0.1, 0.33, 0.5, 0.9, 0.999}) {
            const Bytes cut(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(static_cast<double>(file->size()) * frac));
            auto r = decode_image(format, cut);
            if (r) {
                EXPECT_EQ(r->pixels.size(), std::size_t{r->width} * r->height * pixel_bytes(r->model, r->sample));
            } else {
                EXPECT_FALSE(r.error().message().empty());
            }
        }
    }
    // A JPEG cut inside its scan decodes with a note; one cut before it is refused.
    const auto jpg = *encode_image(img, ImageFormat::Jpeg);
    auto cut = decode_image(ImageFormat::Jpeg, Bytes(jpg.begin(), jpg.end() - 200));
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->notes.size(), 1u);
    EXPECT_EQ(cut->notes[0].message(), "JPEG data ends early (the file is truncated or damaged); part of the image is missing");
    EXPECT_EQ(decode_image(ImageFormat::Jpeg, Bytes(jpg.begin(), jpg.begin() + 300)).error().text,
              "the file ends before any image data");
    // A TIFF cut in its last strips keeps what was read; one cut before its
    // first strip is refused.
    const Bytes tif = strip_tiff(16, 8, 2);
    auto partial = decode_image(ImageFormat::Tiff, Bytes(tif.begin(), tif.end() - 40));
    ASSERT_TRUE(partial) << partial.error().message();
    ASSERT_EQ(partial->notes.size(), 1u);
    EXPECT_EQ(partial->notes[0].message(), "TIFF data ends early (the file is truncated or damaged); part of the image is missing");
    EXPECT_EQ(partial->pixels[0], 9);
    EXPECT_EQ(partial->pixels.back(), 0);
    EXPECT_EQ(decode_image(ImageFormat::Tiff, Bytes(tif.begin(), tif.begin() + 156)).error().text,
              "the image data is missing (cut off or past the end of the file)");
}

// Writes a deep scan-line file through the OpenEXR library.
Bytes deep_exr(int w, int h, const std::vector<std::vector<std::array<float, 5>>>& samples, bool write_pixels = true) {
    const auto path = temp_dir() / "deep.exr";
    {
        Imf::Header header(w, h);
        header.setType(Imf::DEEPSCANLINE);
        header.compression() = Imf::ZIPS_COMPRESSION;
        for (const char* c : {"A", "B", "G", "R", "Z"}) header.channels().insert(c, Imf::Channel(Imf::FLOAT));
        Imf::DeepScanLineOutputFile file(path.c_str(), header);
        if (write_pixels) {
            std::vector<unsigned> counts(static_cast<std::size_t>(w * h));
            std::vector<std::array<std::vector<float>, 5>> data(static_cast<std::size_t>(w * h));
            std::vector<std::array<float*, 5>> ptrs(static_cast<std::size_t>(w * h));
            for (int p = 0; p < w * h; ++p) {
                counts[p] = static_cast<unsigned>(samples[p].size());
                for (int c = 0; c < 5; ++c) {
                    for (const auto& s : samples[p]) data[p][c].push_back(s[c]);
                    ptrs[p][c] = data[p][c].data();
                }
            }
            Imf::DeepFrameBuffer fb;
            fb.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), sizeof(unsigned), sizeof(unsigned) * w));
            const char* names[5] = {"R", "G", "B", "A", "Z"};
            for (int c = 0; c < 5; ++c)
                fb.insert(names[c], Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(&ptrs[0][c]), sizeof(ptrs[0]), sizeof(ptrs[0]) * w, sizeof(float)));
            file.setFrameBuffer(fb);
            file.writePixels(h);
        }
    }
    return read_file(path);
}

TEST(DeepExr, CompositesFrontToBack) {
    // R, G, B, A, Z per sample. Pixel 0: red half-transparent behind-in-file but nearer; pixel 1: empty.
    const std::vector<std::vector<std::array<float, 5>>> s{
        {{0, 0, 1, 1, 5}, {1, 0, 0, 0.5f, 2}}, {}, {{0, 1, 0, 1, 1}}, {{0.2f, 0.2f, 0.2f, 0.25f, 1}, {0.2f, 0.2f, 0.2f, 0.25f, 3}, {0, 0, 0, 1, 9}}};
    auto img = decode_image(ImageFormat::OpenExr, deep_exr(2, 2, s));
    ASSERT_TRUE(img) << img.error().message();
    EXPECT_EQ(img->model, ColorModel::Rgba);
    ASSERT_EQ(img->notes.size(), 1u);
    EXPECT_EQ(img->notes[0].message(),
              "OpenEXR deep data was composited into a flat image (up to 3 samples per pixel); per-pixel depth is not kept");
    const float* p = reinterpret_cast<const float*>(img->pixels.data());
    // Front sample (z 2): red with alpha 0.5, then blue behind it: 0.5 red + 0.5 blue, alpha 1.
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[2], 0.5f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(p[4 + c], 0.0f);
    EXPECT_FLOAT_EQ(p[9], 1.0f);
}

// A deep tiled part with clipped edge tiles: one grey-level sample per pixel.
TEST(DeepExr, TiledPartWithEdgeTiles) {
    const int w = 5, h = 3;
    const auto path = temp_dir() / "deep_tiled.exr";
    for (auto compression : {Imf::RLE_COMPRESSION, Imf::ZIPS_COMPRESSION, Imf::NO_COMPRESSION}) {
        {
            Imf::Header header(w, h);
            header.setType(Imf::DEEPTILE);
            header.setTileDescription(Imf::TileDescription(2, 2, Imf::ONE_LEVEL));
            header.compression() = compression;
            header.channels().insert("Y", Imf::Channel(Imf::HALF));
            Imf::DeepTiledOutputFile file(path.c_str(), header);
            std::vector<unsigned> counts(w * h, 1);
            counts[7] = 0;  // one empty pixel
            std::vector<std::vector<std::uint16_t>> values(w * h);
            std::vector<std::uint16_t*> ptrs(w * h);
            for (int p = 0; p < w * h; ++p) {
                values[p].assign(counts[p], float_to_half(static_cast<float>(p) / 16.0f));
                ptrs[p] = values[p].data();
            }
            Imf::DeepFrameBuffer fb;
            fb.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), sizeof(unsigned), sizeof(unsigned) * w));
            fb.insert("Y", Imf::DeepSlice(Imf::HALF, reinterpret_cast<char*>(ptrs.data()), sizeof(std::uint16_t*), sizeof(std::uint16_t*) * w, 2));
            file.setFrameBuffer(fb);
            file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
        }
        auto img = decode_image(ImageFormat::OpenExr, read_file(path));
        ASSERT_TRUE(img) << img.error().message();
        EXPECT_EQ(img->model, ColorModel::Gray);
        const float* v = reinterpret_cast<const float*>(img->pixels.data());
        for (int p = 0; p < w * h; ++p) EXPECT_FLOAT_EQ(v[p], p == 7 ? 0.0f : static_cast<float>(p) / 16.0f) << p;
        EXPECT_EQ(img->notes[0].count, 1u);
    }
}

// A multi-part file with a flat part first: the deep part is found and the
// flat part's offset table skipped.
TEST(DeepExr, SecondPartOfAMultiPartFile) {
    const int w = 3, h = 2;
    const auto path = temp_dir() / "multi.exr";
    {
        Imf::Header flat(w, h);
        flat.setName("flat");
        flat.setType(Imf::SCANLINEIMAGE);
        flat.channels().insert("Y", Imf::Channel(Imf::FLOAT));
        Imf::Header deep(w, h);
        deep.setName("deep");
        deep.setType(Imf::DEEPSCANLINE);
        deep.compression() = Imf::ZIPS_COMPRESSION;
        deep.channels().insert("Y", Imf::Channel(Imf::FLOAT));
        const Imf::Header headers[2] = {flat, deep};
        Imf::MultiPartOutputFile file(path.c_str(), headers, 2);
        std::vector<float> plane(w * h, 0.25f);
        Imf::FrameBuffer fb;
        fb.insert("Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(plane.data()), 4, 4 * w));
        Imf::OutputPart p0(file, 0);
        p0.setFrameBuffer(fb);
        p0.writePixels(h);
        std::vector<unsigned> counts(w * h, 2);
        std::vector<std::array<float, 2>> values(w * h);
        std::vector<float*> ptrs(w * h);
        for (int p = 0; p < w * h; ++p) {
            values[p] = {static_cast<float>(p), 9.0f};
            ptrs[p] = values[p].data();
        }
        Imf::DeepFrameBuffer dfb;
        dfb.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), sizeof(unsigned), sizeof(unsigned) * w));
        dfb.insert("Y", Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(ptrs.data()), sizeof(float*), sizeof(float*) * w, 4));
        Imf::DeepScanLineOutputPart p1(file, 1);
        p1.setFrameBuffer(dfb);
        p1.writePixels(h);
    }
    auto img = decode_image(ImageFormat::OpenExr, read_file(path));
    ASSERT_TRUE(img) << img.error().message();
    const float* v = reinterpret_cast<const float*>(img->pixels.data());
    // No alpha channel: the first sample shows.
    for (int p = 0; p < w * h; ++p) EXPECT_EQ(v[p], static_cast<float>(p));
    EXPECT_EQ(img->notes[0].message(),
              "OpenEXR deep data was composited into a flat image (up to 2 samples per pixel); per-pixel depth is not kept");
}

TEST(DeepExr, ForgedDataWindowStaysWithinTheLimit) {
    // 1000 × 1000 deep pixels pass the 4 bytes per channel test (20 MB) but
    // the count map, the running totals and the flat output need 28 MB.
    DecodeLimits limits;
    limits.max_alloc = 25000000;
    auto r = decode_image(ImageFormat::OpenExr, deep_exr(1000, 1000, {}, false), limits);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "limit exceeded: 28000008 bytes exceed max_alloc 25000000");
    // 30000 × 30000 under the default limits: refused from the header alone.
    const Bytes forged = deep_exr(30000, 30000, {}, false);
    EXPECT_EQ(decode_image(ImageFormat::OpenExr, forged).error().text, "18000000000 bytes exceed max_alloc 8589934592");
    const long kib = child_peak_kib([&] { return !decode_image(ImageFormat::OpenExr, forged); });
    EXPECT_GT(kib, 0);
    EXPECT_LT(kib, 512 * 1024);
}

TEST(BadInput, PeakMemoryOfRefusedBombs) {
    const Bytes bomb = zero_png(20000, 20000, true);
    DecodeLimits small;
    small.max_alloc = 64 << 20;
    const long png_kib = child_peak_kib([&] { return !decode_image(ImageFormat::Png, bomb, small); });
    EXPECT_GT(png_kib, 0);
    EXPECT_LT(png_kib, 128 * 1024);
    const Bytes tiff = claimed_tiff(20000, 20000, 1024);
    const long tiff_kib = child_peak_kib([&] { return !decode_image(ImageFormat::Tiff, tiff); });
    EXPECT_GT(tiff_kib, 0);
    EXPECT_LT(tiff_kib, 128 * 1024);
}

}  // namespace
}  // namespace lf::codecs
