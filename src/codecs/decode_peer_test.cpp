// Files written by other programs decode to the pixels their peers read.

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "codecs/decode.h"
#include "codecs/peer_tools_for_tests.h"
#include "codecs/orientation_metadata.h"
#include "codecs/pixel_layout.h"

namespace lf::codecs {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const fs::path kSdl = "/usr/libexec/installed-tests/SDL2_image";
const std::string kMagick = "/usr/bin/convert";
const std::string kPython = "/usr/bin/python3";

// Pillow's reading of the first frame as 8-bit RGBA.
Bytes pillow_rgba(const fs::path& file) {
    return run_peer(kPython + " -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.seek(0); "
                    "sys.stdout.buffer.write(im.convert('RGBA').tobytes())\" '" + file.string() + "'").out;
}

bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// The decoded image as 8-bit RGBA next to ImageMagick's reading of the file;
// fully transparent pixels compare by alpha only.
void expect_matches_peer(const fs::path& file, int tolerance, const std::string& what, bool pillow) {
    auto ours = decode_image_sniffed(read_file(file));
    ASSERT_TRUE(ours) << what << ": " << ours.error().message();
    const auto rgba = convert_pixel_layout(*ours, ColorModel::Rgba, SampleFormat::U8);
    PeerOutput peer;
    if (pillow) peer.out = pillow_rgba(file);
    else peer = run_peer(kMagick + " '" + file.string() + "[0]' -depth 8 rgba:-");
    ASSERT_EQ(rgba.pixels.size(), peer.out.size()) << what;
    int worst = 0;
    for (std::size_t i = 0; i < peer.out.size(); i += 4) {
        const int alpha_diff = std::abs(rgba.pixels[i + 3] - peer.out[i + 3]);
        worst = std::max(worst, alpha_diff);
        if (peer.out[i + 3] == 0 && rgba.pixels[i + 3] == 0) continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(rgba.pixels[i + c] - peer.out[i + c]));
    }
    EXPECT_LE(worst, tolerance) << what;
}

void expect_matches_magick(const fs::path& file, int tolerance, const std::string& what) {
    expect_matches_peer(file, tolerance, what, false);
}

// ImageMagick 6.9 reads bottom-up TGA files upside down; Pillow reads them as
// the TGA format defines.
void expect_matches_pillow(const fs::path& file, int tolerance, const std::string& what) {
    expect_matches_peer(file, tolerance, what, true);
}

class MagickFixtures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!have_tool("convert")) return;
        dir = temp_dir() / "magick";
        fs::create_directories(dir);
        base = dir / "base.png";
        sh(kMagick + " -size 61x37 -seed 7 plasma:fractal -depth 8 " + base.string());
    }
    void SetUp() override {
        if (!have_tool("convert")) GTEST_SKIP() << "ImageMagick missing";
    }
    static fs::path make(const std::string& name, const std::string& args) {
        const auto out = dir / name;
        EXPECT_TRUE(sh(kMagick + " " + base.string() + " " + args + " " + out.string())) << name;
        return out;
    }
    static inline fs::path dir, base;
};

TEST_F(MagickFixtures, FlatFormatsMatch) {
    struct Case { std::string name, args; int tolerance; };
    const std::vector<Case> cases{
        {"rgba16.png", "-alpha set -channel A -evaluate set 60% +channel -depth 16", 0},
        {"palette.png", "-colors 16 -transparent-color white PNG8:", 0},
        {"mono.png", "-monochrome", 0},
        {"grey.png", "-colorspace Gray", 0},
        {"base.jpg", "-quality 90", 1},
        {"progressive.jpg", "-interlace Plane -quality 85", 1},
        {"grey.jpg", "-colorspace Gray", 1},
        {"base.bmp", "", 0},
        {"alpha.bmp", "-alpha set -channel A -evaluate set 50% +channel", 0},
        {"icon.ico", "-resize 32x32", 0},
        {"big.ico", "-resize 256x256", 0},
        {"lossless.webp", "-define webp:lossless=true", 0},
        {"lossy.webp", "-quality 80", 0},
    };
    for (const auto& c : cases) {
        std::string args = c.args, name = c.name;
        if (args.ends_with("PNG8:")) {
            args.resize(args.size() - 5);
            name = "PNG8:" + (dir / c.name).string();
            ASSERT_TRUE(sh(kMagick + " " + base.string() + " " + args + " " + name));
            expect_matches_magick(dir / c.name, c.tolerance, c.name);
            continue;
        }
        expect_matches_magick(make(name, args), c.tolerance, name);
    }
}

TEST_F(MagickFixtures, TgaMatchesPillow) {
    expect_matches_pillow(make("base.tga", ""), 0, "base.tga");
    expect_matches_pillow(make("rle.tga", "-compress RLE -alpha set"), 0, "rle.tga");
    expect_matches_pillow(kSdl / "sample.tga", 0, "sample.tga");
}

