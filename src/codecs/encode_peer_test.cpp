// What we write, peers read back with the same pixels and metadata.

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "codecs/decode.h"
#include "codecs/encode.h"
#include "codecs/orientation_metadata.h"
#include "codecs/peer_tools_for_tests.h"
#include "codecs/pixel_layout.h"
#include "codecs/png_codec.h"
#include "core/parallel.h"

namespace lf::codecs {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string kMagick = "/usr/bin/convert";
const std::string kPython = "/usr/bin/python3";

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

Bytes pillow(const fs::path& file, const std::string& mode) {
    return run_peer(kPython + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.seek(0); "
                    "sys.stdout.buffer.write(im.convert('" + mode + "').tobytes())\" " + q(file)).out;
}

// A smooth but varied test image with a partly transparent alpha.
ImageBuf pattern(std::uint32_t w, std::uint32_t h, ColorModel model, SampleFormat sample) {
    std::vector<float> v(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            float* p = v.data() + (std::size_t{y} * w + x) * 4;
            p[0] = static_cast<float>(x) / static_cast<float>(w);
            p[1] = static_cast<float>(y) / static_cast<float>(h);
            p[2] = 0.5f + 0.5f * std::sin(static_cast<float>(x + 2 * y) * 0.3f);
            p[3] = (x + y) % 7 == 0 ? 0.0f : (x % 3 == 0 ? 0.5f : 1.0f);
        }
    auto rgba = *ImageBuf::from_f32_samples(w, h, ColorModel::Rgba, v);
    return convert_pixel_layout(rgba, model, sample);
}

fs::path save(const std::string& name, const Bytes& b) {
    const auto p = temp_dir() / name;
    write_file(p, b);
    return p;
}

TEST(EncodePeers, PillowReadsLosslessFormatsExactly) {
    if (run_peer(kPython + " -c 'import PIL'").status != 0) GTEST_SKIP() << "Pillow missing";
    struct Case { ImageFormat format; ColorModel model; EncodeOptions options; std::string name; };
    EncodeOptions interlaced;
    interlaced.png_interlaced = true;
    EncodeOptions stored;
    stored.png_compression = PngCompression::Stored;
    EncodeOptions lzw;
    lzw.tiff_compression = 1;
    EncodeOptions packbits;
    packbits.tiff_compression = 3;
    EncodeOptions big;
    big.bigtiff = true;
    const std::vector<Case> cases{
        {ImageFormat::Png, ColorModel::Rgba, {}, "a.png"},
        {ImageFormat::Png, ColorModel::Gray, {}, "g.png"},
        {ImageFormat::Png, ColorModel::Rgba, interlaced, "i.png"},
        {ImageFormat::Png, ColorModel::Rgb, stored, "s.png"},
        {ImageFormat::Tiff, ColorModel::Rgba, {}, "a.tif"},
        {ImageFormat::Tiff, ColorModel::Rgb, lzw, "l.tif"},
        {ImageFormat::Tiff, ColorModel::Gray, packbits, "p.tif"},
        {ImageFormat::Tiff, ColorModel::Rgb, big, "b.tif"},
        {ImageFormat::WebP, ColorModel::Rgba, {}, "a.webp"},
        {ImageFormat::Bmp, ColorModel::Rgba, {}, "a.bmp"},
        {ImageFormat::Bmp, ColorModel::Rgb, {}, "r.bmp"},
        {ImageFormat::Tga, ColorModel::Rgba, {}, "a.tga"},
        {ImageFormat::Tga, ColorModel::Gray, {}, "g.tga"},
        {ImageFormat::Ico, ColorModel::Rgba, {}, "a.ico"},
    };
    for (const auto& c : cases) {
        const auto img = pattern(47, 29, c.model, SampleFormat::U8);
        auto bytes = encode_image(img, c.format, c.options);
        ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().message();
        const auto file = save(c.name, *bytes);
        const bool alpha = has_alpha(c.model);
        const std::string mode = c.model == ColorModel::Gray ? "L" : alpha ? "RGBA" : "RGB";
        EXPECT_EQ(pillow(file, mode), img.pixels) << c.name;
        auto back = decode_image_sniffed(*bytes);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(convert_pixel_layout(*back, c.model, SampleFormat::U8).pixels, img.pixels) << c.name;
    }
}

TEST(EncodePeers, SixteenBitAndFloatReadByImageMagick) {
    struct Case { ImageFormat format; ColorModel model; SampleFormat sample; std::string name; };
    const std::vector<Case> cases{
        {ImageFormat::Png, ColorModel::Rgb, SampleFormat::U16, "rgb16.png"},
        {ImageFormat::Png, ColorModel::Rgba, SampleFormat::U16, "rgba16.png"},
        {ImageFormat::Tiff, ColorModel::Rgba, SampleFormat::U16, "rgba16.tif"},
        {ImageFormat::Pnm, ColorModel::Rgb, SampleFormat::U16, "rgb16.ppm"},
        {ImageFormat::Pnm, ColorModel::Rgba, SampleFormat::U16, "rgba16.pam"},
    };
    for (const auto& c : cases) {
        const auto img = pattern(31, 17, c.model, c.sample);
        auto bytes = encode_image(img, c.format);
        ASSERT_TRUE(bytes) << c.name;
        const auto file = save(c.name, *bytes);
        const std::string raw = has_alpha(c.model) ? "rgba:-" : "rgb:-";
        EXPECT_EQ(run_peer(kMagick + " " + q(file) + " -depth 16 -endian LSB " + raw).out, img.pixels) << c.name;
    }
    const auto f = pattern(31, 17, ColorModel::Rgb, SampleFormat::F32);
    for (const auto format : {ImageFormat::Tiff, ImageFormat::Pnm, ImageFormat::OpenExr}) {
        auto bytes = encode_image(f, format);
        ASSERT_TRUE(bytes);
        const auto file = save(std::string("f.") + (format == ImageFormat::Tiff ? "tif" : format == ImageFormat::Pnm ? "pfm" : "exr"), *bytes);
        auto peer = run_peer(kMagick + " " + q(file) + " -set colorspace sRGB -define quantum:format=floating-point -depth 32 -endian LSB rgb:-");
        ASSERT_EQ(peer.out.size(), f.pixels.size()) << display_name(format);
        const float* a = reinterpret_cast<const float*>(f.pixels.data());
        const float* b = reinterpret_cast<const float*>(peer.out.data());
        // ImageMagick keeps 16 bits per sample and reads OpenEXR through half floats.
        for (std::size_t i = 0; i < f.pixels.size() / 4; ++i) {
            const float tol = format == ImageFormat::OpenExr ? 1e-3f * std::fabs(a[i]) + 2e-5f : 2e-5f;
            ASSERT_NEAR(a[i], b[i], tol) << display_name(format) << i;
        }
    }
}

TEST(EncodePeers, PngMetadataSeenByPngcheckAndExiftool) {
    if (!have_tool("pngcheck") || !have_tool("exiftool")) GTEST_SKIP();
    auto img = pattern(40, 20, ColorModel::Rgb, SampleFormat::U8);
    img.icc_profile = read_file("/usr/share/color/icc/sRGB.icc");
    // Big-endian EXIF with orientation 6 and an XMP packet that asks for 8.
    img.metadata.exif = Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    const std::string xmp = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description xmlns:tiff="http://ns.adobe.com/tiff/1.0/" tiff:Orientation="8"/></rdf:RDF></x:xmpmeta>)";
    img.metadata.xmp = Bytes(xmp.begin(), xmp.end());
    img.metadata.resolution_dpi = std::pair{300.0f, 300.0f};
    img.metadata.text = {{"Title", "Caf\xc3\xa9"}, {"Comment", "\xe2\x82\xac 5"}, {"", "skipped"}};
    auto bytes = encode_image(img, ImageFormat::Png);
    ASSERT_TRUE(bytes);
    const auto file = save("meta.png", *bytes);
    auto check = run_peer("pngcheck -v " + q(file));
    EXPECT_EQ(check.status, 0);
    const std::string log(check.out.begin(), check.out.end());
    EXPECT_NE(log.find("iCCP"), std::string::npos);
    EXPECT_NE(log.find("11811x11811 pixels/meter"), std::string::npos);
    const auto tool = run_peer("exiftool -s -s -s -Orientation -Title -Comment -XMP-tiff:Orientation -n " + q(file));
    EXPECT_EQ(std::string(tool.out.begin(), tool.out.end()), "1\nCaf\xc3\xa9\n\xe2\x82\xac 5\n1\n");
    auto back = decode_image_sniffed(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->icc_profile, img.icc_profile);
    EXPECT_EQ(back->metadata.text.size(), 2u);
    EXPECT_NEAR(back->metadata.resolution_dpi->first, 300.0f, 0.01f);
}

