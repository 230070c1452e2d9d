#include "raw/develop.h"

#include <cmath>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "core/parallel.h"
#include "raw/decode_raw.h"
#include "raw/dng_fixture_for_tests.h"

namespace lf::raw {
namespace {

// A small CFA record with a flat mid-grey mosaic.
RawImage flat_raw(std::uint64_t w, std::uint64_t h, std::uint16_t v = 2000) {
    RawImage r;
    r.width = w;
    r.height = h;
    r.samples.assign(w * h, v);
    r.cfa = CfaPattern{{0, 1, 1, 2}, 2, 2, 0, 0};
    r.white_level = {4095, 4095, 4095};
    r.active_area = r.crop = Rect{0, 0, w, h};
    r.format = RawFormat::Cr2;
    return r;
}

TEST(ProPhotoEncoding, GammaTableAndValues) {
    const auto t = prophoto_gamma_lut();
    ASSERT_EQ(t.size(), 4098u);
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_NEAR(t[4095], 65517.2f, 0.05f);
    EXPECT_EQ(t[4096], 65535.0f);
    EXPECT_EQ(t[4097], 65535.0f);
    EXPECT_EQ(encode_prophoto_value(0.0f, t), 0);
    EXPECT_EQ(encode_prophoto_value(0.25f, t), 30339);
    EXPECT_EQ(encode_prophoto_value(1.0f, t), 65535);
    EXPECT_EQ(encode_prophoto_value(7.0f, t), 65535);
    EXPECT_EQ(encode_prophoto_value(std::nanf(""), t), 0);
    EXPECT_EQ(encode_prophoto_value(-0.5f, t), 0);
    EXPECT_EQ(encode_prophoto_value(std::numeric_limits<float>::infinity(), t), 65535);
}

TEST(Orientation, MappingsAndInverses) {
    // 4 x 2 image; pixel value = its index.
    std::vector<std::uint16_t> px(4 * 2 * 3);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint16_t>(i / 3);
    std::uint64_t w = 4, h = 2;
    auto r6 = orient_pixels(px, w, h, 6);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(r6[0], 4);  // input (0, 1)
    EXPECT_EQ(r6[3], 0);  // input (0, 0)
    auto back = orient_pixels(r6, w, h, 8);
    EXPECT_EQ(back, px);
    EXPECT_EQ(w, 4u);
    auto twice = orient_pixels(orient_pixels(px, w, h, 3), w, h, 3);
    EXPECT_EQ(twice, px);
    for (std::uint16_t o : {0, 1, 9}) {
        auto same = orient_pixels(px, w, h, o);
        EXPECT_EQ(same, px);
        EXPECT_EQ(w, 4u);
    }
    for (std::uint16_t o : {2, 4, 5, 7}) {  // each of these is its own inverse
        std::uint64_t ww = 4, hh = 2;
        auto once = orient_pixels(px, ww, hh, o);
        EXPECT_EQ(orient_pixels(once, ww, hh, o), px) << o;
    }
}

TEST(WhiteBalance, ChoicesAndFallbacks) {
    RawImage r = flat_raw(16, 16);
    std::vector<std::string> notes;
    r.as_shot_neutral = std::array<double, 3>{0.5, 1.0, 0.8};
    EXPECT_EQ(*choose_white_balance(r, WhiteBalanceAsShot{}, notes), (Vec3{0.5, 1.0, 0.8}));
    EXPECT_TRUE(notes.empty());
    // An invalid neutral is not rescued by the maker multipliers.
    r.as_shot_neutral = std::array<double, 3>{0.0, 1.0, 0.8};
    r.as_shot_multipliers = std::array<double, 3>{2.0, 1.0, 1.5};
    EXPECT_EQ(*choose_white_balance(r, WhiteBalanceAsShot{}, notes), (Vec3{1, 1, 1}));
    EXPECT_EQ(notes, std::vector<std::string>{"no as-shot white balance in the file; estimated automatically (grey world)"});
    r.as_shot_neutral.reset();
    auto n = as_shot_neutral_of(r);
    ASSERT_TRUE(n);
    EXPECT_NEAR((*n)[2], 2.0 / 3.0, 1e-12);

    for (auto m : {std::array<double, 3>{1, 1, 0}, {1, -1, 1}, {20000, 1, 1}}) {
        auto e = choose_white_balance(r, WhiteBalanceCustom{m}, notes);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().message(), "malformed camera raw: white-balance multipliers must be positive");
    }
    EXPECT_EQ(*choose_white_balance(r, WhiteBalanceCustom{{2, 2, 2}}, notes), (Vec3{1, 1, 1}));

