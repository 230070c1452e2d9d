#include "ops/lens/lens_correction.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lensfun/lensfun.h>

namespace lf::ops {
namespace {

using geom::Rect;

TEST(LensModel, SettingsMapToTerms) {
    const Rect img{0, 0, 300, 200};
    LensCorrectionSettings s;
    auto m = lens_distortion_map(s, img);
    EXPECT_EQ(m.kind, LensModelKind::NoProfile);
    EXPECT_EQ(m.k1, 0.0);
    EXPECT_EQ(m.scale, 1.0);
    const auto id = lens_sample_at(m, 10.5, 20.5);
    ASSERT_TRUE(id);
    EXPECT_NEAR(id->base[0], 10.5, 1e-9);
    EXPECT_NEAR(id->red[1], 20.5, 1e-9);
    EXPECT_EQ(id->gain, 1.0f);

    s.distortion = 100;
    EXPECT_DOUBLE_EQ(lens_distortion_map(s, img).k1, -0.25);
    s.scale = 3;
    EXPECT_EQ(lens_distortion_map(s, img).scale, 0.05);
    s.scale = 5000;
    EXPECT_EQ(lens_distortion_map(s, img).scale, 20.0);
    s.vignette_midpoint = 150;
    EXPECT_EQ(lens_distortion_map(s, img).vignette_midpoint, 1.0);

    LensCorrectionSettings measured;
    measured.profile = LensProfileChoice::Measured;
    measured.measured.tca = std::array<double, 6>{0, 0, 1.001, 0, 0, 0.999};
    EXPECT_EQ(lens_distortion_map(measured, img).kind, LensModelKind::ProfileWithoutCa);
    measured.correct_ca = true;
    EXPECT_EQ(lens_distortion_map(measured, img).kind, LensModelKind::ProfileWithCa);

    // Manual vignette: full amount far out gives 2^1.5, none at the centre.
    LensCorrectionSettings v;
    v.vignette_amount = 100;
    const auto vm = lens_distortion_map(v, img);
    EXPECT_NEAR(lens_sample_at(vm, 0, 0)->gain, std::pow(2.0, 1.5), 1e-5);
    EXPECT_NEAR(lens_sample_at(vm, 150, 100)->gain, 1.0, 1e-6);
    // A perspective pushing w below 0.05 gives no sample.
    LensCorrectionSettings persp;
    persp.horizontal = -200;  // px = -1
    EXPECT_FALSE(lens_sample_at(lens_distortion_map(persp, img), 340.0, 100));
}

// lensfun's own modifier computes the same source positions for its three
// distortion models (r normalised to half the shorter side of a 3:2 frame).
// lensfun measures a frame between its outermost pixel centres (w - 1 by
// h - 1, centre at index (w - 1) / 2), so our model is built for that frame
// and evaluated at lensfun's pixel indices.
TEST(LensModel, DistortionMatchesLensfun) {
    const int w = 300, h = 200;
    struct Case {
        lfDistortionModel lf_model;
        DistortionModel model;
        std::array<float, 3> k;
    };
    const Case cases[] = {{LF_DIST_MODEL_POLY3, DistortionModel::Poly3, {-0.02f, 0, 0}},
                          {LF_DIST_MODEL_POLY5, DistortionModel::Poly5, {-0.05f, 0.01f, 0}},
                          {LF_DIST_MODEL_PTLENS, DistortionModel::PtLens, {0.01f, -0.03f, 0.02f}}};
    for (const auto& c : cases) {
        lfLens lens;
        lens.SetMaker("Peer");
        lens.SetModel("Test 50mm");
        lens.CropFactor = 1.0f;
        lens.AspectRatio = 1.5f;
        lens.Type = LF_RECTILINEAR;
        lfLensCalibDistortion dc{c.lf_model, 50.0f, {c.k[0], c.k[1], c.k[2]}};
        lens.AddCalibDistortion(&dc);
        lfModifier mod(&lens, 1.0f, w, h);
        mod.Initialize(&lens, LF_PF_F32, 50.0f, 4.0f, 1000.0f, 1.0f, LF_RECTILINEAR, LF_MODIFY_DISTORTION, false);

        LensCorrectionSettings s;
        s.profile = LensProfileChoice::Measured;
        s.correct_distortion = true;
        s.measured.distortion = LensDistortion{c.model, {c.k[0], c.k[1], c.k[2]}};
        const auto m = lens_distortion_map(s, {0, 0, w - 1, h - 1});
        double worst = 0;
        for (int y = 0; y < h; y += 7) {
            for (int x = 0; x < w; x += 7) {
                const auto ours = lens_sample_at(m, x, y);
                ASSERT_TRUE(ours);
                // One point per call: lensfun's vectorised poly3 and ptLens loops
                // over whole rows drift from its own scalar formula (by up to
                // 0.17 px in y at the corners here), so the scalar path is the
                // reference.
                float p[2];
                ASSERT_TRUE(mod.ApplyGeometryDistortion(float(x), float(y), 1, 1, p));
                worst = std::max({worst, std::fabs(ours->base[0] - p[0]), std::fabs(ours->base[1] - p[1])});
            }
        }
        EXPECT_LT(worst, 0.01) << int(c.model);
    }
}

TEST(LensCorrection, ApplicationEdges) {
    raster::Surface rgb(color::PixelFormat{color::ColorMode::Rgb, color::SampleType::F32, false});
    rgb.fill_rect({0, 0, 40, 30}, std::array{0.2f, 0.5f, 0.8f});
    const auto identity = lens_distortion_map({}, {0, 0, 40, 30});
    const LensPixelMap map = [&](double x, double y) { return lens_sample_at(identity, x, y); };
    // The identity reproduces the pixels (constant image, interior and edges).
    const auto same = apply_lens_correction(rgb, {0, 0, 40, 30}, {0, 0, 40, 30}, LensEdge::Extension, {}, map);
    std::array<float, 3> px{};
    same.pixel_f32(0, 0, px);
    EXPECT_NEAR(px[1], 0.5f, 1e-6f);
    // Transparency adds alpha; an empty target gives an empty surface of that format.
    const auto clear = apply_lens_correction(rgb, {0, 0, 40, 30}, {}, LensEdge::Transparency, {}, map);
    EXPECT_TRUE(clear.format.alpha);
    EXPECT_TRUE(clear.tiles.empty());
    // Zoomed out by half, the corners fall outside the source: transparent.
    LensCorrectionSettings zoom;
    zoom.scale = 50;
    const auto zm = lens_distortion_map(zoom, {0, 0, 40, 30});
    const auto out = apply_lens_correction(rgb, {0, 0, 40, 30}, {0, 0, 40, 30}, LensEdge::Transparency, {},
                                           [&](double x, double y) { return lens_sample_at(zm, x, y); });
    std::array<float, 4> corner{};
    out.pixel_f32(0, 0, corner);
    EXPECT_EQ(corner[3], 0.0f);
    out.pixel_f32(20, 15, corner);
    EXPECT_FLOAT_EQ(corner[3], 1.0f);
}

}  // namespace
}  // namespace lf::ops

namespace lf::ops {
namespace {

TEST(LensSampleBicubic, ExactAtCentresAndHeldAtEdges) {
    // 3 x 1 region, one channel: 0, 1, 4.
    const std::vector<float> region{0.0f, 1.0f, 4.0f};
    const Rect r{10, 0, 13, 1};
    EXPECT_FLOAT_EQ(lens_sample_bicubic(region, r, 1, 0, 11.5, 0.5), 1.0f);
    EXPECT_FLOAT_EQ(lens_sample_bicubic(region, r, 1, 0, 50.0, 0.5), 4.0f);  // held to the last centre
    EXPECT_FLOAT_EQ(lens_sample_bicubic(region, r, 1, 0, -50.0, 0.5), 0.0f);
    EXPECT_FLOAT_EQ(lens_sample_bicubic(region, r, 1, 0, NAN, NAN), 0.0f);
    // Halfway between 1 and 4 with 0 on the left and 4 repeated on the right.
    EXPECT_FLOAT_EQ(lens_sample_bicubic(region, r, 1, 0, 12.0, 0.5), -0.0625f * 0 + 0.5625f * 1 + 0.5625f * 4 - 0.0625f * 4);
}

}  // namespace
}  // namespace lf::ops
