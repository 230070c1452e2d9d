#include "color/blend.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lf::color {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
using enum BlendMode;

TEST(Blend, SeparableValues) {
    struct Case {
        BlendMode mode;
        float b, s, want;
    } cases[] = {
        {Multiply, 0.5f, 0.5f, 0.25f},
        {Screen, 0.5f, 0.5f, 0.75f},
        {Overlay, 0.5f, 0.8f, 0.8f},  // b <= 0.5 takes the multiply branch
        {HardLight, 0.8f, 0.5f, 0.8f},
        {ColorBurn, 1, 0, 1},
        {ColorBurn, 0.5f, 0, 0},
        {ColorDodge, 0, 1, 0},
        {ColorDodge, 0.5f, 1, 1},
        {Divide, 0.3f, 0, 1},
        {Divide, 0, 0, 0},
        {Divide, 0.3f, 0.6f, 0.5f},
        {Divide, 0.9f, 0.3f, 1},
        {Subtract, 0.2f, 0.5f, 0},
        {LinearBurn, 0.3f, 0.4f, 0},
        {LinearDodge, 0.7f, 0.6f, 1},
        // Guard order: the source is looked at before the backdrop.
        {VividLight, 1, 0, 0},
        {VividLight, 0, 1, 1},
        {VividLight, 0.5f, 0.25f, 0},
        {VividLight, 0.25f, 0.75f, 0.5f},
        // Thresholds 0.9999, 0.0001 and 0.499999, not 1, 0 and 0.5.
        {HardMix, 0.5f, 0.5f, 1},
        {HardMix, 0.5f, 0.49f, 0},
        {HardMix, 0.99995f, 0.1f, 1},
        {HardMix, 0.00005f, 0.9f, 0},
        {LinearLight, 0.9f, 0.9f, 1},
        {LinearLight, 0.1f, 0.1f, 0},
        {PinLight, 0.8f, 0.25f, 0.5f},
        {PinLight, 0.2f, 0.75f, 0.5f},
        {Difference, 0.25f, 0.75f, 0.5f},
        {Exclusion, 0.5f, 0.5f, 0.5f},
        {Darken, 0.3f, 0.6f, 0.3f},
        {Lighten, 0.3f, 0.6f, 0.6f},
        // No clamping of the open sides with F32 values.
        {Subtract, 1.5f, 0.25f, 1.25f},
        {LinearDodge, -0.5f, 0.25f, -0.25f},
        {LinearBurn, 1.5f, 1.5f, 2.0f},
        // A negative backdrop takes the square root of 0.
        {SoftLight, -0.25f, 0.75f, -0.125f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blend_channel(c.mode, c.b, c.s), c.want) << display_name(c.mode) << " (" << c.b << ", " << c.s << ")";
    }
    EXPECT_NEAR(blend_channel(Subtract, 1.5f, 0.2f), 1.3f, 1e-6f);
    EXPECT_NEAR(blend_channel(LinearDodge, -0.5f, 0.2f), -0.3f, 1e-6f);
}

TEST(Blend, NanRules) {
    for (BlendMode m : {Darken, Lighten, PinLight}) {
        EXPECT_EQ(blend_channel(m, 0.3f, kNaN), 0.3f) << display_name(m);
        EXPECT_EQ(blend_channel(m, 0.7f, kNaN), 0.7f) << display_name(m);
    }
    EXPECT_EQ(blend_channel(Divide, kNaN, 0), 1.0f);
    EXPECT_EQ(blend_channel(Divide, kNaN, -1), 1.0f);
    EXPECT_EQ(blend_channel(Divide, -0.5f, 0), 0.0f);
    EXPECT_EQ(blend_channel(LinearBurn, kNaN, 0.5f), 0.0f);
    EXPECT_TRUE(std::isnan(blend_channel(Multiply, kNaN, 0.5f)));
}

TEST(Blend, SourceModesAndNonSeparableChannelsReturnTheSource) {
    const Rgb b{0.2f, 0.4f, 0.6f}, s{1.5f, -0.25f, kNaN};
    for (BlendMode m : {PassThrough, Normal, Dissolve}) {
        const Rgb got = blend_rgb(m, b, s);
        EXPECT_EQ(got[0], 1.5f);
        EXPECT_EQ(got[1], -0.25f);
        EXPECT_TRUE(std::isnan(got[2]));
    }
    for (BlendMode m : {PassThrough, Normal, Dissolve, DarkerColor, LighterColor, Hue, Saturation, Color, Luminosity})
        EXPECT_EQ(blend_channel(m, 0.2f, 0.7f), 0.7f) << display_name(m);
}

