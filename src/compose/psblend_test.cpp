#include "compose/psblend.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "color/blend.h"
#include "color/convert.h"

namespace lf::compose::psblend {
namespace {

using enum color::BlendMode;

bool same_bits(const Pixel& a, const Pixel& b) { return std::memcmp(a.data(), b.data(), sizeof(Pixel)) == 0; }

std::vector<BlendMode> all_modes() {
    std::vector<BlendMode> out;
    for (std::size_t m = 0; m < color::kBlendModeCount; ++m) out.push_back(static_cast<BlendMode>(m));
    return out;
}

TEST(Composite, InvisibleSourceReturnsTheBackdropBitForBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Pixel backdrop{0.3f, -0.25f, 1.5f, 0.4f};
    const Pixel odd_backdrop{nan, 0.0f, 2.0f, 0.0f};
    for (BlendMode mode : all_modes()) {
        for (const Pixel& b : {backdrop, odd_backdrop}) {
            EXPECT_TRUE(same_bits(composite(mode, b, {1, 0, 0, 0}, 1.0f), b)) << display_name(mode);
            EXPECT_TRUE(same_bits(composite(mode, b, {1, 0, 0, 1}, 0.0f), b)) << display_name(mode);
            EXPECT_TRUE(same_bits(composite_gamma(mode, b, {1, 0, 0, 1}, 0.0f, 1.45f), b)) << display_name(mode);
        }
    }
}

TEST(Composite, TransparentBackdropTakesTheSourceColour) {
    const Pixel src{0.2f, 0.7f, 0.9f, 0.8f};
    for (BlendMode mode : all_modes()) {
        const Pixel out = composite(mode, {0.9f, 0.1f, 0.4f, 0.0f}, src, 0.5f);
        EXPECT_FLOAT_EQ(out[3], 0.4f) << display_name(mode);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], src[c], 1e-6f) << display_name(mode);
    }
}

// Blend results of the separable modes at the ends of the range, worked out by
// hand: (backdrop, source) = (0,0), (0,1), (1,0), (1,1).
TEST(BlendChannel, SeparableModesAtTheEnds) {
    struct Case {
        BlendMode mode;
        float want[4];
    } cases[] = {
        {Darken, {0, 0, 0, 1}},      {Multiply, {0, 0, 0, 1}},    {ColorBurn, {0, 0, 1, 1}},
        {LinearBurn, {0, 0, 0, 1}},  {Lighten, {0, 1, 1, 1}},     {Screen, {0, 1, 1, 1}},
        {ColorDodge, {0, 0, 1, 1}},  {LinearDodge, {0, 1, 1, 1}}, {Overlay, {0, 0, 1, 1}},
        {SoftLight, {0, 0, 1, 1}},   {HardLight, {0, 1, 0, 1}},   {VividLight, {0, 1, 0, 1}},
        {LinearLight, {0, 1, 0, 1}}, {PinLight, {0, 1, 0, 1}},    {HardMix, {0, 0, 1, 1}},
        {Difference, {0, 1, 1, 0}},  {Exclusion, {0, 1, 1, 0}},   {Subtract, {0, 0, 1, 0}},
        {Divide, {0, 0, 1, 1}},
    };
    const float pairs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k) {
            const float cb = pairs[k][0], cs = pairs[k][1];
            EXPECT_EQ(psblend::blend_channel(c.mode, cb, cs), c.want[k]) << display_name(c.mode) << " " << cb << " " << cs;
            // Opaque pixels composite to the blend value itself.
            const Pixel out = composite(c.mode, {cb, cb, cb, 1}, {cs, cs, cs, 1}, 1.0f);
            EXPECT_EQ(out[0], c.want[k]) << display_name(c.mode) << " " << cb << " " << cs;
            EXPECT_EQ(out[3], 1.0f);
        }
    }
    // The non-separable modes have no channel function: the source.
    for (BlendMode m : {Normal, Dissolve, DarkerColor, LighterColor, Hue, Saturation, Color, Luminosity})
        EXPECT_EQ(psblend::blend_channel(m, 0.3f, 0.6f), 0.6f) << display_name(m);
}

