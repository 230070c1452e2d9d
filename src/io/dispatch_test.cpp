#include "io/dispatch.h"

#include "format/zip.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cms/builtin.h"
#include "cms/profile.h"
#include "codecs/decode.h"
#include "codecs/pixel_layout.h"
#include "io/flat_composite.h"
#include "io/io_test_util.h"

namespace lf::io {
namespace {

using codecs::ImageFormat;
using testing::pattern_rgba;
using testing::pixel_layer;
namespace fs = std::filesystem;

const raster::Surface& background(const doc::Document& d) {
    return d.layers[0].content_as<doc::RasterContent>()->surface;
}

// A two-layer RGB document of few colours (so GIF keeps it exactly), with
// transparency in the top layer.
doc::Document layered(std::int32_t w = 48, std::int32_t h = 32) {
    doc::Document d = new_document("layered", w, h, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(pixel_layer(d, "base", [](int x, int y) {
        return std::vector<float>{static_cast<float>(x / 8) / 5.0f, static_cast<float>(y / 8) / 3.0f, 0.4f, 1.0f};
    }));
    d.layers.push_back(pixel_layer(d, "top", [](int x, int y) {
        const bool on = x >= 10 && x < 30 && y >= 4 && y < 20;
        return std::vector<float>{1.0f, 1.0f, 0.0f, on ? 1.0f : 0.0f};
    }));
    return d;
}

fs::path write_temp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = testing::temp_dir() / name;
    testing::write_file(p, bytes);
    return p;
}

bool have_magick() { return fs::exists("/usr/bin/convert"); }

TEST(Dispatch, BundlesSaveWithPreviewsAndOpenByNameOrContent) {
    const doc::Document d = layered();
    auto saved = export_file(d, "x.BRLOOM");
    ASSERT_TRUE(saved) << saved.error().message();
    auto archive = format::zip_open_archive(saved->bytes);
    ASSERT_TRUE(archive);
    ASSERT_GE(archive->entries().size(), 3u);
    EXPECT_EQ(archive->entries()[1].name, "thumb.png");
    EXPECT_EQ(archive->entries()[2].name, "composite/preview.png");
    // A renamed bundle is still recognised by its content.
    for (const char* name : {"x.brloom", "renamed.png"}) {
        auto opened = import_file(name, saved->bytes);
        ASSERT_TRUE(opened) << name << ": " << opened.error().message();
        EXPECT_EQ(opened->document.layers.size(), d.layers.size());
        EXPECT_EQ(opened->document.layers[0].content_as<doc::RasterContent>()->surface,
                  d.layers[0].content_as<doc::RasterContent>()->surface);
    }
    auto broken = import_file("broken.brloom", std::vector<std::uint8_t>(saved->bytes.begin(), saved->bytes.begin() + 60));
    ASSERT_FALSE(broken);
    EXPECT_TRUE(broken.error().message().starts_with("brloom: corrupt .brloom bundle: ")) << broken.error().message();
}

TEST(Dispatch, Extensions) {
    EXPECT_EQ(import_extension("dir.x/picture.BRLOOM"), "brloom");
    EXPECT_EQ(import_extension(".hidden"), "");
    EXPECT_EQ(import_extension("noext"), "");
    EXPECT_EQ(export_extension("C:\\out\\image"), "image");
    EXPECT_EQ(export_extension("image.JPG"), "jpg");
    EXPECT_EQ(export_extension("a/b"), "b");
}

TEST(Dispatch, ExportPicksTheWriterByExtension) {
    const doc::Document d = layered();
    for (const char* path : {"C:\\out\\image", "x.psd", "x.psb", "x.pdf", "x.docx"}) {
        auto r = export_file(d, path);
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.error().message(), std::string("unknown file format: ") + path);
    }
    auto jpg = export_file(d, "image.JPG");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(codecs::sniff(jpg->bytes), ImageFormat::Jpeg);