TEST_F(MagickFixtures, CmykJpegKeepsInk) {
    const auto file = make("cmyk.jpg", "-colorspace CMYK -quality 95");
    auto ours = decode_image_sniffed(read_file(file));
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->model, ColorModel::Cmyk);
    auto peer = run_peer(kMagick + " " + file.string() + " -depth 8 cmyk:-");
    ASSERT_EQ(peer.out.size(), ours->pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < peer.out.size(); ++i) worst = std::max(worst, std::abs(peer.out[i] - ours->pixels[i]));
    EXPECT_LE(worst, 1);
}

TEST_F(MagickFixtures, AnimatedGifKeepsFirstFrameWithNote) {
    const auto file = dir / "anim.gif";
    ASSERT_TRUE(sh(kMagick + " -delay 10 " + base.string() + " -colors 64 \\( +clone -rotate 180 \\) \\( +clone -negate \\) " +
                   file.string()));
    expect_matches_magick(file, 0, "anim.gif");
    auto ours = decode_image_sniffed(read_file(file));
    ASSERT_EQ(ours->notes.size(), 1u);
    EXPECT_EQ(ours->notes[0].message(), "only the first of 3 frames was imported");
    const auto still = make("still.gif", "-colors 32");
    EXPECT_TRUE(decode_image_sniffed(read_file(still))->notes.empty());
}

TEST_F(MagickFixtures, FloatFormatsMatch) {
    for (const std::string name : {"base.hdr", "base.pfm"}) {
        const auto file = make(name, "");
        auto ours = decode_image_sniffed(read_file(file));
        ASSERT_TRUE(ours) << name << ours.error().message();
        EXPECT_EQ(ours->sample, SampleFormat::F32);
        const auto rgb = convert_pixel_layout(*ours, ColorModel::Rgb, SampleFormat::F32);
        auto peer = run_peer(kMagick + " " + file.string() + " -set colorspace sRGB -define quantum:format=floating-point -depth 32 -endian LSB rgb:-");
        ASSERT_EQ(peer.out.size(), rgb.pixels.size()) << name;
        const float* a = reinterpret_cast<const float*>(rgb.pixels.data());
        const float* b = reinterpret_cast<const float*>(peer.out.data());
        for (std::size_t i = 0; i < peer.out.size() / 4; ++i) ASSERT_NEAR(a[i], b[i], 1e-6f + 1e-4f * std::fabs(b[i])) << name << i;
    }
}

TEST_F(MagickFixtures, TiffVariantsFromTiffcp) {
    if (!have_tool("tiffcp")) GTEST_SKIP();
    const auto src = make("src.tif", "-alpha set -channel A -evaluate set 70% +channel -depth 8 -compress none");
    const auto ref = run_peer(kMagick + " " + src.string() + " -depth 8 rgba:-").out;
    const std::vector<std::string> variants{"-c none", "-c lzw:2", "-c zip:2", "-c packbits", "-t -w 16 -l 16",
                                            "-p separate", "-p separate -t -w 32 -l 16 -c zip", "-8 -c lzw",
                                            "-r 5 -c lzw:2"};
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const auto out = dir / ("v" + std::to_string(i) + ".tif");
        ASSERT_TRUE(sh("tiffcp " + variants[i] + " " + src.string() + " " + out.string())) << variants[i];
        auto ours = decode_image_sniffed(read_file(out));
        ASSERT_TRUE(ours) << variants[i] << ": " << ours.error().message();
        EXPECT_EQ(convert_pixel_layout(*ours, ColorModel::Rgba, SampleFormat::U8).pixels, ref) << variants[i];
    }
    // Our palette takes the high byte of each 16-bit entry; ImageMagick rounds.
    expect_matches_magick(make("pal.tif", "-colors 8 -type palette"), 1, "palette tiff");
    expect_matches_magick(make("b16.tif", "-depth 16"), 0, "16-bit tiff");
    expect_matches_magick(make("grey.tif", "-colorspace Gray -depth 8"), 0, "grey tiff");
    const auto multi = dir / "multi.tif";
    ASSERT_TRUE(sh("tiffcp " + src.string() + " " + (dir / "v0.tif").string() + " " + (dir / "v1.tif").string() + " " + multi.string()));
    auto m = decode_image_sniffed(read_file(multi));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->notes.size(), 1u);
    EXPECT_EQ(m->notes[0].message(), "only the first of 3 pages was imported");
}

