#include "io/flat_convert.h"

#include <lcms2.h>

#include <gtest/gtest.h>

#include <cmath>

#include "cms/builtin.h"
#include "cms/lcms_peer.h"
#include "cms/transform.h"
#include "codecs/half.h"

namespace lf::io {
namespace {

using codecs::ColorModel;
using codecs::ImageBuf;
using codecs::SampleFormat;

ImageBuf f32_image(std::uint32_t w, std::uint32_t h, ColorModel m, std::vector<float> v) {
    return *ImageBuf::from_f32_samples(w, h, m, v);
}

codecs::Bytes icc_of(cms::BuiltinProfile kind) {
    const auto b = cms::Profile::builtin(kind)->icc_bytes();
    return codecs::Bytes(b->begin(), b->end());
}

TEST(FlatConvert, OverWhite) {
    auto rgb = composite_over_white(f32_image(1, 1, ColorModel::Rgba, {0.2f, 0.4f, 0.6f, 0.5f}));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->model, ColorModel::Rgb);
    EXPECT_EQ(rgb->samples_f32(), (std::vector<float>{0.6f, 0.7f, 0.8f}));
    auto cmyk = composite_over_white(f32_image(1, 1, ColorModel::CmykA, {0.2f, 0.4f, 0.6f, 0.8f, 0.5f}));
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmyk->samples_f32(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    // Alpha outside 0..1 counts as 1 or 0; the profile and metadata travel.
    ImageBuf ga = f32_image(2, 1, ColorModel::GrayA, {0.25f, 3.0f, 0.25f, -1.0f});
    ga.icc_profile = codecs::Bytes{9};
    ga.metadata.resolution_dpi = std::pair{200.0f, 200.0f};
    auto g = composite_over_white(ga);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->samples_f32(), (std::vector<float>{0.25f, 1.0f}));
    EXPECT_EQ(g->icc_profile, ga.icc_profile);
    EXPECT_EQ(g->metadata, ga.metadata);
    // Height 0: an empty image of the same width.
    auto empty = composite_over_white(*ImageBuf::from_pixels(7, 0, ColorModel::Rgba, SampleFormat::U8, {}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width, 7u);
    EXPECT_TRUE(empty->pixels.empty());
}

// Our CMYK → sRGB against LittleCMS on the same profiles, 8-bit, ±1.
TEST(FlatConvert, CmykToSrgbAgreesWithLittleCms) {
    const std::vector<std::uint8_t> cmyk_icc = cms::peer::synthetic_cmyk();
    const std::uint32_t n = 9 * 9 * 9;
    ImageBuf img = *ImageBuf::from_pixels(n, 1, ColorModel::CmykA, SampleFormat::U8, codecs::Bytes(n * 5));
    for (std::uint32_t i = 0; i < n; ++i) {
        img.pixels[i * 5 + 0] = static_cast<std::uint8_t>((i % 9) * 31);
        img.pixels[i * 5 + 1] = static_cast<std::uint8_t>((i / 9 % 9) * 31);
        img.pixels[i * 5 + 2] = static_cast<std::uint8_t>((i / 81) * 31);
        img.pixels[i * 5 + 3] = static_cast<std::uint8_t>((i * 7) % 256);
        img.pixels[i * 5 + 4] = static_cast<std::uint8_t>(i % 256);
    }
    img.icc_profile = cmyk_icc;
    auto ours = cmyk_to_srgb(img);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->model, ColorModel::Rgba);
    EXPECT_EQ(ours->icc_profile, icc_of(cms::BuiltinProfile::Srgb));

    cmsHPROFILE src = cms::peer::open(cmyk_icc);
    cmsHPROFILE dst = cms::peer::open(icc_of(cms::BuiltinProfile::Srgb));
    // LittleCMS unoptimised, in 16 bits, so its own 8-bit shortcuts do not
    // stand between the two.
    cmsHTRANSFORM t = cmsCreateTransform(src, (COLORSPACE_SH(PT_CMYK) | EXTRA_SH(1) | CHANNELS_SH(4) | BYTES_SH(2)), dst, TYPE_RGBA_16, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA |
                                             cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(t, nullptr);
    std::vector<std::uint16_t> in16(n * 5), out16(n * 4);
    for (std::size_t i = 0; i < in16.size(); ++i) in16[i] = static_cast<std::uint16_t>(img.pixels[i] * 257);
    cmsDoTransform(t, in16.data(), out16.data(), n);
    std::vector<std::uint8_t> peer(n * 4);
    for (std::size_t i = 0; i < peer.size(); ++i) peer[i] = static_cast<std::uint8_t>((out16[i] + 128) / 257);
    cmsDeleteTransform(t);
    cmsCloseProfile(src);
    cmsCloseProfile(dst);
    for (std::size_t i = 0; i < peer.size(); ++i)
        ASSERT_NEAR(ours->pixels[i], peer[i], 1) << "sample " << i;
}

TEST(FlatConvert, CmykF16BecomesRgbaF32AndForeignProfilesFallBackToCoated) {
    std::vector<std::uint16_t> half;
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f, 0.75f}) half.push_back(codecs::float_to_half(v));
    ImageBuf img = *ImageBuf::from_f16_samples(1, 1, ColorModel::CmykA, half);
    auto a = cmyk_to_srgb(img);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sample, SampleFormat::F32);
    EXPECT_EQ(a->samples_f32()[3], 0.75f);
    // An RGB profile on CMYK pixels is ignored in favour of the built-in one.
    img.icc_profile = icc_of(cms::BuiltinProfile::AdobeRgbCompat);
    auto b = cmyk_to_srgb(img);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->pixels, b->pixels);
}