    // A TIFF asked to keep its layers is written flat, saying so.
    ExportOptions layers;
    layers.tiff_layers = true;
    auto tif = export_file(d, "x.tiff", layers);
    ASSERT_TRUE(tif);
    EXPECT_EQ(tif->notes.front(), "2 layer(s) flattened; layers, masks and blend modes are not kept");
    doc::Document lab = new_document("lab", 4, 4, color::ColorMode::Lab, color::SampleType::U8);
    lab.layers.push_back(pixel_layer(lab, "l", [](int, int) { return std::vector<float>{0.5f, 0.5f, 0.5f, 1}; }));
    auto lab_tif = export_file(lab, "lab.tif", layers);
    ASSERT_TRUE(lab_tif);
    EXPECT_EQ(lab_tif->notes.back(), "Lab documents are saved as a flat TIFF: their layers are not kept");
}

TEST(Dispatch, CancellationAndUnknownFiles) {
    const auto png = export_file(layered(), "a.png");
    ASSERT_TRUE(png);
    ImportProgress cancel_now{[] { return true; }, {}};
    EXPECT_EQ(import_file("a.png", png->bytes, cancel_now).error(), InterchangeError::cancelled());
    int polls = 0;
    float last = -1;
    ImportProgress cancel_later{[&] { return ++polls > 1; }, [&](float f) { last = f; }};
    EXPECT_EQ(import_file("a.png", png->bytes, cancel_later).error(), InterchangeError::cancelled());
    EXPECT_EQ(last, -1.0f);
    ImportProgress watch{{}, [&](float f) { last = f; }};
    EXPECT_TRUE(import_file("a.png", png->bytes, watch));
    EXPECT_EQ(last, 1.0f);

    // A file named as a bundle is read as one, whatever it holds.
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
    auto bundle = import_file("picture.BRLOOM", junk);
    ASSERT_FALSE(bundle);
    EXPECT_TRUE(bundle.error().message().starts_with("brloom: corrupt .brloom bundle: ")) << bundle.error().message();

    // No reader of this build takes these: the codecs' answer.
    const std::vector<std::uint8_t> psd{'8', 'B', 'P', 'S'};
    for (auto [name, bytes] : {std::pair{"x.psd", psd}, std::pair{"x.png", junk}}) {
        auto r = import_file(name, bytes);
        ASSERT_FALSE(r) << name;
        EXPECT_EQ(r.error().message(), "codec: unrecognized image format");
    }
}

// Every format exported from a layered document, read back by ImageMagick:
// the lossless ones give our composite (±1), the lossy ones what our own
// decoder reads from the same file (±1).
TEST(Dispatch, ExportedFilesReadBackInImageMagick) {
    if (!have_magick()) GTEST_SKIP() << "ImageMagick missing";
    const doc::Document d = layered();
    std::vector<std::string> notes;
    const auto composite = composite_for_flat_export(d, notes);
    ASSERT_TRUE(composite);
    const auto expected = codecs::convert_pixel_layout(*composite, codecs::ColorModel::Rgba, codecs::SampleFormat::U8);
    const struct {
        const char* ext;
        bool lossless;
    } cases[] = {{"png", true}, {"tif", true}, {"bmp", true}, {"tga", true}, {"pam", true},
                 {"gif", true}, {"ico", true}, {"jpg", false}, {"webp", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        auto out = export_file(d, std::string("out.") + c.ext);
        ASSERT_TRUE(out) << out.error().message();
        const fs::path file = write_temp(std::string("readback.") + c.ext, out->bytes);
        const auto peer = testing::magick_rgba8(file);
        ASSERT_EQ(peer.size(), expected.pixels.size());
        codecs::Bytes reference = expected.pixels;
        if (!c.lossless) {
            auto ours = codecs::decode_image_sniffed(out->bytes);
            ASSERT_TRUE(ours);
            reference = codecs::convert_pixel_layout(*ours, codecs::ColorModel::Rgba, codecs::SampleFormat::U8).pixels;
        }
        for (std::size_t i = 0; i < peer.size(); ++i) {
            if (c.ext == std::string("gif") && i % 4 != 3 && reference[i | 3] == 0) continue;  // hidden colour
            ASSERT_NEAR(peer[i], reference[i], 1) << "byte " << i;
        }
    }
}

// Scene-referred formats hold linear light; ImageMagick brings them back to
// sRGB for comparison with the composite.
TEST(Dispatch, OpenExrAndRadianceReadBackInImageMagick) {
    if (!have_magick()) GTEST_SKIP() << "ImageMagick missing";
    const doc::Document d = layered();
    std::vector<std::string> notes;
    const auto composite = composite_for_flat_export(d, notes);
    ASSERT_TRUE(composite);
    const auto expected = codecs::convert_pixel_layout(*composite, codecs::ColorModel::Rgba, codecs::SampleFormat::U8);
    for (auto [ext, tolerance] : {std::pair{"exr", 1}, std::pair{"hdr", 3}}) {
        SCOPED_TRACE(ext);
        auto out = export_file(d, std::string("scene.") + ext);
        ASSERT_TRUE(out) << out.error().message();
        const fs::path file = write_temp(std::string("scene.") + ext, out->bytes);
        const auto peer = testing::run_peer("/usr/bin/convert '" + file.string() +
                                            "' -set colorspace RGB -colorspace sRGB -depth 8 rgba:-")
                              .out;
        ASSERT_EQ(peer.size(), expected.pixels.size());
        int worst = 0;
        for (std::size_t i = 0; i < peer.size(); ++i)
            if (i % 4 != 3) worst = std::max(worst, std::abs(int(peer[i]) - int(expected.pixels[i])));
        EXPECT_LE(worst, tolerance);
    }
}

// Lossless formats: export → import gives the exported composite exactly.
TEST(Dispatch, LosslessFormatsRoundTripExactly) {
    for (color::SampleType depth : {color::SampleType::U8, color::SampleType::U16, color::SampleType::F32}) {
        doc::Document d = new_document("rt", 70, 33, color::ColorMode::Rgb, depth);
        d.layers.push_back(pixel_layer(d, "a", [](int x, int y) { return pattern_rgba(x, y, false); }));
        d.layers.push_back(pixel_layer(d, "b", [](int x, int y) { return pattern_rgba(y, x, true); }));
        std::vector<std::string> notes;
        const auto composite = composite_for_flat_export(d, notes);
        ASSERT_TRUE(composite);
        for (const char* ext : {"png", "tif", "qoi", "pam", "exr", "tga", "bmp"}) {
            SCOPED_TRACE(std::string(ext) + " depth " + std::to_string(static_cast<int>(depth)));
            auto out = export_file(d, std::string("rt.") + ext);
            ASSERT_TRUE(out) << out.error().message();
            auto back = import_file(std::string("rt.") + ext, out->bytes);
            ASSERT_TRUE(back) << back.error().message();
            // The layer holds exactly what the file stores...
            auto stored = codecs::decode_image_sniffed(out->bytes);
            ASSERT_TRUE(stored);
            const doc::Document& b = back->document;
            EXPECT_EQ(b.size, d.size);
            const auto got = background(b).read_interleaved(b.canvas_rect());
            const auto decoded = codecs::convert_pixel_layout(*stored, codecs::ColorModel::Rgba,
                                                              stored->sample == codecs::SampleFormat::F16
                                                                  ? codecs::SampleFormat::F32
                                                                  : stored->sample);
            EXPECT_TRUE(got == decoded.pixels);
            // ...which is the composite itself wherever the format keeps the
            // document's depth (OpenEXR stores linear light instead).
            if (std::string(ext) != "exr" && stored->sample == composite->sample) {
                const auto same = codecs::convert_pixel_layout(*composite, codecs::ColorModel::Rgba, composite->sample);
                EXPECT_TRUE(got == same.pixels);
            }
        }
    }
}

// Files nobody here wrote open with the size and pixels Pillow sees.
TEST(Dispatch, SdlImageSamplesOpen) {
    const fs::path dir = "/usr/libexec/installed-tests/SDL2_image";
    if (!fs::exists(dir)) GTEST_SKIP() << "libsdl2-image-tests missing";
    int opened = 0;
    for (const char* name : {"sample.png", "sample.jpg", "sample.bmp", "sample.tga", "sample.tif", "sample.qoi",
                             "sample.pnm", "sample.webp", "sample.ico", "palette.gif", "palette.bmp"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir / name;
        if (!fs::exists(file)) continue;
        const auto bytes = testing::read_file(file);
        auto r = import_file(file.string(), bytes);
        ASSERT_TRUE(r) << r.error().message();
        ++opened;
        const doc::Document& d = r->document;
        EXPECT_EQ(d.name, file.string());
        ASSERT_EQ(d.layers.size(), 1u);
        EXPECT_EQ(d.layers[0].name, "Background");
        if (std::string(name) == "sample.jpg") {
            EXPECT_EQ(d.mode, color::ColorMode::Rgb);
            EXPECT_EQ(d.depth, color::SampleType::U8);
            EXPECT_TRUE(d.layers[0].locks.transparency && d.layers[0].locks.position);
            EXPECT_EQ(background(d).format, color::kRgba8);
        }
        if (std::string(name) == "sample.qoi") continue;  // Pillow here has no QOI reader
        const auto peer = testing::pillow_rgba8(file);
        std::vector<std::uint32_t> ours(static_cast<std::size_t>(d.size.width) * d.size.height);
        background(d).to_rgba8(d.canvas_rect(), ours);
        ASSERT_EQ(peer.size(), ours.size() * 4);
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(peer[i * 4 + c]) - int((ours[i] >> (8 * c)) & 0xff)));
        EXPECT_LE(worst, 1);
    }
    EXPECT_GE(opened, 8);
}

struct MagickCase {
    const char* what;
    const char* command;  // {} is the output file
    const char* file;
    color::ColorMode mode;
    color::SampleType depth;
};

TEST(Dispatch, FilesMadeByImageMagickOpenWithTheirModeDepthAndMetadata) {
    if (!have_magick()) GTEST_SKIP() << "ImageMagick missing";
    const MagickCase cases[] = {
        {"16-bit RGB PNG", "-size 40x30 gradient:red-blue -depth 16 PNG48:{}", "rgb16.png", color::ColorMode::Rgb,
         color::SampleType::U16},
        {"16-bit grey PNG", "-size 40x30 gradient:white-black -colorspace Gray -depth 16 -define png:bit-depth=16 -define png:color-type=0 {}",
         "grey16.png", color::ColorMode::Grayscale, color::SampleType::U16},
        {"CMYK JPEG", "-size 40x30 gradient:cyan-yellow -colorspace CMYK -density 300 -units PixelsPerInch {}",
         "cmyk.jpg", color::ColorMode::Cmyk, color::SampleType::U8},
        {"CMYK TIFF", "-size 40x30 gradient:cyan-yellow -colorspace CMYK -depth 16 {}", "cmyk16.tif",
         color::ColorMode::Cmyk, color::SampleType::U16},
        {"OpenEXR half", "-size 40x30 gradient:red-blue -define exr:color-type=RGB {}", "half.exr",
         color::ColorMode::Rgb, color::SampleType::F32},
        {"TIFF with orientation 6", "-size 20x10 xc:red -depth 8 -orient RightTop {}", "orient6.tif",
         color::ColorMode::Rgb, color::SampleType::U8},
        {"multi-page TIFF", "-size 20x10 xc:red xc:blue xc:lime -depth 8 {}", "pages.tif", color::ColorMode::Rgb,
         color::SampleType::U8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = testing::temp_dir() / c.file;
        std::string cmd = c.command;
        cmd.replace(cmd.find("{}"), 2, "'" + out.string() + "'");
        ASSERT_EQ(std::system(("/usr/bin/convert " + cmd + " 2>/dev/null").c_str()), 0) << cmd;
        auto r = import_file(out.string(), testing::read_file(out));
        ASSERT_TRUE(r) << r.error().message();
        const doc::Document& d = r->document;
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.depth, c.depth);
        const std::string file = c.file;
        if (file == "cmyk.jpg") {
            EXPECT_EQ(d.resolution_dpi, 300.0f);
        }
        if (file == "half.exr") {
            ASSERT_TRUE(d.icc_profile);  // scene-referred without a profile: linear sRGB
            const auto linear = cms::Profile::builtin(cms::BuiltinProfile::LinearSrgb)->icc_bytes();
            EXPECT_TRUE(std::equal(d.icc_profile->begin(), d.icc_profile->end(), linear->begin(), linear->end()));
            EXPECT_EQ(r->notes, std::vector<std::string>{"16-bit float samples are stored as 32-bit float"});
        }
        if (file == "orient6.tif") {
            EXPECT_EQ(d.size, (doc::CanvasSize{10, 20}));  // turned upright
            EXPECT_TRUE(r->notes.empty());
        }
        if (file == "pages.tif") {
            ASSERT_FALSE(r->notes.empty());
            EXPECT_NE(r->notes[0].find("page"), std::string::npos) << r->notes[0];
            float px[4];
            background(d).pixel_f32(0, 0, px);
            EXPECT_EQ(px[0], 1.0f);  // the first page
        }
    }
}

TEST(Dispatch, ExifAndXmpTravelThroughJpeg) {
    if (!testing::have_tool("exiftool")) GTEST_SKIP() << "exiftool missing";
    doc::Document d = layered();
    auto jpg = export_file(d, "meta.jpg");
    ASSERT_TRUE(jpg);
    const fs::path file = write_temp("meta.jpg", jpg->bytes);
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Artist=Kivalo -XMP-dc:Creator=Someone '" + file.string() +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    auto r = import_file(file.string(), testing::read_file(file));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->document.metadata.exif);
    ASSERT_TRUE(r->document.metadata.xmp);
    EXPECT_NE(r->document.metadata.xmp->find("Someone"), std::string::npos);
    const std::string exif(r->document.metadata.exif->begin(), r->document.metadata.exif->end());
    EXPECT_NE(exif.find("Kivalo"), std::string::npos);
}

}  // namespace
}  // namespace lf::io