TEST_F(MagickFixtures, WebpToolsAndHeif) {
    if (!have_tool("cwebp") || !have_tool("img2webp")) GTEST_SKIP();
    const auto lossless = dir / "cw.webp", anim = dir / "anim.webp";
    ASSERT_TRUE(sh("cwebp -lossless -exact " + base.string() + " -o " + lossless.string()));
    auto ours = decode_image_sniffed(read_file(lossless));
    ASSERT_TRUE(ours);
    auto src = decode_image_sniffed(read_file(base));
    EXPECT_EQ(convert_pixel_layout(*ours, ColorModel::Rgb, SampleFormat::U8).pixels,
              convert_pixel_layout(*src, ColorModel::Rgb, SampleFormat::U8).pixels);
    const auto second = make("second.png", "-negate");
    ASSERT_TRUE(sh("img2webp -lossless " + base.string() + " " + second.string() + " -o " + anim.string()));
    auto a = decode_image_sniffed(read_file(anim));
    ASSERT_TRUE(a) << a.error().message();
    ASSERT_EQ(a->notes.size(), 1u);
    EXPECT_EQ(a->notes[0].message(), "only the first of 2 frames was imported");
    EXPECT_EQ(convert_pixel_layout(*a, ColorModel::Rgb, SampleFormat::U8).pixels,
              convert_pixel_layout(*src, ColorModel::Rgb, SampleFormat::U8).pixels);
    if (!have_tool("heif-enc")) return;
    const auto h8 = dir / "h8.heic", h10 = dir / "h10.heic";
    const auto b16 = dir / "b16.png";
    ASSERT_TRUE(sh(kMagick + " " + base.string() + " -depth 16 PNG48:" + b16.string()));
    ASSERT_TRUE(sh("heif-enc -q 95 " + base.string() + " -o " + h8.string()));
    ASSERT_TRUE(sh("heif-enc -q 95 -b 10 " + b16.string() + " -o " + h10.string()));
    expect_matches_magick(h8, 3, "8-bit HEIF");
    auto deep = decode_image_sniffed(read_file(h10));
    ASSERT_TRUE(deep) << deep.error().message();
    EXPECT_EQ(deep->sample, SampleFormat::U16);
    expect_matches_magick(h10, 3, "10-bit HEIF");
}

TEST_F(MagickFixtures, QoiFromQoiconv) {
    if (!have_tool("qoiconv")) GTEST_SKIP();
    const auto rgba = make("rgba.png", "-alpha set -channel A -evaluate set 40% +channel");
    const auto q = dir / "q.qoi";
    ASSERT_TRUE(sh("qoiconv " + rgba.string() + " " + q.string()));
    auto ours = decode_image_sniffed(read_file(q));
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->model, ColorModel::Rgba);
    EXPECT_EQ(ours->pixels, run_peer(kMagick + " " + rgba.string() + " -depth 8 rgba:-").out);
}

TEST_F(MagickFixtures, ExifOrientationMatchesAutoOrient) {
    if (!have_tool("exiftool")) GTEST_SKIP();
    const auto jpg = make("o.jpg", "-quality 95");
    for (int o = 1; o <= 8; ++o) {
        const auto f = dir / ("o" + std::to_string(o) + ".jpg");
        fs::copy_file(jpg, f, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(sh("exiftool -q -overwrite_original -Orientation#=" + std::to_string(o) + " " + f.string()));
        auto ours = decode_image_sniffed(read_file(f));
        ASSERT_TRUE(ours);
        auto peer = run_peer(kMagick + " " + f.string() + " -auto-orient -depth 8 rgb:-");
        const std::uint32_t w = o >= 5 ? 37 : 61;
        EXPECT_EQ(ours->width, w) << o;
        ASSERT_EQ(ours->pixels.size(), peer.out.size()) << o;
        int worst = 0;
        for (std::size_t i = 0; i < peer.out.size(); ++i) worst = std::max(worst, std::abs(ours->pixels[i] - peer.out[i]));
        EXPECT_LE(worst, 1) << o;
        ASSERT_TRUE(ours->metadata.exif);
        EXPECT_EQ(read_exif_orientation(*ours->metadata.exif), 1);
    }
}

TEST(SdlSamples, DecodeLikeImageMagick) {
    if (!fs::exists(kSdl) || !have_tool("convert")) GTEST_SKIP() << "libsdl2-image-tests or ImageMagick missing";
    for (const std::string name : {"sample.bmp", "palette.bmp", "palette.gif", "sample.ico", "sample.jpg",
                                   "sample.png", "sample.pnm", "sample.tif", "sample.webp"}) {
        const int tolerance = name.ends_with(".jpg") ? 1 : 0;
        expect_matches_magick(kSdl / name, tolerance, name);
    }
    if (have_tool("qoiconv")) {
        const auto png = temp_dir() / "sdl_qoi.png";
        ASSERT_TRUE(sh("qoiconv " + (kSdl / "sample.qoi").string() + " " + png.string()));
        auto ours = decode_image_sniffed(read_file(kSdl / "sample.qoi"));
        ASSERT_TRUE(ours);
        EXPECT_EQ(convert_pixel_layout(*ours, ColorModel::Rgba, SampleFormat::U8).pixels, pillow_rgba(png));
    }
    auto avif = decode_image_sniffed(read_file(kSdl / "sample.avif"));
    ASSERT_FALSE(avif);
    EXPECT_EQ(avif.error().message(), "Avif: decoding is not available for this format");
}

}  // namespace
}  // namespace lf::codecs
