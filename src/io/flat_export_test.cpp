#include "io/flat_export.h"

#include <gtest/gtest.h>

#include "cms/builtin.h"
#include "cms/lcms_peer.h"
#include "codecs/decode.h"
#include "compose/composite.h"
#include "io/flat_composite.h"
#include "io/io_test_util.h"

namespace lf::io {
namespace {

using codecs::ColorModel;
using codecs::ImageFormat;
using testing::pattern_rgba;
using testing::pixel_layer;
using Values = std::vector<float>;

doc::Document rgb_document(std::int32_t w, std::int32_t h, color::SampleType depth = color::SampleType::U8,
                           color::ColorMode mode = color::ColorMode::Rgb) {
    return new_document("doc", w, h, mode, depth);
}

doc::Document opaque_rgb(std::int32_t w = 40, std::int32_t h = 30) {
    doc::Document d = rgb_document(w, h);
    d.layers.push_back(pixel_layer(d, "p", [](int x, int y) { return pattern_rgba(x, y, false); }));
    return d;
}

codecs::Bytes builtin_icc(cms::BuiltinProfile kind) {
    const auto b = cms::Profile::builtin(kind)->icc_bytes();
    return codecs::Bytes(b->begin(), b->end());
}

TEST(CompositeForFlatExport, PlainLayerIsCopiedOut) {
    doc::Document d = opaque_rgb();
    std::vector<std::string> notes;
    auto img = composite_for_flat_export(d, notes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->model, ColorModel::Rgb);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(img->metadata.resolution_dpi, (std::pair{72.0f, 72.0f}));
    EXPECT_EQ(img->pixels[3 * 41], static_cast<std::uint8_t>(std::lround(37.0f * 1)));  // pixel (1, 1) red

    // One pixel of alpha 254 keeps the alpha channel.
    d.edit_layer(d.layers[0].id, [](doc::Layer& l) {
        const float v[] = {0, 0, 0, 254.0f / 255.0f};
        l.content_as<doc::RasterContent>()->surface.fill_rect({39, 29, 40, 30}, v);
    });
    EXPECT_EQ(composite_for_flat_export(d, notes)->model, ColorModel::Rgba);
    EXPECT_TRUE(notes.empty());
}

TEST(CompositeForFlatExport, WhatTakesTheCompositeRoad) {
    const struct {
        const char* what;
        std::function<void(doc::Document&)> change;
        std::size_t flattened;  // 0: direct road
    } cases[] = {
        {"opacity 0.99", [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.opacity = 0.99f; }); }, 1},
        {"enabled vector mask",
         [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.vector_mask = doc::VectorMask{}; }); }, 1},
        {"disabled vector mask",
         [](doc::Document& d) {
             d.edit_layer(d.layers[0].id, [](doc::Layer& l) {
                 l.vector_mask = doc::VectorMask{};
                 l.vector_mask->enabled = false;
             });
         },
         0},
        {"multiply", [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.blend = color::BlendMode::Multiply; }); }, 1},
        {"green excluded", [](doc::Document& d) { d.edit_layer(d.layers[0].id, [](doc::Layer& l) { l.excluded_channels = 2; }); }, 1},
        {"group of two",
         [](doc::Document& d) {
             doc::Layer a = d.layers[0];
             a.id = doc::new_layer_id();
             doc::Layer b = d.layers[0];
             b.id = doc::new_layer_id();
             d.layers.clear();
             d.layers.push_back(doc::Layer::create_group("g", doc::LayerList{a, b}));
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc::Document d = opaque_rgb();
        c.change(d);
        EXPECT_EQ(sole_plain_raster_surface(d) == nullptr, c.flattened != 0);
        std::vector<std::string> notes;
        ASSERT_TRUE(composite_for_flat_export(d, notes));
        if (c.flattened)
            EXPECT_EQ(notes, std::vector<std::string>{std::to_string(c.flattened) +
                                                       " layer(s) flattened; layers, masks and blend modes are not kept"});
        else
            EXPECT_TRUE(notes.empty());
    }
}

