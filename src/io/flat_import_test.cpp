#include "io/flat_import.h"

#include <gtest/gtest.h>

#include "codecs/pixel_layout.h"
#include "io/new_document.h"
#include "io/reserve.h"

namespace lf::io {
namespace {

using codecs::ColorModel;
using codecs::ImageBuf;
using codecs::SampleFormat;

ImageBuf image_of(std::uint32_t w, std::uint32_t h, ColorModel m, SampleFormat s, std::uint8_t fill = 0x80) {
    return *ImageBuf::from_pixels(w, h, m, s, codecs::Bytes(std::size_t{w} * h * codecs::pixel_bytes(m, s), fill));
}

const raster::Surface& surface_of(const doc::Document& d) {
    return d.layers[0].content_as<doc::RasterContent>()->surface;
}

TEST(FlatImport, ModeDepthAndLayerFollowTheDecodedLayout) {
    const struct {
        ColorModel model;
        SampleFormat sample;
        color::ColorMode mode;
        color::SampleType depth;
        bool locked;
    } cases[] = {
        {ColorModel::Rgb, SampleFormat::U8, color::ColorMode::Rgb, color::SampleType::U8, true},
        {ColorModel::Rgba, SampleFormat::U8, color::ColorMode::Rgb, color::SampleType::U8, false},
        {ColorModel::Gray, SampleFormat::U16, color::ColorMode::Grayscale, color::SampleType::U16, true},
        {ColorModel::GrayA, SampleFormat::F32, color::ColorMode::Grayscale, color::SampleType::F32, false},
        {ColorModel::Cmyk, SampleFormat::U8, color::ColorMode::Cmyk, color::SampleType::U8, true},
        {ColorModel::CmykA, SampleFormat::U16, color::ColorMode::Cmyk, color::SampleType::U16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        auto r = import_flat_image("a.png", image_of(3, 2, c.model, c.sample));
        ASSERT_TRUE(r);
        const doc::Document& d = r->document;
        EXPECT_EQ(d.name, "a.png");
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.depth, c.depth);
        EXPECT_EQ(d.size, (doc::CanvasSize{3, 2}));
        EXPECT_EQ(d.resolution_dpi, 72.0f);
        ASSERT_EQ(d.layers.size(), 1u);
        const doc::Layer& l = d.layers[0];
        EXPECT_EQ(l.name, "Background");
        EXPECT_EQ(l.locks.transparency, c.locked);
        EXPECT_EQ(l.locks.position, c.locked);
        EXPECT_FALSE(l.locks.pixels);
        EXPECT_EQ(surface_of(d).format, (color::PixelFormat{c.mode, c.depth, true}));
        EXPECT_TRUE(r->notes.empty());
        EXPECT_TRUE(r->selection.empty());
        EXPECT_NE(l.id, d.id);
    }
}

TEST(FlatImport, PixelsAreTheCodecConversionWithOpaqueAlpha) {
    ImageBuf rgb = image_of(300, 5, ColorModel::Rgb, SampleFormat::U16);
    for (std::size_t i = 0; i < rgb.pixels.size(); ++i) rgb.pixels[i] = static_cast<std::uint8_t>(i * 7);
    const ImageBuf expected = codecs::convert_pixel_layout(rgb, ColorModel::Rgba, SampleFormat::U16);
    auto r = import_flat_image("x", rgb);
    ASSERT_TRUE(r);
    EXPECT_EQ(surface_of(r->document).read_interleaved({0, 0, 300, 5}), expected.pixels);
    for (std::size_t i = 6; i < expected.pixels.size(); i += 8) ASSERT_EQ(expected.pixels[i], 0xff);
}

TEST(FlatImport, FloatNoteFollowsDecodeNotesAndTextNoteComesLast) {
    ImageBuf img = image_of(2, 2, ColorModel::Rgb, SampleFormat::F16, 0);
    img.notes.push_back(codecs::DecodeNote::first_frame_only(4));
    img.metadata.text = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
    auto r = import_flat_image("f.exr", img);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->notes.size(), 3u);
    EXPECT_EQ(r->notes[0], codecs::DecodeNote::first_frame_only(4).message());
    EXPECT_EQ(r->notes[1], "16-bit float samples are stored as 32-bit float");
    EXPECT_EQ(r->notes[2], "3 text metadata entries are not kept in the document");
    EXPECT_EQ(r->document.depth, color::SampleType::F32);
}

TEST(FlatImport, MetadataIsCopied) {
    ImageBuf img = image_of(1, 1, ColorModel::Rgb, SampleFormat::U8);
    img.icc_profile = codecs::Bytes{1, 2, 3};
    img.metadata.exif = codecs::Bytes{'I', 'I', 42, 0};
    img.metadata.xmp = codecs::Bytes{'<', 'x', '/', '>'};
    img.metadata.resolution_dpi = std::pair{300.0f, 300.0f};
    auto r = import_flat_image("m", img);
    ASSERT_TRUE(r);
    const doc::Document& d = r->document;
    ASSERT_TRUE(d.icc_profile);
    EXPECT_EQ(std::vector<std::uint8_t>(d.icc_profile->begin(), d.icc_profile->end()), *img.icc_profile);
    ASSERT_TRUE(d.metadata.exif);
    EXPECT_EQ(d.metadata.exif->size(), 4u);
    EXPECT_EQ(d.metadata.xmp, std::optional<std::string>("<x/>"));
    EXPECT_EQ(d.resolution_dpi, 300.0f);

    // A present but empty profile stays present.
    ImageBuf empty_icc = image_of(1, 1, ColorModel::Rgb, SampleFormat::U8);
    empty_icc.icc_profile = codecs::Bytes{};
    EXPECT_TRUE(import_flat_image("e", empty_icc)->document.icc_profile.has_value());
}

TEST(FlatImport, TransparentTilesAreNotStoredAndEmptyImagesGiveEmptyLayers) {
    // 512 x 256 RGBA: the left tile opaque, the right one fully transparent.
    ImageBuf img = image_of(512, 256, ColorModel::Rgba, SampleFormat::U8, 0);
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x) img.pixels[(y * 512 + x) * 4 + 3] = 255;
    auto r = import_flat_image("t", img);
    ASSERT_TRUE(r);
    EXPECT_EQ(surface_of(r->document).tiles.size(), 1u);

    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{5u, 0u}, std::pair{0u, 5u}}) {
        auto e = import_flat_image("empty", *ImageBuf::from_pixels(w, h, ColorModel::Rgb, SampleFormat::U8, {}));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->document.layers.size(), 1u);
        EXPECT_TRUE(surface_of(e->document).tiles.empty());
    }
}

