#pragma once
// Test and benchmark helpers around LittleCMS, the independent reference:
// profiles made by LittleCMS and read by our parser, our profiles written to
// bytes and opened in LittleCMS, and a synthetic CMYK printer profile (lut16
// tags, Lab PCS) for CMYK paths. Never linked into the library itself.

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cms/profile.h"

namespace lf::cms::peer {

inline std::vector<std::uint8_t> save(cmsHPROFILE h) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(h, nullptr, &n);
    std::vector<std::uint8_t> bytes(n);
    cmsSaveProfileToMem(h, bytes.data(), &n);
    return bytes;
}

inline Profile parse_or_die(const std::vector<std::uint8_t>& bytes) {
    auto p = Profile::parse(bytes);
    if (!p) throw std::runtime_error("profile does not parse: " + p.error().message());
    return std::move(*p);
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Opens our profile's ICC bytes in LittleCMS.
inline cmsHPROFILE open(const Profile& p) {
    const auto bytes = p.icc_bytes();
    return cmsOpenProfileFromMem(bytes->data(), static_cast<cmsUInt32Number>(bytes->size()));
}
inline cmsHPROFILE open(const std::vector<std::uint8_t>& bytes) {
    return cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
}

// An RGB matrix/TRC profile from chromaticities (D65 white) with the sRGB
// tone curve, made by LittleCMS.
inline std::vector<std::uint8_t> rgb_profile(double rx, double ry, double gx, double gy, double bx, double by) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE prim{{rx, ry, 1.0}, {gx, gy, 1.0}, {bx, by, 1.0}};
    const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* c = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve* curves[3] = {c, c, c};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &prim, curves);
    auto bytes = save(h);
    cmsCloseProfile(h);
    cmsFreeToneCurve(c);
    return bytes;
}

inline std::vector<std::uint8_t> display_p3() { return rgb_profile(0.68, 0.32, 0.265, 0.69, 0.15, 0.06); }
inline std::vector<std::uint8_t> srgb() { return rgb_profile(0.64, 0.33, 0.30, 0.60, 0.15, 0.06); }

inline std::vector<std::uint8_t> lab_d50_v4() {
    cmsHPROFILE h = cmsCreateLab4Profile(nullptr);
    auto bytes = save(h);
    cmsCloseProfile(h);
    return bytes;
}

// A synthetic CMYK printer profile in ICC version 2 with lut16 tags: device to
// Lab through a simple subtractive model with a dark, slightly warm black, and
// Lab to device through a smooth RGB-based separation with grey-component
// replacement. Grid 9 for AToB, 17 for BToA; AToB0/1 and BToA0/1 present.
namespace detail {
struct CmykModel {
    cmsHTRANSFORM rgb_to_lab = nullptr;
    cmsHTRANSFORM lab_to_rgb = nullptr;
    CmykModel() {
        // A wide-gamut RGB (ROMM primaries, gamma 1.8) as the separation
        // space, so that Lab nodes around the sRGB gamut are not clipped.
        const cmsCIExyY d50{0.3457, 0.3585, 1.0};
        const cmsCIExyYTRIPLE romm{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
        cmsToneCurve* g = cmsBuildGamma(nullptr, 1.8);
        cmsToneCurve* gg[3] = {g, g, g};
        cmsHPROFILE s = cmsCreateRGBProfile(&d50, &romm, gg);
        cmsFreeToneCurve(g);
        cmsHPROFILE l = cmsCreateLab4Profile(nullptr);
        rgb_to_lab = cmsCreateTransform(s, TYPE_RGB_DBL, l, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        lab_to_rgb = cmsCreateTransform(l, TYPE_Lab_DBL, s, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
        cmsCloseProfile(s);
        cmsCloseProfile(l);
    }
    static CmykModel& get() {
        static CmykModel m;
        return m;
    }
};

inline int atob(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double kk = 1.0 - 0.92 * k;
    double rgb[3] = {(1 - 0.95 * c) * kk, (1 - 0.9 * m) * kk * (1 - 0.05 * c), (1 - 0.85 * y) * kk * (1 - 0.1 * m)};
    cmsCIELab lab;
    cmsDoTransform(CmykModel::get().rgb_to_lab, rgb, &lab, 1);
    cmsFloat2LabEncodedV2(out, &lab);
    return 1;
}

inline int btoa(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, in);
    double rgb[3];
    cmsDoTransform(CmykModel::get().lab_to_rgb, &lab, rgb, 1);
    for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
    // Smooth separation (no kinks inside the gamut), so that the way a
    // table is interpolated matters little.
    const double kmax = 1.0 - std::max({rgb[0], rgb[1], rgb[2]});
    const double k = 0.9 * kmax * kmax * kmax;
    const double rest = 1.0 - 0.92 * k;
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<cmsUInt16Number>(std::lround(std::clamp(1.0 - rgb[i] / rest, 0.0, 1.0) * 65535.0));
    }
    out[3] = static_cast<cmsUInt16Number>(std::lround(k * 65535.0));
    return 1;
}

inline cmsPipeline* clut_pipeline(cmsUInt32Number in, cmsUInt32Number out, cmsUInt32Number grid,
                                  cmsSAMPLER16 sampler) {
    cmsPipeline* p = cmsPipelineAlloc(nullptr, in, out);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, grid, in, out, nullptr);
    cmsStageSampleCLut16bit(clut, sampler, nullptr, 0);
    cmsToneCurve* lin[cmsMAXCHANNELS];
    for (auto& t : lin) t = cmsBuildGamma(nullptr, 1.0);
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, in, lin));
    cmsPipelineInsertStage(p, cmsAT_END, clut);
    cmsPipelineInsertStage(p, cmsAT_END, cmsStageAllocToneCurves(nullptr, out, lin));
    for (auto& t : lin) cmsFreeToneCurve(t);
    return p;
}
}  // namespace detail

inline std::vector<std::uint8_t> synthetic_cmyk(bool with_perceptual = true) {
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 2.1);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* a = detail::clut_pipeline(4, 3, 9, detail::atob);
    cmsPipeline* b = detail::clut_pipeline(3, 4, 17, detail::btoa);
    if (with_perceptual) {
        cmsWriteTag(h, cmsSigAToB0Tag, a);
        cmsWriteTag(h, cmsSigBToA0Tag, b);
    }
    cmsWriteTag(h, cmsSigAToB1Tag, a);
    cmsWriteTag(h, cmsSigBToA1Tag, b);
    cmsPipelineFree(a);
    cmsPipelineFree(b);
    auto bytes = save(h);
    cmsCloseProfile(h);
    return bytes;
}

// CIE 1976 colour difference.
inline double delta_e(const cmsCIELab& a, const cmsCIELab& b) {
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace lf::cms::peer