TEST(BlendRgb, EdgeRulesThatThePrimitivesLack) {
    // A backdrop a rounding step from 1 (or 0) counts as exact.
    EXPECT_EQ(psblend::blend_channel(ColorBurn, 0.99995f, 0.25f), 1.0f);
    EXPECT_EQ(psblend::blend_rgb(ColorBurn, {0.99995f, 0.5f, 0.9999f}, {0.25f, 0.25f, 0.25f})[0], 1.0f);
    EXPECT_EQ(psblend::blend_rgb(ColorBurn, {0.99995f, 0.5f, 0.9999f}, {0.25f, 0.25f, 0.25f})[2], 1.0f);
    EXPECT_LT(color::blend_rgb(ColorBurn, {0.99995f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f})[0], 1.0f);
    EXPECT_EQ(psblend::blend_channel(ColorDodge, 0.00005f, 0.75f), 0.0f);
    EXPECT_EQ(psblend::blend_rgb(ColorDodge, {0.00005f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f})[0], 0.0f);
    EXPECT_GT(color::blend_rgb(ColorDodge, {0.00005f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f})[0], 0.0f);
    // Away from the edges both agree.
    EXPECT_FLOAT_EQ(psblend::blend_channel(ColorBurn, 0.6f, 0.8f), 0.5f);
    EXPECT_FLOAT_EQ(psblend::blend_channel(ColorDodge, 0.3f, 0.4f), 0.5f);

    // VividLight: no edge rule, halves scaled by 2.
    EXPECT_FLOAT_EQ(psblend::blend_channel(VividLight, 0.6f, 0.25f), 0.2f);
    EXPECT_FLOAT_EQ(psblend::blend_channel(VividLight, 0.3f, 0.75f), 0.6f);
    EXPECT_EQ(psblend::blend_channel(VividLight, 0.99995f, 0.25f), 1.0f - (1.0f - 0.99995f) / 0.5f);

    // HardMix gives only 0 or 1; the VividLight value 0.5 rounds up.
    EXPECT_EQ(psblend::blend_channel(HardMix, 0.5f, 0.5f), 1.0f);
    EXPECT_EQ(psblend::blend_channel(HardMix, 0.99995f, 0.01f), 1.0f);
    EXPECT_EQ(psblend::blend_channel(HardMix, 0.00005f, 0.99f), 0.0f);
    for (float cb = 0.0f; cb <= 1.0f; cb += 0.0625f)
        for (float cs = 0.0f; cs <= 1.0f; cs += 0.0625f) {
            const float v = psblend::blend_channel(HardMix, cb, cs);
            EXPECT_TRUE(v == 0.0f || v == 1.0f) << cb << " " << cs;
        }

    // Per channel, blend_rgb and blend_channel agree on every separable mode.
    for (BlendMode m : all_modes()) {
        if (m == DarkerColor || m == LighterColor || m >= Hue || m <= Dissolve) continue;
        const Rgb cb{0.99995f, 0.3f, 0.00005f}, cs{0.2f, 0.5f, 0.8f};
        const Rgb got = psblend::blend_rgb(m, cb, cs);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(got[c], psblend::blend_channel(m, cb[c], cs[c])) << display_name(m);
    }
}

TEST(Composite, LabFlagMixesNormalInLabAndClampsOtherModes) {
    const Pixel white{1, 1, 1, 1}, black_half{0, 0, 0, 0.5f};
    // Plain: the straight average of the encoded values.
    const Pixel plain = composite(Normal, white, black_half, 1.0f);
    EXPECT_FLOAT_EQ(plain[0], 0.5f);
    {
        LabFlagScope lab(true);
        // L 50 is sRGB 0.4663 (Y = (66/116)^3 = 0.18419).
        const Pixel mixed = composite(Normal, white, black_half, 1.0f);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(mixed[c], 0.46635f, 2e-4f);
        EXPECT_EQ(mixed[3], 1.0f);
        // Over a transparent backdrop the plain path: an out-of-gamut source survives.
        const Pixel out = composite(Normal, {0, 0, 0, 0}, {1.25f, -0.25f, 0.5f, 1}, 1.0f);
        EXPECT_EQ(out, (Pixel{1.25f, -0.25f, 0.5f, 1}));
        // Other modes blend the clamped screen colours.
        const Pixel mul = composite(Multiply, {1.3f, -0.2f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, 1.0f);
        EXPECT_FLOAT_EQ(mul[0], 0.5f);
        EXPECT_FLOAT_EQ(mul[1], 0.0f);
        EXPECT_FLOAT_EQ(mul[2], 0.25f);
        // Gamma 1 is composite itself, flag included.
        EXPECT_TRUE(same_bits(composite_gamma(Normal, white, black_half, 1.0f, 1.0f), mixed));
    }
    const Pixel mul = composite(Multiply, {1.3f, -0.2f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, 1.0f);
    EXPECT_FLOAT_EQ(mul[0], 0.65f);
}

TEST(LabFlag, ScopesRestoreThePreviousValueAndStayOnTheirThread) {
    EXPECT_FALSE(lab_flag());
    {
        LabFlagScope outer(true);
        EXPECT_TRUE(lab_flag());
        {
            LabFlagScope inner(false);
            EXPECT_FALSE(lab_flag());
            {
                LabFlagScope again(true);
                bool other = true;
                std::thread([&] { other = lab_flag(); }).join();
                EXPECT_FALSE(other);
            }
            EXPECT_FALSE(lab_flag());
        }
        EXPECT_TRUE(lab_flag());
    }
    EXPECT_FALSE(lab_flag());
}

TEST(CompositeGamma, GammaOneIsCompositeAndTextGammaLightensDarkType) {
    const Pixel b{0.8f, 0.3f, 0.1f, 0.7f}, s{0.2f, 0.9f, 0.5f, 0.6f};
    for (BlendMode mode : all_modes())
        EXPECT_TRUE(same_bits(composite_gamma(mode, b, s, 0.9f, 1.0f), composite(mode, b, s, 0.9f)))
            << display_name(mode);

    // 50 % black over white at gamma 1.45: sRGB of 0.5^1.45 = 0.63902, not 0.5.
    const Pixel out = composite_gamma(Normal, {1, 1, 1, 1}, {0, 0, 0, 1}, 0.5f, 1.45f);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c], 0.63902f, 1e-4f);
    EXPECT_EQ(out[3], 1.0f);
    // Colours mix in linear light raised to 1/g: white over black at 50 %.
    const Pixel up = composite_gamma(Normal, {0, 0, 0, 1}, {1, 1, 1, 1}, 0.5f, 2.2f);
    EXPECT_NEAR(up[0], color::srgb_encode(std::pow(0.5f, 2.2f)), 1e-6f);
}