// blend_rgb and blend_channel dispatch separately; every separable mode must
// agree channel by channel.
TEST(Blend, RgbAppliesTheChannelFunctionPerChannel) {
    const float vals[] = {-0.25f, 0.0f, 0.2f, 0.5f, 0.75f, 1.0f, 1.25f};
    for (std::size_t m = 0; m < kBlendModeCount; ++m) {
        const auto mode = static_cast<BlendMode>(m);
        if (mode == DarkerColor || mode == LighterColor || mode >= Hue) continue;
        for (float b0 : vals)
            for (float s0 : vals) {
                const Rgb b{b0, 1.0f - b0, 0.5f}, s{s0, 0.3f, 1.0f - s0};
                const Rgb got = blend_rgb(mode, b, s);
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(got[i], blend_channel(mode, b[i], s[i])) << display_name(mode) << " " << b0 << " " << s0;
            }
    }
}

// pixman implements the PDF blend modes (W3C compositing). With opaque pixels
// its result is the blend function itself.
class PixmanBlend {
public:
    explicit PixmanBlend(std::size_t n) : n_(n), src_(4 * n), dst_(4 * n) {}
    std::vector<Rgb> run(pixman_op_t op, const std::vector<Rgb>& backdrop, const std::vector<Rgb>& source) {
        for (std::size_t i = 0; i < n_; ++i)
            for (int c = 0; c < 3; ++c) {
                dst_[4 * i + c] = backdrop[i][c];
                src_[4 * i + c] = source[i][c];
                dst_[4 * i + 3] = src_[4 * i + 3] = 1.0f;
            }
        const int w = static_cast<int>(n_);
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_rgba_float, w, 1, reinterpret_cast<uint32_t*>(src_.data()),
                                                     w * 16);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_rgba_float, w, 1, reinterpret_cast<uint32_t*>(dst_.data()),
                                                     w * 16);
        pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, 1);
        pixman_image_unref(s);
        pixman_image_unref(d);
        std::vector<Rgb> out(n_);
        for (std::size_t i = 0; i < n_; ++i) out[i] = {dst_[4 * i], dst_[4 * i + 1], dst_[4 * i + 2]};
        return out;
    }

private:
    std::size_t n_;
    std::vector<float> src_, dst_;
};

TEST(Blend, AgreesWithPixmanOnThePdfModes) {
    std::vector<Rgb> backdrop, source;
    const float steps[] = {0.0f, 0.1f, 0.35f, 0.5f, 0.65f, 0.9f, 1.0f};
    for (float r : steps)
        for (float g : steps)
            for (float b : steps) {
                backdrop.push_back({r, g, b});
                source.push_back({1.0f - g, b, r * 0.5f + 0.25f});
            }
    struct Pair {
        BlendMode mode;
        pixman_op_t op;
    } pairs[] = {
        {Multiply, PIXMAN_OP_MULTIPLY},        {Screen, PIXMAN_OP_SCREEN},
        {Overlay, PIXMAN_OP_OVERLAY},          {Darken, PIXMAN_OP_DARKEN},
        {Lighten, PIXMAN_OP_LIGHTEN},          {ColorDodge, PIXMAN_OP_COLOR_DODGE},
        {ColorBurn, PIXMAN_OP_COLOR_BURN},     {HardLight, PIXMAN_OP_HARD_LIGHT},
        {Difference, PIXMAN_OP_DIFFERENCE},    {Exclusion, PIXMAN_OP_EXCLUSION},
        {Hue, PIXMAN_OP_HSL_HUE},              {Saturation, PIXMAN_OP_HSL_SATURATION},
        {Color, PIXMAN_OP_HSL_COLOR},          {Luminosity, PIXMAN_OP_HSL_LUMINOSITY},
    };
    PixmanBlend peer(backdrop.size());
    for (const auto& p : pairs) {
        const auto want = peer.run(p.op, backdrop, source);
        float worst = 0;
        for (std::size_t i = 0; i < backdrop.size(); ++i) {
            const Rgb got = blend_rgb(p.mode, backdrop[i], source[i]);
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(got[c] - want[i][c]));
        }
        EXPECT_LT(worst, 1e-5f) << display_name(p.mode);
    }
}

// A colour clearly different from c whose f32 luminosity is exactly lum(c).
Rgb equal_lum_partner(Rgb c) {
    for (int k = 1; k < 200; ++k) {
        float r = c[0] + 0.05f + 0.001f * static_cast<float>(k);
        float g = c[1] - (lum({r, c[1], c[2]}) - lum(c)) / 0.59f;
        for (int nudge = 0; nudge < 8; ++nudge) {
            const Rgb s{r, g, c[2]};
            if (lum(s) == lum(c)) return s;
            g = std::nextafter(g, lum(s) > lum(c) ? -1.0f : 2.0f);
        }
    }
    return c;
}