TEST(CompositeForFlatExport, LabAndLayeredCmykComeOutAsSrgb) {
    doc::Document lab = rgb_document(8, 8, color::SampleType::U8, color::ColorMode::Lab);
    lab.layers.push_back(pixel_layer(lab, "l", [](int, int) { return Values{0.5f, 0.5f, 0.5f, 1}; }));
    std::vector<std::string> notes;
    auto img = composite_for_flat_export(lab, notes);
    ASSERT_TRUE(img);
    EXPECT_EQ(notes, (std::vector<std::string>{"1 layer(s) flattened; layers, masks and blend modes are not kept",
                                               "Lab composite written as sRGB RGB (colour-managed conversion)"}));
    EXPECT_EQ(img->model, ColorModel::Rgb);
    EXPECT_EQ(img->icc_profile, builtin_icc(cms::BuiltinProfile::Srgb));

    doc::Document cmyk = rgb_document(8, 8, color::SampleType::U8, color::ColorMode::Cmyk);
    cmyk.icc_profile = doc::SharedBytes(cms::peer::synthetic_cmyk());
    cmyk.layers.push_back(pixel_layer(cmyk, "c", [](int, int) { return Values{0.2f, 0.4f, 0.1f, 0.3f, 1}; }));
    notes.clear();
    auto single = composite_for_flat_export(cmyk, notes);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->model, ColorModel::Cmyk);
    EXPECT_EQ(single->icc_profile, cms::peer::synthetic_cmyk());
    EXPECT_TRUE(notes.empty());
    cmyk.layers.push_back(pixel_layer(cmyk, "c2", [](int x, int) { return Values{0, 0, 0, 0, x < 4 ? 1.0f : 0.0f}; }));
    auto two = composite_for_flat_export(cmyk, notes);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->model, ColorModel::Rgb);
    EXPECT_EQ(two->icc_profile, builtin_icc(cms::BuiltinProfile::Srgb));
    EXPECT_EQ(notes.back(), "Cmyk composite written as sRGB RGB (colour-managed conversion)");
}

TEST(CompositeForFlatExport, SamplesFollowTheDepth) {
    doc::Document grey = rgb_document(4, 4, color::SampleType::U16, color::ColorMode::Grayscale);
    for (int i = 0; i < 2; ++i) grey.layers.push_back(pixel_layer(grey, "g", [](int, int) { return Values{0.5f, 1}; }));
    std::vector<std::string> notes;
    auto g = composite_for_flat_export(grey, notes);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->model, ColorModel::Gray);
    EXPECT_EQ(g->sample, codecs::SampleFormat::U16);
    EXPECT_EQ(g->pixels[0] | g->pixels[1] << 8, 32768);

    doc::Document hdr = rgb_document(2, 1, color::SampleType::F32);
    for (int i = 0; i < 2; ++i) hdr.layers.push_back(pixel_layer(hdr, "h", [](int, int) { return Values{2.5f, 0.5f, 0, 1}; }));
    auto h = composite_for_flat_export(hdr, notes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->samples_f32()[0], 2.5f);

    doc::Document empty = rgb_document(0, 5);
    empty.layers.push_back(new_layer("e", doc::RasterContent{}));
    empty.layers.push_back(new_layer("e", doc::RasterContent{}));
    auto e = composite_for_flat_export(empty, notes);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->model, ColorModel::Rgb);
    EXPECT_TRUE(e->pixels.empty());
}

TEST(CompositeForFlatExport, SameBytesOnOneAndSixteenThreads) {
    doc::Document d = rgb_document(700, 300, color::SampleType::U16);
    d.layers.push_back(pixel_layer(d, "a", [](int x, int y) { return pattern_rgba(x, y, true); }));
    d.layers.push_back(pixel_layer(d, "b", [](int x, int y) { return pattern_rgba(y, x, true); }));
    std::vector<std::string> notes;
    set_flat_export_workers_for_testing(1);
    const auto one = composite_for_flat_export(d, notes);
    set_flat_export_workers_for_testing(16);
    const auto sixteen = composite_for_flat_export(d, notes);
    set_flat_export_workers_for_testing(0);
    ASSERT_TRUE(one && sixteen);
    EXPECT_EQ(one->model, ColorModel::Rgba);
    EXPECT_TRUE(one->pixels == sixteen->pixels);
}

// ---- the export roads --------------------------------------------------------------