    // Grey world: red sites at half the level of the others.
    RawImage g = flat_raw(32, 32, 2000);
    for (std::uint64_t y = 0; y < 32; y += 2)
        for (std::uint64_t x = 0; x < 32; x += 2) g.samples[y * 32 + x] = 1000;
    const Vec3 est = estimate_grey_world(g);
    EXPECT_NEAR(est[0], 0.5, 1e-6);
    EXPECT_NEAR(est[1], 1.0, 1e-12);
    // Saturated frame: nothing usable, no correction.
    EXPECT_EQ(estimate_grey_world(flat_raw(8, 8, 4095)), (Vec3{1, 1, 1}));
}

TEST(Develop, ErrorsAndSizes) {
    DevelopOptions opt;
    RawImage r = flat_raw(8, 6);
    r.crop = {1, 0, 8, 6};
    EXPECT_EQ(develop_raw_color(r, opt).error().message(), "malformed camera raw: crop lies outside the sensor data");
    r = flat_raw(8, 6);
    r.samples.pop_back();
    EXPECT_EQ(develop_raw_color(r, opt).error().message(), "malformed camera raw: crop lies outside the sensor data");
    r = flat_raw(8, 6);
    r.samples_per_pixel = 2;
    r.samples.resize(96);
    EXPECT_EQ(develop_raw_color(r, opt).error().message(), "unsupported camera raw: 2 samples per pixel");
    r = flat_raw(8, 6);
    opt.limits.max_alloc = 8 * 6 * 22 - 1;
    EXPECT_EQ(develop_raw_color(r, opt).error().kind, RawError::Kind::LimitExceeded);

    DevelopOptions ok;
    r = flat_raw(4, 2);
    r.orientation = 6;
    auto d = develop_raw_color(r, ok);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, 2u);
    EXPECT_EQ(d->height, 4u);
    EXPECT_EQ(d->cfa_pattern, "RGGB");
    EXPECT_EQ(d->notes, (std::vector<std::string>{
                            "no as-shot white balance in the file; estimated automatically (grey world)",
                            "no colour calibration for this camera; camera colours are treated as sRGB primaries"}));
    ok.apply_orientation = false;
    r.crop = {1, 0, 3, 2};
    d = develop_raw_color(r, ok);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->width, 3u);
    EXPECT_EQ(d->orientation, 6);
    EXPECT_EQ(d->cfa_pattern, "GRBG");
}

// Red, green and blue sites with distinct white levels each clip at their own
// level: a site at its colour's white develops to full scale.
TEST(Develop, PerColourWhiteLevels) {
    RawImage r = flat_raw(16, 16);
    r.white_level = {1000, 2000, 3000};
    for (std::uint64_t y = 0; y < 16; ++y)
        for (std::uint64_t x = 0; x < 16; ++x) {
            const unsigned c = r.cfa->color_at(x, y);
            r.samples[y * 16 + x] = static_cast<std::uint16_t>(500 * (c + 1));  // half of each white
        }
    std::vector<std::string> notes;
    const Vec3 est = estimate_grey_world(r);
    EXPECT_NEAR(est[0], 1.0, 1e-6);
    EXPECT_NEAR(est[2], 1.0, 1e-6);
    DevelopOptions opt;
    opt.white_balance = WhiteBalanceCustom{{1, 1, 1}};
    opt.demosaic_method = DemosaicMethod::Bilinear;
    auto d = develop_raw_color(r, opt);
    ASSERT_TRUE(d);
    // Equal normalised values in every channel: a neutral grey, so R = G = B.
    EXPECT_NEAR(d->pixels[3 * 40], d->pixels[3 * 40 + 1], 2);
    EXPECT_NEAR(d->pixels[3 * 40 + 2], d->pixels[3 * 40 + 1], 2);
}

double delta_e(const cmsCIELab& a, const cmsCIELab& b) { return cmsCIE2000DeltaE(&a, &b, 1, 1, 1); }

