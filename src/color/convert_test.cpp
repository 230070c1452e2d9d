#include "color/convert.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "color/color.h"

namespace lf::color {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expect_near3(std::array<float, 3> got, std::array<float, 3> want, float tol, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i;
}

// LittleCMS sRGB <-> Lab (D50, v4) as the reference for the analytic Lab code.
class LcmsLab {
public:
    LcmsLab() {
        srgb_ = cmsCreate_sRGBProfile();
        lab_ = cmsCreateLab4Profile(cmsD50_xyY());
        const cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
        to_lab_ = cmsCreateTransform(srgb_, TYPE_RGB_FLT, lab_, TYPE_Lab_FLT, INTENT_RELATIVE_COLORIMETRIC, flags);
        to_rgb_ = cmsCreateTransform(lab_, TYPE_Lab_FLT, srgb_, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, flags);
    }
    ~LcmsLab() {
        cmsDeleteTransform(to_lab_);
        cmsDeleteTransform(to_rgb_);
        cmsCloseProfile(srgb_);
        cmsCloseProfile(lab_);
    }
    std::array<float, 3> lab(std::array<float, 3> rgb) const {
        std::array<float, 3> out;
        cmsDoTransform(to_lab_, rgb.data(), out.data(), 1);
        return out;
    }
    std::array<float, 3> rgb(std::array<float, 3> lab) const {
        std::array<float, 3> out;
        cmsDoTransform(to_rgb_, lab.data(), out.data(), 1);
        return out;
    }

private:
    cmsHPROFILE srgb_, lab_;
    cmsHTRANSFORM to_lab_, to_rgb_;
};

TEST(Convert, SrgbToLabAgreesWithLittleCms) {
    const LcmsLab ref;
    double worst = 0;
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j)
            for (int k = 0; k <= 12; ++k) {
                const std::array<float, 3> rgb{i / 12.0f, j / 12.0f, k / 12.0f};
                const auto want = ref.lab(rgb);
                const auto got = srgb_to_lab(rgb[0], rgb[1], rgb[2]);
                worst = std::max<double>(worst, std::hypot(got[0] - want[0], got[1] - want[1], got[2] - want[2]));
            }
    // The six-decimal matrices differ slightly from LittleCMS's own adaptation.
    EXPECT_LT(worst, 0.05);
}

TEST(Convert, LabToSrgbAgreesWithLittleCmsInsideTheGamut) {
    const LcmsLab ref;
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            for (int k = 0; k <= 8; ++k) {
                const std::array<float, 3> rgb{i / 8.0f, j / 8.0f, k / 8.0f};
                const auto lab = ref.lab(rgb);
                const auto want = ref.rgb(lab);
                expect_near3(lab_to_srgb(lab[0], lab[1], lab[2]), want, 0.003f, "lab_to_srgb");
                expect_near3(lab_to_srgb_clamped(lab[0], lab[1], lab[2]), want, 0.003f, "lab_to_srgb_clamped");
            }
}

TEST(Convert, LabEdgeValues) {
    expect_near3(lab_to_srgb_clamped(100, 0, 0), {1, 1, 1}, 1e-5f, "white");
    expect_near3(lab_to_srgb_clamped(0, 0, 0), {0, 0, 0}, 1e-6f, "black");
    expect_near3(lab_to_srgb_clamped(50, 0, 0), {0.4663f, 0.4663f, 0.4663f}, 1e-4f, "mid grey");

    // Out of gamut: the unclamped form keeps red above 1 and a negative green.
    const auto wide = lab_to_srgb(50, 100, 0);
    EXPECT_NEAR(wide[0], 1.0007f, 1e-4f);
    EXPECT_NEAR(wide[1], -0.92f, 0.01f);
    EXPECT_NEAR(wide[2], 0.488f, 1e-3f);
    const auto clamped = lab_to_srgb_clamped(50, 100, 0);
    EXPECT_NEAR(clamped[0], 1.0f, 1e-6f);
    EXPECT_EQ(clamped[1], 0.0f);
    EXPECT_EQ(clamped[2], wide[2]);

    const auto w = srgb_to_lab(1, 1, 1);
    EXPECT_NEAR(w[0], 100.0f, 1e-4f);
    EXPECT_NEAR(w[1], 0.0f, 1e-3f);
    EXPECT_NEAR(w[2], 0.0f, 1e-3f);
    expect_near3(srgb_to_lab(0, 0, 0), {0, 0, 0}, 1e-5f, "lab of black");
}