std::string run_python(const std::string& code) {
    const auto r = testing::run_peer("/usr/bin/python3 -c '" + code + "'");
    std::string s(r.out.begin(), r.out.end());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

TEST(FlatExport, IndexedPngIsAPalettePng) {
    doc::Document d = rgb_document(20, 10, color::SampleType::U8, color::ColorMode::Indexed);
    doc::ColorTable table;
    for (int i = 0; i < 256; ++i)
        table.colors.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0});
    table.colors[7] = table.colors[2];  // a tie: the lower index wins
    table.transparent = 5;
    d.color_table = table;
    d.layers.push_back(pixel_layer(d, "i", [](int x, int) {
        if (x == 0) return Values{2 / 255.0f, 253 / 255.0f, 0, 1};
        if (x == 1) return Values{1, 1, 1, 0.49f};
        if (x == 2) return Values{100 / 255.0f, 155 / 255.0f, 0, 0.5f};
        return Values{static_cast<float>(x * 10) / 255.0f, static_cast<float>(255 - x * 10) / 255.0f, 0, 1};
    }));
    auto out = export_flat_image(d, ImageFormat::Png, {});
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(out->notes, std::vector<std::string>{"written as an 8-bit palette PNG (256 colours)"});
    const auto path = testing::temp_dir() / "palette.png";
    testing::write_file(path, out->bytes);
    if (testing::have_tool("pngcheck")) {
        const auto check = testing::run_peer("pngcheck -v '" + path.string() + "'");
        const std::string text(check.out.begin(), check.out.end());
        EXPECT_NE(text.find("PLTE"), std::string::npos);
        EXPECT_NE(text.find("tRNS"), std::string::npos);
        EXPECT_EQ(check.status, 0) << text;
    }
    EXPECT_EQ(run_python("from PIL import Image; im=Image.open(\"" + path.string() +
                         "\"); print(im.mode, im.getpixel((0,0)), im.getpixel((1,0)), im.getpixel((2,0)), im.getpixel((9,0)))"),
              "P 2 5 100 90");

    auto jpeg = export_flat_image(d, ImageFormat::Jpeg, {});
    ASSERT_TRUE(jpeg);
    // The general road: the one plain layer is copied out, its transparency
    // composited over white.
    EXPECT_EQ(jpeg->notes.front(), "transparency composited over white for Jpeg");
}

TEST(FlatExport, DuotoneGoesOutAsRgbWithItsInks) {
    doc::Document d = rgb_document(16, 4, color::SampleType::U8, color::ColorMode::Duotone);
    d.duotone = doc::Duotone{{doc::DuotoneInk{"Black", {0, 0, 0}, {}}, doc::DuotoneInk{"Blue", {0.1f, 0.2f, 0.9f}, {}}}, {}};
    d.layers.push_back(pixel_layer(d, "g", [](int x, int) { return Values{static_cast<float>(x) / 15.0f, 1}; }));
    const doc::Document before = d;
    auto out = export_flat_image(d, ImageFormat::Jpeg, {});
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(out->notes.back(), "Duotone (2 inks) written as RGB");
    for (const auto& n : out->notes) EXPECT_EQ(n.find("flattened"), std::string::npos) << n;
    EXPECT_EQ(d.mode, before.mode);
    EXPECT_EQ(d.layers.size(), before.layers.size());
    EXPECT_EQ(d.duotone, before.duotone);
    auto img = codecs::decode_image(ImageFormat::Jpeg, out->bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->model, ColorModel::Rgb);

    d.duotone->inks.clear();
    auto none = export_flat_image(d, ImageFormat::Png, {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->notes.back(), "Duotone (0 inks) written as RGB");
    auto white = codecs::decode_image(ImageFormat::Png, none->bytes);
    ASSERT_TRUE(white);
    for (std::uint8_t b : white->pixels) ASSERT_EQ(b, 255);

    d.duotone.reset();
    auto grey = export_flat_image(d, ImageFormat::Png, {});
    ASSERT_TRUE(grey);
    EXPECT_EQ(codecs::decode_image(ImageFormat::Png, grey->bytes)->model, ColorModel::Gray);
}

TEST(FlatExport, NotesOfTheGeneralRoad) {
    doc::Document clear = rgb_document(8, 8);
    clear.layers.push_back(pixel_layer(clear, "t", [](int x, int y) { return pattern_rgba(x, y, true); }));
    auto jpeg = export_flat_image(clear, ImageFormat::Jpeg, {});
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->notes.front(), "transparency composited over white for Jpeg");
    auto png = export_flat_image(clear, ImageFormat::Png, {});
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->notes.empty());

    doc::Document cmyk = rgb_document(8, 8, color::SampleType::U8, color::ColorMode::Cmyk);
    cmyk.icc_profile = doc::SharedBytes(cms::peer::synthetic_cmyk());
    cmyk.layers.push_back(pixel_layer(cmyk, "c", [](int, int) { return Values{0.2f, 0.4f, 0.1f, 0.3f, 1}; }));
    auto cmyk_png = export_flat_image(cmyk, ImageFormat::Png, {});
    ASSERT_TRUE(cmyk_png);
    EXPECT_EQ(cmyk_png->notes, std::vector<std::string>{"CMYK converted to sRGB for Png through the document's colour profile"});

    doc::Document adobe = opaque_rgb();
    adobe.icc_profile = doc::SharedBytes(builtin_icc(cms::BuiltinProfile::AdobeRgbCompat));
    auto bmp = export_flat_image(adobe, ImageFormat::Bmp, {});
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->notes.front(), "colours converted to sRGB; Bmp can't embed the document's colour profile");
    const auto plain_bmp = export_flat_image(opaque_rgb(), ImageFormat::Bmp, {});
    ASSERT_TRUE(plain_bmp);
    for (const auto& n : plain_bmp->notes) EXPECT_EQ(n.find("colour profile"), std::string::npos) << n;
    const auto exr = export_flat_image(adobe, ImageFormat::OpenExr, {});
    ASSERT_TRUE(exr);
    for (const auto& n : exr->notes)
        EXPECT_EQ(n.find("colour profile"), std::string::npos) << n;
}