TEST(EncodePeers, LargePngTakesTheParallelRoadAndSplitsIdat) {
    if (!have_tool("pngcheck")) GTEST_SKIP();
    // 4.4 MB of pixels with noise in them, so the stream is longer than one IDAT chunk.
    auto img = pattern(1100, 1000, ColorModel::Rgba, SampleFormat::U8);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        img.pixels[i] ^= static_cast<std::uint8_t>(seed >> 29);
    }
    auto bytes = encode_image(img, ImageFormat::Png);
    ASSERT_TRUE(bytes);
    const auto file = save("large.png", *bytes);
    auto check = run_peer("pngcheck -v " + q(file));
    EXPECT_EQ(check.status, 0);
    const std::string log(check.out.begin(), check.out.end());
    std::size_t idats = 0;
    for (std::size_t p = 0; (p = log.find("chunk IDAT", p)) != std::string::npos; ++p) ++idats;
    EXPECT_GE(idats, 2u);
    EXPECT_EQ(pillow(file, "RGBA"), img.pixels);
    // The stream depends only on the image, not on the number of threads.
    const std::size_t row = 1100 * 4;
    const auto one = png_parallel_zlib(img.pixels, row, 4, 1000, 6, 1);
    const auto many = png_parallel_zlib(img.pixels, row, 4, 1000, 6, 16);
    ASSERT_TRUE(one && many);
    EXPECT_EQ(*one, *many);
    EXPECT_EQ((*one)[0], 0x78);
    EXPECT_EQ((*one)[1], 0x9C);
}