TEST(Convert, NonFiniteLab) {
    // The unclamped conversion turns non-finite channels into 0 ...
    for (const auto& lab : {std::array<float, 3>{kNaN, 0, 0}, std::array<float, 3>{0, kNaN, 0},
                            std::array<float, 3>{std::numeric_limits<float>::infinity(), 0, 0}}) {
        const auto rgb = lab_to_srgb(lab[0], lab[1], lab[2]);
        for (float v : rgb) EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(lab_to_srgb(kNaN, 0, 0), (std::array<float, 3>{0, 0, 0}));
    // ... while a NaN passes the clamp of the clamped one.
    EXPECT_TRUE(std::isnan(lab_to_srgb_clamped(kNaN, 0, 0)[0]));
}

TEST(Convert, TransferFunctions) {
    for (int i = -4; i <= 24; ++i) {
        const float v = i / 20.0f;
        EXPECT_NEAR(srgb_decode(srgb_encode(v)), v, 2e-6f) << v;
    }
    // Both segments meet at the threshold and the linear one carries negatives.
    EXPECT_NEAR(srgb_encode(0.0031308f), 1.055f * std::pow(0.0031308f, 1 / 2.4f) - 0.055f, 1e-6f);
    EXPECT_EQ(srgb_encode(-0.1f), 12.92f * -0.1f);
    EXPECT_EQ(srgb_decode(0.04045f), 0.04045f / 12.92f);
    EXPECT_GT(srgb_encode(2.0f), 1.0f);
}

TEST(Convert, CmykFormulas) {
    struct Case {
        std::array<float, 3> rgb;
        std::array<float, 4> cmyk;
    } cases[] = {
        {{1, 0.5f, 0}, {0, 0.5f, 1, 0}},
        {{0, 0, 0}, {0, 0, 0, 1}},
        {{1, 1, 1}, {0, 0, 0, 0}},
        {{0.0000005f, 0, 0}, {0, 0, 0, 1}},  // k >= 0.999999 counts as black
    };
    for (const auto& c : cases) {
        const auto got = srgb_to_cmyk_formula(c.rgb);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.cmyk[i], 1e-6f) << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2];
    }
    // No clamping: values above 1 give a negative black.
    const auto wide = srgb_to_cmyk_formula({1.2f, 0.6f, 0.6f});
    EXPECT_NEAR(wide[3], -0.2f, 1e-6f);
    EXPECT_NEAR(wide[0], 0.0f, 1e-6f);
    EXPECT_NEAR(wide[1], 0.5f, 1e-6f);
    EXPECT_NEAR(wide[2], 0.5f, 1e-6f);
    // A NaN channel is ignored when finding the black and stays NaN itself.
    const auto nan = srgb_to_cmyk_formula({kNaN, 0.5f, 0.2f});
    EXPECT_TRUE(std::isnan(nan[0]));
    EXPECT_NEAR(nan[1], 0.0f, 1e-6f);
    EXPECT_NEAR(nan[2], 0.6f, 1e-6f);
    EXPECT_NEAR(nan[3], 0.5f, 1e-6f);

    expect_near3(cmyk_to_srgb_formula({0.2f, 0, 0, 0.5f}), {0.4f, 0.5f, 0.5f}, 1e-6f, "cmyk");
    expect_near3(cmyk_to_srgb_formula({1.5f, -0.5f, 0, 0}), {-0.5f, 1.5f, 1}, 1e-6f, "unclamped cmyk");
}