TEST(FlatExport, RefusalsAreUnsupported) {
    for (auto [format, name] : {std::pair{ImageFormat::Avif, "AVIF"}, std::pair{ImageFormat::Heic, "HEIF"}}) {
        auto r = export_flat_image(opaque_rgb(), format, {});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), std::string("unsupported: ") + name + " cannot be written in this build");
    }
    auto big = export_flat_image(opaque_rgb(300, 20), ImageFormat::Ico, {});
    ASSERT_FALSE(big);
    EXPECT_TRUE(big.error().is<Unsupported>());
    EXPECT_NE(big.error().message().find("image exceeds the format maximum of"), std::string::npos);
}

// A canvas no machine holds fails with a text on every road.
TEST(FlatExport, HugeCanvasesFailWithATextInsteadOfEndingTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process on an allocation it cannot make instead of throwing std::bad_alloc";
#endif
    doc::Document d = rgb_document(1 << 20, 1 << 20);
    d.layers.push_back(new_layer("empty", doc::RasterContent{}));
    auto direct = export_flat_image(d, ImageFormat::Png, {});
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().message(), "unsupported: not enough memory for a 4194304 MB image");
    d.layers.push_back(new_layer("second", doc::RasterContent{}));
    auto composite = export_flat_image(d, ImageFormat::Png, {});
    ASSERT_FALSE(composite);
    EXPECT_EQ(composite.error().message(), "unsupported: not enough memory for a 4194304 MB image");
    d.mode = color::ColorMode::Indexed;
    d.color_table = doc::ColorTable{{{0, 0, 0}, {255, 255, 255}}, std::nullopt};
    auto palette = export_flat_image(d, ImageFormat::Png, {});
    ASSERT_FALSE(palette);
    EXPECT_EQ(palette.error().message(), "unsupported: not enough memory for a 1048576 MB image");
}

// A single plain CMYK layer stays CMYK with its profile; exiftool reads the
// colour space of the embedded profile.
TEST(FlatExport, PlainCmykStaysCmykInJpegAndTiff) {
    if (!testing::have_tool("exiftool")) GTEST_SKIP() << "exiftool missing";
    doc::Document cmyk = rgb_document(16, 16, color::SampleType::U8, color::ColorMode::Cmyk);
    cmyk.icc_profile = doc::SharedBytes(cms::peer::synthetic_cmyk());
    cmyk.layers.push_back(pixel_layer(cmyk, "c", [](int x, int) { return Values{0.2f, 0.4f, 0.1f, 0.3f, x < 8 ? 1.0f : 0.5f}; }));
    for (auto [format, ext] : {std::pair{ImageFormat::Jpeg, "jpg"}, std::pair{ImageFormat::Tiff, "tif"}}) {
        auto out = export_flat_image(cmyk, format, {});
        ASSERT_TRUE(out) << out.error().message();
        const auto path = testing::temp_dir() / (std::string("cmyk.") + ext);
        testing::write_file(path, out->bytes);
        const auto r = testing::run_peer("exiftool -s3 -ProfileDescription -ColorSpaceData '" + path.string() + "'");
        const std::string text(r.out.begin(), r.out.end());
        EXPECT_NE(text.find("CMYK"), std::string::npos) << ext << ": " << text;
        auto back = codecs::decode_image(format, out->bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(codecs::family(back->model), 2) << ext;
    }
}

}  // namespace
}  // namespace lf::io