TEST(EncodePeers, TiffMetadataAndTagsSeenByTiffinfo) {
    if (!have_tool("tiffinfo")) GTEST_SKIP();
    auto img = pattern(20, 10, ColorModel::Rgba, SampleFormat::U8);
    img.metadata.resolution_dpi = std::pair{72.5f, 72.5f};
    img.metadata.text = {{"artist", "Ann"}, {"Make", "\xc3\xa9"}, {"Nope", "x"}};
    img.icc_profile = read_file("/usr/share/color/icc/sRGB.icc");
    EncodeOptions lzw;
    lzw.tiff_compression = 1;
    const auto file = save("meta.tif", *encode_image(img, ImageFormat::Tiff, lzw));
    const auto info = run_peer("tiffinfo " + q(file));
    const std::string log(info.out.begin(), info.out.end());
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(log.find("Resolution: 72.5, 72.5 pixels/inch"), std::string::npos) << log;
    EXPECT_NE(log.find("Predictor: horizontal differencing"), std::string::npos);
    EXPECT_NE(log.find("Extra Samples: 1<unassoc-alpha>"), std::string::npos);
    EXPECT_NE(log.find("Artist: Ann"), std::string::npos);
    EXPECT_EQ(log.find("Make:"), std::string::npos);
    EXPECT_NE(log.find("ICC Profile: <present>"), std::string::npos);
    auto back = decode_image_sniffed(read_file(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, img.pixels);
    EXPECT_EQ(back->metadata.text, (std::vector<std::pair<std::string, std::string>>{{"Artist", "Ann"}}));
    EncodeOptions big;
    big.bigtiff = true;
    const auto bt = *encode_image(img, ImageFormat::Tiff, big);
    EXPECT_EQ(bt[2], 43);
}

TEST(EncodePeers, JpegAndWebpReadBackWithMetadata) {
    if (!have_tool("exiftool") || !have_tool("webpinfo")) GTEST_SKIP();
    auto img = pattern(64, 48, ColorModel::Rgb, SampleFormat::U8);
    img.icc_profile = read_file("/usr/share/color/icc/sRGB.icc");
    img.metadata.resolution_dpi = std::pair{300.0f, 300.0f};
    img.metadata.exif = Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    const auto jpg = save("meta.jpg", *encode_image(img, ImageFormat::Jpeg));
    const auto t = run_peer("exiftool -s -s -s -n -XResolution -Orientation -ProfileDescription " + q(jpg));
    EXPECT_EQ(std::string(t.out.begin(), t.out.end()).substr(0, 6), "300\n1\n");
    EXPECT_EQ(decode_image_sniffed(read_file(jpg))->icc_profile, img.icc_profile);
    const auto back = pillow(jpg, "RGB");
    const auto ours = decode_image_sniffed(read_file(jpg));
    ASSERT_TRUE(ours);
    ASSERT_EQ(back.size(), img.pixels.size());
    double err = 0;
    int worst = 0;
    for (std::size_t i = 0; i < back.size(); ++i) {
        err += std::abs(back[i] - img.pixels[i]);
        worst = std::max(worst, std::abs(back[i] - ours->pixels[i]));
    }
    EXPECT_LT(err / static_cast<double>(back.size()), 8.0);
    EXPECT_LE(worst, 1);
    auto cmyk = convert_pixel_layout(img, ColorModel::Cmyk, SampleFormat::U8);
    const auto cj = save("cmyk.jpg", *encode_image(cmyk, ImageFormat::Jpeg));
    const auto ink = run_peer(kMagick + " " + q(cj) + " -depth 8 cmyk:-").out;
    ASSERT_EQ(ink.size(), cmyk.pixels.size());
    double cerr = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) cerr += std::abs(ink[i] - cmyk.pixels[i]);
    EXPECT_LT(cerr / static_cast<double>(ink.size()), 2.0);

    auto rgba = pattern(64, 48, ColorModel::Rgba, SampleFormat::U8);
    rgba.icc_profile = img.icc_profile;
    rgba.metadata.exif = img.metadata.exif;
    for (bool lossless : {true, false}) {
        EncodeOptions o;
        o.webp_lossless = lossless;
        const auto w = save(lossless ? "meta_l.webp" : "meta_q.webp", *encode_image(rgba, ImageFormat::WebP, o));
        const auto info = run_peer("webpinfo " + q(w));
        const std::string log(info.out.begin(), info.out.end());
        EXPECT_EQ(info.status, 0) << log;
        EXPECT_NE(log.find("ICCP: 1"), std::string::npos) << log;
        EXPECT_NE(log.find("EXIF: 1"), std::string::npos);
        EXPECT_NE(log.find("Alpha: 1"), std::string::npos);
        const auto o2 = run_peer("exiftool -s -s -s -n -Orientation " + q(w));
        EXPECT_EQ(std::string(o2.out.begin(), o2.out.end()), "1\n");
        if (lossless) {
            EXPECT_EQ(pillow(w, "RGBA"), rgba.pixels);
        }
    }
}