TEST(Convert, PixelToSrgb) {
    struct Case {
        PixelFormat f;
        std::vector<float> values;
        std::array<float, 4> want;
    } cases[] = {
        {{ColorMode::Grayscale, SampleType::U8, false}, {0.25f}, {0.25f, 0.25f, 0.25f, 1}},
        {{ColorMode::Rgb, SampleType::F32, true}, {1.5f, -0.5f, 0.2f, 0.7f}, {1.5f, -0.5f, 0.2f, 0.7f}},
        {{ColorMode::Duotone, SampleType::U16, true}, {0.6f, 0.3f}, {0.6f, 0.6f, 0.6f, 0.3f}},
        {{ColorMode::Bitmap, SampleType::U8, false}, {1.0f}, {1, 1, 1, 1}},
        {{ColorMode::Multichannel, SampleType::U8, true}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
        {{ColorMode::Indexed, SampleType::U8, false}, {0.9f, 0.8f, 0.7f, 0.5f}, {0.9f, 0.8f, 0.7f, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel_to_srgb(c.f, c.values), c.want) << debug_string(c.f);

    const PixelFormat lab{ColorMode::Lab, SampleType::U8, false};
    const float neutral[3] = {0.5f, 128.0f / 255.0f, 128.0f / 255.0f};
    const auto grey = pixel_to_srgb(lab, neutral);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(grey[i], 0.4663f, 1e-4f);
    // (0.5, 0.5, 0.5) is L 50 with a = b = -0.5: a slightly bluish grey.
    const float bluish[3] = {0.5f, 0.5f, 0.5f};
    const auto b = pixel_to_srgb(lab, bluish);
    EXPECT_GT(b[2], b[0]);
    EXPECT_NEAR(b[0], 0.4663f, 0.01f);

    const PixelFormat cmyk{ColorMode::Cmyk, SampleType::U8, true};
    const float ink[5] = {0.2f, 0, 0, 0.5f, 0.25f};
    const auto rgb = cmyk_to_srgb({0.2f, 0, 0, 0.5f});
    EXPECT_EQ(pixel_to_srgb(cmyk, ink), (std::array<float, 4>{rgb[0], rgb[1], rgb[2], 0.25f}));
}

TEST(Convert, TooFewValuesIsAnIndexFailure) {
    const float three[3] = {0, 0, 0};
    EXPECT_THROW(pixel_to_srgb({ColorMode::Rgb, SampleType::U8, true}, three), Panic);
    EXPECT_THROW(pixel_to_srgb({ColorMode::Cmyk, SampleType::U8, false}, three), Panic);
    EXPECT_THROW(pixel_to_srgb({ColorMode::Grayscale, SampleType::U8, false}, std::span<const float>{}), Panic);
}

TEST(Convert, SrgbToPixel) {
    const auto ga = srgb_to_pixel({ColorMode::Grayscale, SampleType::U8, true}, {1, 1, 1, 0.5f});
    ASSERT_EQ(ga.size(), 2u);
    EXPECT_NEAR(ga[0], 1.0f, 1e-6f);
    EXPECT_EQ(ga[1], 0.5f);
    // Bitmap keeps the grey level; thresholding belongs to the mode conversion.
    const auto bm = srgb_to_pixel({ColorMode::Bitmap, SampleType::U8, false}, {0.5f, 0.5f, 0.5f, 1});
    ASSERT_EQ(bm.size(), 1u);
    EXPECT_NEAR(bm[0], 0.5f, 1e-6f);
    // Grey weights 0.299, 0.587, 0.114, not clamped.
    EXPECT_NEAR(srgb_to_pixel({ColorMode::Duotone, SampleType::F32, false}, {2, 0, 0, 1})[0], 0.598f, 1e-6f);

    EXPECT_EQ(srgb_to_pixel({ColorMode::Rgb, SampleType::F32, false}, {1.5f, -0.5f, 0.2f, 0.3f}),
              (std::vector<float>{1.5f, -0.5f, 0.2f}));
    EXPECT_EQ(srgb_to_pixel({ColorMode::Cmyk, SampleType::U8, true}, {1, 0.5f, 0, 0.3f}).size(), 5u);

    // Lab is stored normalised and round-trips through pixel_to_srgb.
    const PixelFormat lab{ColorMode::Lab, SampleType::F32, true};
    const auto grey = srgb_to_pixel(lab, {0.4663264f, 0.4663264f, 0.4663264f, 0.75f});
    ASSERT_EQ(grey.size(), 4u);
    EXPECT_NEAR(grey[0], 0.5f, 1e-4f);
    EXPECT_NEAR(grey[1], 128.0f / 255.0f, 1e-4f);
    EXPECT_NEAR(grey[2], 128.0f / 255.0f, 1e-4f);
    EXPECT_EQ(grey[3], 0.75f);
    for (const std::array<float, 4> c : {std::array<float, 4>{0.9f, 0.2f, 0.4f, 1}, {0.05f, 0.6f, 0.95f, 1}}) {
        const auto px = srgb_to_pixel(lab, c);
        const auto back = pixel_to_srgb(lab, px);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c[i], 1e-4f);
    }
    // A blue beyond sRGB has b below -128: stored below 0, not clamped.
    EXPECT_LT(srgb_to_pixel(lab, {0, 0, 1.5f, 1})[2], 0.0f);
}

TEST(Convert, SrgbToChannelsFillsTheCallersBuffer) {
    std::array<float, 8> buf;
    buf.fill(-7);
    EXPECT_EQ(srgb_to_channels(true, ColorMode::Cmyk, {1, 0.5f, 0, 0.25f}, buf), 5u);
    EXPECT_EQ(buf[4], 0.25f);
    EXPECT_EQ(buf[5], -7.0f);
    const auto before = buf;
    EXPECT_EQ(srgb_to_channels(false, ColorMode::Grayscale, {1, 0.5f, 0, 0.25f}, buf), 1u);
    EXPECT_NE(buf[0], before[0]);
    EXPECT_TRUE(std::equal(buf.begin() + 1, buf.end(), before.begin() + 1));
}

TEST(Color, ConvertsFromNormalisedComponents) {
    // Lab components are normalised: c = (0.5, 0.5, 0.5) is L = 50, not 0.5.
    const Color lab{ColorMode::Lab, {0.5f, 0.5f, 0.5f, 0}, 1};
    const auto rgb = lab.to_srgb();
    const auto want = lab_to_srgb_clamped(50, 0.5f * 255 - 128, 0.5f * 255 - 128);
    EXPECT_EQ(rgb, want);
    EXPECT_GT(rgb[0], 0.4f);

    EXPECT_EQ((Color{ColorMode::Grayscale, {0.3f, 0.9f, 0.9f, 0.9f}, 1}.to_srgb()),
              (std::array<float, 3>{0.3f, 0.3f, 0.3f}));
    EXPECT_EQ((Color{ColorMode::Multichannel, {1.5f, 0.9f, -0.1f, 0}, 1}.to_srgb()),
              (std::array<float, 3>{1.5f, 0.9f, -0.1f}));
    EXPECT_EQ((Color{ColorMode::Cmyk, {0.2f, 0, 0, 0.5f}, 1}.to_srgb()), cmyk_to_srgb({0.2f, 0, 0, 0.5f}));

    // L 50, a 100, b 0 lies outside sRGB: only the unclamped form shows it.
    const Color red{ColorMode::Lab, {0.5f, 228.0f / 255.0f, 128.0f / 255.0f, 0}, 1};
    EXPECT_EQ(red.to_srgb()[1], 0.0f);
    EXPECT_LT(red.to_srgb_unclamped()[1], -0.5f);
    EXPECT_GT(red.to_srgb_unclamped()[0], 1.0f);
    EXPECT_EQ((Color::rgb(1.5f, 0, 0).to_srgb_unclamped()), (std::array<float, 3>{1.5f, 0, 0}));
}

TEST(Color, ToRgba8PacksClampedRoundedBytes) {
    EXPECT_EQ(Color::rgb(1, 0.5f, 0, 0.2f).to_rgba8(), 0x330080FFu);
    EXPECT_EQ(Color::rgb(1.5f, -0.5f, kNaN, kNaN).to_rgba8(), 0x000000FFu);
    EXPECT_EQ(Color::gray(0.2f, 1).to_rgba8(), 0xFF333333u);
}

}  // namespace
}  // namespace lf::color
