#pragma once
// Test-only cross-checks against LittleCMS: open our bytes with lcms and
// compare what it reads with what we read. Never used by the library.

#include <lcms2.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cms/profile.h"

namespace lf::cms::testing {

struct LcmsProfileCloser {
    void operator()(void* h) const {
        if (h) cmsCloseProfile(h);
    }
};
using LcmsProfile = std::unique_ptr<void, LcmsProfileCloser>;

inline LcmsProfile lcms_open(const std::vector<std::uint8_t>& bytes) {
    return LcmsProfile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

inline std::vector<std::uint8_t> lcms_save(cmsHPROFILE h) {
    cmsUInt32Number n = 0;
    if (!cmsSaveProfileToMem(h, nullptr, &n)) return {};
    std::vector<std::uint8_t> out(n);
    if (!cmsSaveProfileToMem(h, out.data(), &n)) return {};
    out.resize(n);
    return out;
}

inline Xyz xyz_of(const void* tag) {
    const auto* x = static_cast<const cmsCIEXYZ*>(tag);
    return {x->X, x->Y, x->Z};
}

// Evaluates stages the way our pipelines do.
inline std::vector<float> eval_stages_at(const std::vector<Stage>& stages, std::size_t in, std::size_t out,
                                         const std::vector<float>& x) {
    Pipeline p{stages, in, out};
    std::vector<float> y(out);
    p.eval(x, y);
    return y;
}

// lcms reads the same header, white point, colorants, tone curves, description
// and lookup tables from `bytes` as `p` holds.
inline void expect_lcms_agrees(const Profile& p, const std::vector<std::uint8_t>& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    auto h = lcms_open(bytes);
    ASSERT_TRUE(h) << "lcms cannot open the profile";
    void* hp = h.get();
    EXPECT_EQ(static_cast<std::uint32_t>(cmsGetDeviceClass(hp)), p.profile_class.signature());
    EXPECT_EQ(static_cast<std::uint32_t>(cmsGetColorSpace(hp)), p.color_space.signature());
    EXPECT_EQ(cmsGetPCS(hp), p.pcs_is_lab ? cmsSigLabData : cmsSigXYZData);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(hp), p.rendering_intent);

    if (const void* w = cmsReadTag(hp, cmsSigMediaWhitePointTag)) {
        const Xyz lw = xyz_of(w);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(lw[k], p.white_point[k], 1.0 / 65536);
    }
    if (p.colorant_matrix) {
        const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
        for (int col = 0; col < 3; ++col) {
            const void* t = cmsReadTag(hp, tags[col]);
            ASSERT_TRUE(t);
            const Xyz c = xyz_of(t);
            for (int row = 0; row < 3; ++row) EXPECT_NEAR(c[row], (*p.colorant_matrix)[row * 3 + col], 1.0 / 65536);
        }
    }
    auto check_curve = [&](cmsTagSignature tag, const Curve& ours) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(hp, tag));
        ASSERT_TRUE(curve);
        for (double x : {0.0, 0.02, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
            const double want = ours.eval(x);
            if (std::isfinite(want) && want >= 0.0 && want <= 1.0) {
                EXPECT_NEAR(cmsEvalToneCurveFloat(curve, static_cast<float>(x)), want, 3e-4) << "x=" << x;
            }
        }
    };
    if (p.rgb_trc) {
        check_curve(cmsSigRedTRCTag, (*p.rgb_trc)[0]);
        check_curve(cmsSigGreenTRCTag, (*p.rgb_trc)[1]);
        check_curve(cmsSigBlueTRCTag, (*p.rgb_trc)[2]);
    }
    if (p.gray_trc) check_curve(cmsSigGrayTRCTag, *p.gray_trc);

    bool ascii = true;
    for (unsigned char c : p.description) ascii = ascii && c < 0x80;
    if (ascii) {
        char buf[1024] = {};
        cmsGetProfileInfoASCII(hp, cmsInfoDescription, "en", "US", buf, sizeof buf);
        EXPECT_EQ(trim_unicode(buf), p.description);   // we trim, lcms does not
    }

    const cmsTagSignature atob[3] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag};
    const cmsTagSignature btoa[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    for (int k = 0; k < 6; ++k) {
        const auto& lut = k < 3 ? p.a_to_b[k] : p.b_to_a[k - 3];
        if (!lut) continue;
        const auto* lp = static_cast<const cmsPipeline*>(cmsReadTag(hp, k < 3 ? atob[k] : btoa[k - 3]));
        ASSERT_TRUE(lp) << "lcms cannot read lookup table " << k;
        ASSERT_EQ(cmsPipelineInputChannels(lp), lut->in_channels);
        ASSERT_EQ(cmsPipelineOutputChannels(lp), lut->out_channels);
        // A small grid of inputs, including the corners.
        const std::size_t in = lut->in_channels;
        const float steps[] = {0.0f, 0.3f, 0.55f, 1.0f};
        std::size_t points = 1;
        for (std::size_t c = 0; c < in; ++c) points *= 4;
        for (std::size_t i = 0; i < points; ++i) {
            std::vector<float> x(in);
            std::size_t v = i;
            for (std::size_t c = 0; c < in; ++c, v /= 4) x[c] = steps[v % 4];
            const auto ours = eval_stages_at(lut->stages, in, lut->out_channels, x);
            float theirs[16] = {};
            cmsPipelineEvalFloat(x.data(), theirs, lp);
            for (std::size_t o = 0; o < lut->out_channels; ++o) {
                EXPECT_NEAR(theirs[o], ours[o], 2e-3) << "table " << k << " point " << i << " output " << o;
            }
        }
    }
}

}  // namespace lf::cms::testing