TEST(EncodePeers, GifQoiHdrAndExrReadByPeers) {
    // Few colours: the GIF palette is exact.
    Bytes px;
    for (int i = 0; i < 30 * 20; ++i) {
        const std::uint8_t c = static_cast<std::uint8_t>((i * 37) % 200);
        px.insert(px.end(), {c, static_cast<std::uint8_t>(c / 2), 7, static_cast<std::uint8_t>(i % 5 ? 255 : 0)});
    }
    auto few = *ImageBuf::from_pixels(30, 20, ColorModel::Rgba, SampleFormat::U8, px);
    const auto gif = save("few.gif", *encode_image(few, ImageFormat::Gif));
    auto g = pillow(gif, "RGBA");
    ASSERT_EQ(g.size(), px.size());
    for (std::size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(g[i + 3], px[i + 3]);
        if (px[i + 3]) {
            EXPECT_EQ(std::memcmp(&g[i], &px[i], 3), 0) << i;
        }
    }
    // Many colours: quantised, close to the source.
    const auto many = pattern(80, 60, ColorModel::Rgb, SampleFormat::U8);
    const auto mg = save("many.gif", *encode_image(many, ImageFormat::Gif));
    auto m = pillow(mg, "RGB");
    ASSERT_EQ(m.size(), many.pixels.size());
    double err = 0;
    for (std::size_t i = 0; i < m.size(); ++i) err += std::abs(m[i] - many.pixels[i]);
    EXPECT_LT(err / static_cast<double>(m.size()), 12.0);

    if (have_tool("qoiconv")) {
        const auto rgba = pattern(33, 21, ColorModel::Rgba, SampleFormat::U8);
        const auto qf = save("w.qoi", *encode_image(rgba, ImageFormat::Qoi));
        const auto png = temp_dir() / "w_qoi.png";
        ASSERT_EQ(std::system(("qoiconv " + q(qf) + " " + q(png) + " >/dev/null").c_str()), 0);
        EXPECT_EQ(pillow(png, "RGBA"), rgba.pixels);
    }
    const auto hdr_img = pattern(40, 9, ColorModel::Rgb, SampleFormat::F32);
    const auto hf = save("w.hdr", *encode_image(hdr_img, ImageFormat::Hdr));
    auto peer = run_peer(kMagick + " " + q(hf) + " -set colorspace sRGB -define quantum:format=floating-point -depth 32 -endian LSB rgb:-");
    ASSERT_EQ(peer.out.size(), hdr_img.pixels.size());
    const float* a = reinterpret_cast<const float*>(hdr_img.pixels.data());
    const float* b = reinterpret_cast<const float*>(peer.out.data());
    for (std::size_t i = 0; i < peer.out.size() / 4; ++i) ASSERT_NEAR(a[i], b[i], 0.008f);  // RGBE keeps 8 bits relative to the brightest channel

    if (have_tool("exrheader")) {
        const auto half = pattern(16, 8, ColorModel::Rgba, SampleFormat::F16);
        EncodeOptions piz;
        piz.exr_compression = 4;
        const auto ef = save("w.exr", *encode_image(half, ImageFormat::OpenExr, piz));
        const auto h = run_peer("exrheader " + q(ef));
        const std::string log(h.out.begin(), h.out.end());
        EXPECT_EQ(h.status, 0);
        EXPECT_NE(log.find("piz"), std::string::npos) << log;
        EXPECT_NE(log.find("A, 16-bit floating-point"), std::string::npos) << log;
        auto back = decode_image_sniffed(read_file(ef));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->sample, SampleFormat::F16);
        EXPECT_EQ(back->pixels, half.pixels);
    }
}