// A DNG made from known colours through the inverse of its colour matrix and
// as-shot neutral develops back to them (Lab measured by LittleCMS).
TEST(Develop, KnownPatchesRoundTrip) {
    const Mat3 cm{0.9, 0.2, -0.1, -0.3, 1.2, 0.1, 0.05, -0.1, 0.8};  // XYZ -> camera
    const Vec3 d50{0.9642956764295677, 1, 0.8251046025104602};
    const Vec3 white_cam = mat3_apply(cm, d50);
    const double mx = std::max({white_cam[0], white_cam[1], white_cam[2]});
    const std::vector<Vec3> patches{{0.2, 0.2, 0.16}, {0.3, 0.25, 0.1}, {0.15, 0.22, 0.1}, {0.12, 0.1, 0.3},
                                    {0.4, 0.42, 0.35}, {0.08, 0.08, 0.07}, {0.25, 0.3, 0.3}, {0.35, 0.3, 0.2}};
    const std::uint32_t P = 16, W = 4 * P, H = 2 * P;
    testing::DngSpec s;
    s.width = W;
    s.height = H;
    s.samples.resize(W * H);
    const CfaPattern cfa{{0, 1, 1, 2}, 2, 2, 0, 0};
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            const Vec3 cam = mat3_apply(cm, patches[(y / P) * 4 + x / P]);
            const double v = cam[cfa.color_at(x, y)] / mx * 65535.0;
            s.samples[y * W + x] = static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 65535.0)));
        }
    s.ifd0_tags = [&](const testing::TiffWriter& w, std::vector<testing::Tag>& t) {
        t.push_back(w.doubles(50721, {cm.begin(), cm.end()}));
        t.push_back(w.shorts(50778, {23}));
        t.push_back(w.doubles(50728, {white_cam[0] / mx, white_cam[1] / mx, white_cam[2] / mx}));
    };
    auto raw = decode_raw(testing::make_dng(s), codecs::DecodeLimits{});
    ASSERT_TRUE(raw) << raw.error().message();
    auto dev = develop_raw_color(*raw, DevelopOptions{});
    ASSERT_TRUE(dev) << dev.error().message();

    cmsCIExyY white{0.3457, 0.3585, 1};
    cmsCIExyYTRIPLE prim{{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}};
    cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {g, g, g};
    cmsHPROFILE pro = cmsCreateRGBProfile(&white, &prim, curves);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(pro, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    double worst = 0;
    for (std::size_t p = 0; p < patches.size(); ++p) {
        cmsCIEXYZ xyz{patches[p][0] / d50[0] * 0.9642, patches[p][1], patches[p][2] / d50[2] * 0.8249};
        cmsCIELab want;
        cmsXYZ2Lab(nullptr, &want, &xyz);
        const std::uint32_t x0 = (p % 4) * P, y0 = (p / 4) * P;
        for (std::uint32_t y = y0 + 4; y < y0 + P - 4; ++y)
            for (std::uint32_t x = x0 + 4; x < x0 + P - 4; ++x) {
                cmsCIELab got;
                cmsDoTransform(t, &dev->pixels[3 * (y * W + x)], &got, 1);
                worst = std::max(worst, delta_e(want, got));
            }
    }
    EXPECT_LT(worst, 1.0);
    cmsDeleteTransform(t);
    cmsCloseProfile(pro);
    cmsCloseProfile(lab);
    cmsFreeToneCurve(g);
}

TEST(Develop, SameResultOnOneAndManyThreads) {
    testing::DngSpec s;
    s.width = 300;
    s.height = 70;
    auto raw = decode_raw(testing::make_dng(s), codecs::DecodeLimits{});
    ASSERT_TRUE(raw);
    for (auto m : {DemosaicMethod::Bilinear, DemosaicMethod::Mhc, DemosaicMethod::Ahd}) {
        DevelopOptions opt;
        opt.white_balance = WhiteBalanceAuto{};
        opt.demosaic_method = m;
        std::vector<std::uint16_t> one, many;
        core::with_thread_count(1, [&] { one = develop_raw_color(*raw, opt)->pixels; });
        core::with_thread_count(16, [&] { many = develop_raw_color(*raw, opt)->pixels; });
        EXPECT_EQ(one, many) << demosaic_method_name(m);
    }
}

}  // namespace
}  // namespace lf::raw

namespace lf::raw {
namespace {

// LinearRaw (three samples per pixel) develops without demosaicing: a neutral
// grey stays neutral and keeps its level ordering.
TEST(Develop, LinearRawDng) {
    testing::DngSpec s;
    s.width = 6;
    s.height = 4;
    s.samples_per_pixel = 3;
    s.samples.resize(6 * 4 * 3);
    for (std::size_t i = 0; i < s.samples.size(); ++i) s.samples[i] = static_cast<std::uint16_t>(1000 + 2000 * (i / 3 % 6));
    auto raw = decode_raw(testing::make_dng(s), codecs::DecodeLimits{});
    ASSERT_TRUE(raw) << raw.error().message();
    EXPECT_FALSE(raw->cfa);
    DevelopOptions opt;
    opt.white_balance = WhiteBalanceCustom{{1, 1, 1}};
    auto dev = develop_raw_color(*raw, opt);
    ASSERT_TRUE(dev) << dev.error().message();
    EXPECT_FALSE(dev->cfa_pattern);
    for (std::size_t x = 0; x < 6; ++x) {
        const auto* p = &dev->pixels[3 * x];
        EXPECT_NEAR(p[0], p[1], 2);
        EXPECT_NEAR(p[2], p[1], 2);
        if (x > 0) {
            EXPECT_GT(p[1], dev->pixels[3 * (x - 1) + 1]);
        }
    }
}

}  // namespace
}  // namespace lf::raw