TEST(FlatConvert, ProfileConversion) {
    const ImageBuf plain = f32_image(1, 1, ColorModel::Rgb, {0.5f, 0.25f, 1.0f});
    const cms::Profile& srgb = *cms::Profile::builtin(cms::BuiltinProfile::Srgb);
    const cms::Profile& linear = *cms::Profile::builtin(cms::BuiltinProfile::LinearSrgb);
    // sRGB to sRGB, grey and CMYK: nothing to do.
    EXPECT_FALSE(*flat_export_color_profile(plain, srgb, cms::RenderingIntent::Perceptual, true, SampleFormat::U8));
    EXPECT_FALSE(*flat_export_color_profile(f32_image(1, 1, ColorModel::Gray, {0.5f}), linear,
                                            cms::RenderingIntent::Perceptual, true, SampleFormat::F32));
    // To linear sRGB: F32 without a profile, the sRGB curve undone.
    auto lin = flat_export_color_profile(plain, linear, cms::RenderingIntent::RelativeColorimetric, false,
                                         SampleFormat::F32);
    ASSERT_TRUE(lin && *lin);
    EXPECT_FALSE((*lin)->icc_profile);
    EXPECT_NEAR((*lin)->samples_f32()[0], 0.21404f, 1e-3);
    EXPECT_NEAR((*lin)->samples_f32()[2], 1.0f, 1e-3);
}

// An Adobe RGB image to sRGB for a format without profiles, against LittleCMS.
TEST(FlatConvert, ProfileConversionAgreesWithLittleCms) {
    const codecs::Bytes adobe = icc_of(cms::BuiltinProfile::AdobeRgbCompat);
    const std::uint32_t n = 17 * 17 * 17;
    ImageBuf img = *ImageBuf::from_pixels(n, 1, ColorModel::Rgba, SampleFormat::U8, codecs::Bytes(n * 4));
    for (std::uint32_t i = 0; i < n; ++i) {
        img.pixels[i * 4 + 0] = static_cast<std::uint8_t>(std::min(255u, (i % 17) * 16));
        img.pixels[i * 4 + 1] = static_cast<std::uint8_t>(std::min(255u, (i / 17 % 17) * 16));
        img.pixels[i * 4 + 2] = static_cast<std::uint8_t>(std::min(255u, (i / 289) * 16));
        img.pixels[i * 4 + 3] = static_cast<std::uint8_t>(i % 256);
    }
    img.icc_profile = adobe;
    auto ours = flat_export_color_profile(img, *cms::Profile::builtin(cms::BuiltinProfile::Srgb),
                                          cms::RenderingIntent::Perceptual, true, SampleFormat::U8);
    ASSERT_TRUE(ours && *ours);
    cmsHPROFILE src = cms::peer::open(adobe);
    cmsHPROFILE dst = cms::peer::open(icc_of(cms::BuiltinProfile::Srgb));
    cmsHTRANSFORM t = cmsCreateTransform(src, TYPE_RGBA_8, dst, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA);
    ASSERT_NE(t, nullptr);
    std::vector<std::uint8_t> peer(n * 4);
    cmsDoTransform(t, img.pixels.data(), peer.data(), n);
    cmsDeleteTransform(t);
    cmsCloseProfile(src);
    cmsCloseProfile(dst);
    for (std::size_t i = 0; i < peer.size(); ++i)
        ASSERT_NEAR((*ours)->pixels[i], peer[i], 1) << "sample " << i;
}

}  // namespace
}  // namespace lf::io

namespace lf::io {
namespace {

// The CMYK conversion runs in row chunks like the other two: the chunked
// result equals one transform over the whole image.
TEST(FlatConvert, CmykChunksGiveTheWholeImageResult) {
    const std::uint32_t w = 1024, h = 2100;  // 16 KiB rows: two chunks
    std::vector<float> v(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 2654435761u) % 1000) / 999.0f;
    const ImageBuf img = f32_image(w, h, ColorModel::Cmyk, v);
    auto ours = cmyk_to_srgb(img);
    ASSERT_TRUE(ours);
    auto t = cms::ColorTransform::create(*cms::Profile::builtin(cms::BuiltinProfile::CoatedCmyk),
                                         *cms::Profile::builtin(cms::BuiltinProfile::Srgb),
                                         cms::make_transform_flags(cms::RenderingIntent::RelativeColorimetric, true));
    ASSERT_TRUE(t);
    std::vector<float> whole(std::size_t{w} * h * 3);
    t->apply(v, 4, whole, 3, true);
    EXPECT_TRUE(ours->samples_f32() == whole);
}

// Sizes no machine holds fail with a text instead of ending the program.
TEST(FlatConvert, ImpossibleSizesAreErrors) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process on an allocation it cannot make instead of throwing std::bad_alloc";
#endif
    ImageBuf huge;
    huge.width = 1u << 20;
    huge.height = 1u << 20;
    huge.sample = SampleFormat::U8;
    const std::string no_memory = "unsupported: not enough memory for a 3145728 MB image";
    huge.model = ColorModel::Rgba;
    EXPECT_EQ(composite_over_white(huge).error().message(), no_memory);
    EXPECT_EQ(flat_export_color_profile(huge, *cms::Profile::builtin(cms::BuiltinProfile::LinearSrgb),
                                        cms::RenderingIntent::Perceptual, false, SampleFormat::U8)
                  .error()
                  .message(),
              "unsupported: not enough memory for a 4194304 MB image");
    huge.model = ColorModel::CmykA;
    EXPECT_EQ(cmyk_to_srgb(huge).error().message(), "unsupported: not enough memory for a 4194304 MB image");
    huge.width = huge.height = 0xffffffffu;
    huge.sample = SampleFormat::F32;
    EXPECT_EQ(cmyk_to_srgb(huge).error().message(), "unsupported: image too large");
}

}  // namespace
}  // namespace lf::io