TEST(TextGamma, SettingClampsAndNonFiniteGivesTheDefault) {
    const struct {
        float in, want;
    } cases[] = {{1.8f, 1.8f}, {0.5f, 1.0f}, {3.0f, 2.2f}, {std::numeric_limits<float>::quiet_NaN(), 1.45f},
                 {std::numeric_limits<float>::infinity(), 1.45f}};
    for (const auto& c : cases) {
        set_text_gamma(c.in);
        EXPECT_EQ(text_gamma(), c.want) << c.in;
    }
    set_text_gamma(kDefaultTextGamma);
}

// pixman composites premultiplied pixels with the PDF separable blend modes:
// (1 - as) D + (1 - ab) S + as ab B(cb, cs), the straight-alpha mix composite
// computes. Compare where the formulas coincide (away from the edge rules).
TEST(Composite, AgreesWithPixmanOnThePdfModesWithPartialAlpha) {
    std::vector<Pixel> backdrop, source;
    const float steps[] = {0.05f, 0.3f, 0.5f, 0.7f, 0.95f};
    const float alphas[] = {0.25f, 0.6f, 1.0f};
    for (float r : steps)
        for (float g : steps)
            for (float ab : alphas)
                for (float as : alphas) {
                    backdrop.push_back({r, g, 0.4f, ab});
                    source.push_back({g, 1.0f - r, 0.6f, as});
                }
    struct Pair {
        BlendMode mode;
        pixman_op_t op;
    } pairs[] = {
        {Normal, PIXMAN_OP_OVER},          {Multiply, PIXMAN_OP_MULTIPLY},      {Screen, PIXMAN_OP_SCREEN},
        {Overlay, PIXMAN_OP_OVERLAY},      {Darken, PIXMAN_OP_DARKEN},          {Lighten, PIXMAN_OP_LIGHTEN},
        {ColorDodge, PIXMAN_OP_COLOR_DODGE}, {ColorBurn, PIXMAN_OP_COLOR_BURN}, {HardLight, PIXMAN_OP_HARD_LIGHT},
        {Difference, PIXMAN_OP_DIFFERENCE}, {Exclusion, PIXMAN_OP_EXCLUSION},   {Hue, PIXMAN_OP_HSL_HUE},
        {Saturation, PIXMAN_OP_HSL_SATURATION}, {Color, PIXMAN_OP_HSL_COLOR},   {Luminosity, PIXMAN_OP_HSL_LUMINOSITY},
    };
    const std::size_t n = backdrop.size();
    for (const auto& p : pairs) {
        std::vector<float> src(4 * n), dst(4 * n);
        for (std::size_t i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                dst[4 * i + c] = backdrop[i][c] * backdrop[i][3];
                src[4 * i + c] = source[i][c] * source[i][3];
            }
            dst[4 * i + 3] = backdrop[i][3];
            src[4 * i + 3] = source[i][3];
        }
        const int w = static_cast<int>(n);
        pixman_image_t* s =
            pixman_image_create_bits(PIXMAN_rgba_float, w, 1, reinterpret_cast<uint32_t*>(src.data()), w * 16);
        pixman_image_t* d =
            pixman_image_create_bits(PIXMAN_rgba_float, w, 1, reinterpret_cast<uint32_t*>(dst.data()), w * 16);
        pixman_image_composite32(p.op, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, 1);
        pixman_image_unref(s);
        pixman_image_unref(d);
        float worst = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Pixel got = composite(p.mode, backdrop[i], source[i], 1.0f);
            const float a = dst[4 * i + 3];
            worst = std::max(worst, std::fabs(got[3] - a));
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(got[c] - dst[4 * i + c] / a));
        }
        EXPECT_LT(worst, 2e-5f) << display_name(p.mode);
    }
}

}  // namespace
}  // namespace lf::compose::psblend