TEST(EncodePeers, EveryModelRoundTripsThroughTiffAndPam) {
    for (int m = 0; m < 6; ++m) {
        for (const auto sample : {SampleFormat::U8, SampleFormat::U16, SampleFormat::F32}) {
            const auto model = static_cast<ColorModel>(m);
            const auto img = pattern(23, 11, model, sample);
            for (const auto format : {ImageFormat::Tiff, ImageFormat::Pnm}) {
                if (format == ImageFormat::Pnm && sample == SampleFormat::F32 && model != ColorModel::Gray && model != ColorModel::Rgb) continue;
                auto bytes = encode_image(img, format);
                ASSERT_TRUE(bytes) << model_name(model) << sample_name(sample);
                auto back = decode_image_sniffed(*bytes);
                ASSERT_TRUE(back) << model_name(model) << sample_name(sample) << back.error().message();
                EXPECT_EQ(back->model, model);
                EXPECT_EQ(back->pixels, img.pixels) << display_name(format) << model_name(model) << sample_name(sample);
            }
        }
    }
    // ImageMagick reads our CMYK TIFF ink as written.
    const auto cmyk = pattern(23, 11, ColorModel::Cmyk, SampleFormat::U8);
    const auto file = save("cmyk.tif", *encode_image(cmyk, ImageFormat::Tiff));
    EXPECT_EQ(run_peer(kMagick + " " + q(file) + " -depth 8 cmyk:-").out, cmyk.pixels);
}

TEST(EncodePeers, TiffDecodeDoesNotDependOnThreads) {
    const auto img = pattern(700, 300, ColorModel::Rgba, SampleFormat::U16);
    EncodeOptions o;
    o.tiff_compression = 1;
    const auto bytes = *encode_image(img, ImageFormat::Tiff, o);
    Bytes one, many;
    core::with_thread_count(1, [&] { one = decode_image_sniffed(bytes)->pixels; });
    many = decode_image_sniffed(bytes)->pixels;
    EXPECT_EQ(one, img.pixels);
    EXPECT_EQ(many, img.pixels);
}

TEST(EncodeImage, RefusalsAndLayouts) {
    auto empty = *ImageBuf::from_pixels(0, 10, ColorModel::Rgb, SampleFormat::U8, {});
    for (int f = 0; f < kImageFormatCount; ++f) {
        const auto format = static_cast<ImageFormat>(f);
        const auto r = encode_image(empty, format);
        ASSERT_FALSE(r);
        if (format == ImageFormat::Avif || format == ImageFormat::Heic)
            EXPECT_EQ(r.error().text, "encoding is not available in this build");
        else
            EXPECT_EQ(r.error().message(), "invalid image: cannot encode an empty image");
    }
    const auto ico = pattern(300, 200, ColorModel::Rgba, SampleFormat::U8);
    EXPECT_EQ(encode_image(ico, ImageFormat::Ico).error().message(), "Ico: encode failed: dimensions exceed 256x256");
    EXPECT_TRUE(encode_image(pattern(256, 256, ColorModel::Rgba, SampleFormat::U8), ImageFormat::Ico));
    const auto wide = pattern(20000, 1, ColorModel::Rgb, SampleFormat::U8);
    EXPECT_FALSE(encode_image(wide, ImageFormat::WebP));
    EXPECT_TRUE(encode_image(wide, ImageFormat::Png));
    // A grey 16-bit image for BMP goes through the layout BMP takes.
    const auto grey16 = pattern(5, 4, ColorModel::Gray, SampleFormat::U16);
    auto bmp = encode_image(grey16, ImageFormat::Bmp);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(decode_image_sniffed(*bmp)->model, ColorModel::Rgb);
    EXPECT_EQ(encode_image(pattern(2, 2, ColorModel::Cmyk, SampleFormat::U8), ImageFormat::Gif)->size() > 0, true);
}

}  // namespace
}  // namespace lf::codecs