TEST(FlatImport, BytesThatDoNotFillTheImageAreACodecErrorNotACrash) {
    for (ColorModel m : {ColorModel::Rgb, ColorModel::Rgba}) {
        ImageBuf bad;
        bad.width = 4;
        bad.height = 3;
        bad.model = m;
        bad.pixels.assign(10, 0);
        auto r = import_flat_image("bad", bad);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().is<codecs::CodecError>());
        EXPECT_EQ(r.error().as<codecs::CodecError>()->kind, codecs::CodecError::Kind::InvalidImage);
    }
}

TEST(FlatImport, BandRowsHoldAbout32MiB) {
    EXPECT_EQ(rows_per_32mib(0), 33'554'432u);
    EXPECT_EQ(rows_per_32mib(1000), 33'554u);
    EXPECT_EQ(rows_per_32mib(33'554'432), 1u);
    EXPECT_EQ(rows_per_32mib(33'554'433), 1u);
}

TEST(FlatImport, BandedConversionEqualsWholeConversion) {
    // 3000 rows of RGB U8: the import converts in several bands.
    ImageBuf img = image_of(4000, 3000, ColorModel::Rgb, SampleFormat::U8);
    for (std::size_t i = 0; i < img.pixels.size(); i += 4099) img.pixels[i] = static_cast<std::uint8_t>(i);
    const ImageBuf whole = codecs::convert_pixel_layout(img, ColorModel::Rgba, SampleFormat::U8);
    auto r = import_flat_image("big", img);
    ASSERT_TRUE(r);
    EXPECT_TRUE(surface_of(r->document).read_interleaved({0, 0, 4000, 3000}) == whole.pixels);
}

TEST(NewDocument, IdsComeFromTheLayerCounter) {
    const doc::Document a = new_document("", 0, 0, color::ColorMode::Rgb, color::SampleType::U8);
    const doc::Layer l = new_layer("", doc::RasterContent{});
    const doc::Document b = new_document("b", 7, 0, color::ColorMode::Lab, color::SampleType::U16);
    EXPECT_EQ(l.id, a.id + 1);
    EXPECT_EQ(b.id, a.id + 2);
    EXPECT_EQ(b.size, (doc::CanvasSize{7, 0}));
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(b.measurement, doc::Measurement{});
    EXPECT_EQ(b.text_styles.basic.name, "Basic Paragraph");
    EXPECT_TRUE(l.visible);
    EXPECT_EQ(l.opacity, 1.0f);
    EXPECT_FALSE(l.locks.any());
}

}  // namespace
}  // namespace lf::io