TEST(Blend, WholeColourAndNonSeparableModes) {
    // Equal luminosity keeps the backdrop for both whole-colour modes.
    const Rgb b{0.5f, 0.5f, 0.5f};
    const Rgb s = equal_lum_partner(b);
    ASSERT_EQ(lum(b), lum(s));
    ASSERT_GT(std::fabs(s[0] - b[0]), 0.01f);
    EXPECT_EQ(blend_rgb(DarkerColor, b, s), b);
    EXPECT_EQ(blend_rgb(LighterColor, b, s), b);
    const Rgb dark{0.1f, 0.2f, 0.3f}, light{0.9f, 0.6f, 0.95f};
    EXPECT_EQ(blend_rgb(DarkerColor, light, dark), dark);
    EXPECT_EQ(blend_rgb(DarkerColor, dark, light), dark);
    EXPECT_EQ(blend_rgb(LighterColor, dark, light), light);
    EXPECT_EQ(blend_rgb(LighterColor, light, dark), light);

    // A grey source gives grey at the backdrop's luminosity.
    const Rgb backdrop{0.8f, 0.3f, 0.1f};
    for (BlendMode m : {Color, Hue}) {
        const Rgb got = blend_rgb(m, backdrop, {0.4f, 0.4f, 0.4f});
        EXPECT_NEAR(got[0], got[1], 1e-6f) << display_name(m);
        EXPECT_NEAR(got[1], got[2], 1e-6f) << display_name(m);
        EXPECT_NEAR(lum(got), lum(backdrop), 1e-6f) << display_name(m);
    }

    // Luminosity 1 over pure red: the second clipping step sends every channel to 1.
    for (float v : blend_rgb(Luminosity, {1, 0, 0}, {1, 1, 1})) EXPECT_NEAR(v, 1.0f, 1e-6f);
}

TEST(Blend, Helpers) {
    EXPECT_EQ(lum({1, 0, 0}), 0.3f);
    EXPECT_EQ(sat({0.2f, 0.9f, 0.5f}), 0.9f - 0.2f);

    // set_sat: maximum becomes s, minimum 0, middle scaled; equal channels are interchangeable.
    EXPECT_EQ(set_sat({0.25f, 0.75f, 0.5f}, 0.5f), (Rgb{0.0f, 0.5f, 0.25f}));
    EXPECT_EQ(set_sat({0.7f, 0.7f, 0.2f}, 0.4f), (Rgb{0.4f, 0.4f, 0.0f}));
    EXPECT_EQ(set_sat({0.3f, 0.1f, 0.1f}, 0.4f), (Rgb{0.4f, 0.0f, 0.0f}));
    EXPECT_EQ(set_sat({0.3f, 0.3f, 0.3f}, 0.4f), (Rgb{0, 0, 0}));

    // clip_color keeps in-range colours and pulls both ends toward grey of the
    // same luminosity.
    EXPECT_EQ(clip_color({0.2f, 0.5f, 0.9f}), (Rgb{0.2f, 0.5f, 0.9f}));
    for (const Rgb c : {Rgb{-0.2f, 0.5f, 0.9f}, Rgb{0.2f, 1.4f, 0.3f}, Rgb{-0.3f, 1.3f, 0.5f}}) {
        const Rgb got = clip_color(c);
        for (float v : got) {
            EXPECT_GE(v, -1e-6f);
            EXPECT_LE(v, 1.0f + 1e-6f);
        }
        // Step 1 keeps the luminosity; step 2 too, when step 1 did not run.
        if (c[0] >= 0 || c[1] <= 1) {
            EXPECT_NEAR(lum(got), lum(c), 1e-6f);
        }
    }
    // Upper clip measured from the original maximum: the first step's result
    // is scaled with x and L of the input.
    const Rgb both = clip_color({-0.3f, 1.3f, 0.5f});
    const float L = lum({-0.3f, 1.3f, 0.5f});
    const float n = -0.3f, x = 1.3f;
    const float g1 = L + (1.3f - L) * L / (L - n);
    EXPECT_EQ(both[1], L + (g1 - L) * (1.0f - L) / (x - L));

    // set_lum shifts to the target luminosity, then clips.
    EXPECT_NEAR(lum(set_lum({0.2f, 0.3f, 0.4f}, 0.6f)), 0.6f, 1e-6f);
}

}  // namespace
}  // namespace lf::color
