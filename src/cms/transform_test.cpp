#include "cms/transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "cms/lcms_peer.h"
#include "core/panic.h"
#include "core/parallel.h"

namespace lf::cms {
namespace {

using peer::parse_or_die;

const std::string kIcc = "/usr/share/color/icc/";

struct Profiles {
    Profile srgb = parse_or_die(peer::srgb());
    Profile p3 = parse_or_die(peer::display_p3());
    Profile adobe = parse_or_die(peer::read_file(kIcc + "compatibleWithAdobeRGB1998.icc"));
    Profile lab = parse_or_die(peer::lab_d50_v4());
    Profile cmyk = parse_or_die(peer::synthetic_cmyk());

    static const Profiles& get() {
        static const Profiles p;
        return p;
    }
};

ColorTransform make(const Profile& a, const Profile& b, std::uint32_t flags = kDefaultTransformFlags) {
    auto t = ColorTransform::create(a, b, flags);
    if (!t) throw std::runtime_error(t.error().message());
    return std::move(*t);
}

std::vector<float> rgb_grid(int steps) {
    std::vector<float> v;
    for (int r = 0; r < steps; ++r)
        for (int g = 0; g < steps; ++g)
            for (int b = 0; b < steps; ++b) {
                v.push_back(r / float(steps - 1));
                v.push_back(g / float(steps - 1));
                v.push_back(b / float(steps - 1));
            }
    return v;
}

// Largest per-channel difference between our transform and LittleCMS's
// (unoptimised float pipeline) over a grid, for f32 data and for 8-bit data
// (the latter in units of 1/255 against the unquantised reference).
struct PeerDiff {
    double f32 = 0;
    double u8 = 0;
};

PeerDiff compare_rgb_to_rgb(const Profile& src, const Profile& dst, const std::vector<std::uint8_t>& src_bytes,
                            const std::vector<std::uint8_t>& dst_bytes) {
    const ColorTransform ours = make(src, dst);
    cmsHPROFILE a = peer::open(src_bytes), b = peer::open(dst_bytes);
    cmsHTRANSFORM ref = cmsCreateTransform(a, TYPE_RGB_FLT, b, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
    const auto in = rgb_grid(18);
    const std::size_t n = in.size() / 3;
    std::vector<float> want(in.size()), got(in.size());
    cmsDoTransform(ref, in.data(), want.data(), static_cast<cmsUInt32Number>(n));
    ours.apply(in, 3, got, 3, false);
    std::vector<std::uint8_t> in8(in.size()), got8(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) in8[i] = static_cast<std::uint8_t>(std::lround(in[i] * 255));
    ours.apply_bytes(in8, 3, got8, 3, false);
    PeerDiff d;
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Below 0 LittleCMS clips the inverse of a pure-gamma curve while ours
        // extends it oddly: compare within the device range.
        d.f32 = std::max(d.f32, double(std::fabs(std::clamp(got[i], 0.0f, 1.0f) - std::clamp(want[i], 0.0f, 1.0f))));
        const double w = std::clamp(double(want[i]), 0.0, 1.0) * 255.0;
        d.u8 = std::max(d.u8, std::fabs(got8[i] - w));
    }
    cmsDeleteTransform(ref);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
    return d;
}

TEST(TransformPeer, RgbToRgbMatchesLittleCms) {
    const Profiles& p = Profiles::get();
    struct Case {
        const char* name;
        const Profile& dst;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"sRGB -> Display P3", p.p3, peer::display_p3()},
        {"sRGB -> Adobe RGB compatible", p.adobe, peer::read_file(kIcc + "compatibleWithAdobeRGB1998.icc")},
    };
    for (const Case& c : cases) {
        const PeerDiff d = compare_rgb_to_rgb(p.srgb, c.dst, peer::srgb(), c.bytes);
        std::printf("%s: max |ours - lcms| f32 %.3g, 8-bit %.3f/255\n", c.name, d.f32, d.u8);
        EXPECT_LT(d.f32, 1e-4) << c.name;
        // Quantisation alone accounts for 0.5/255.
        EXPECT_LT(d.u8, 1.0) << c.name;
    }
}

TEST(TransformPeer, RgbToLabMatchesLittleCms) {
    const Profiles& p = Profiles::get();
    const ColorTransform ours = make(p.srgb, p.lab);
    EXPECT_EQ(ours.out_channels(), 3u);
    cmsHPROFILE a = peer::open(peer::srgb()), b = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM ref = cmsCreateTransform(a, TYPE_RGB_FLT, b, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    const auto in = rgb_grid(18);
    const std::size_t n = in.size() / 3;
    std::vector<cmsCIELab> want(n);
    std::vector<float> got(in.size());
    cmsDoTransform(ref, in.data(), want.data(), static_cast<cmsUInt32Number>(n));
    ours.apply(in, 3, got, 3, false);
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const cmsCIELab lab{got[3 * i] * 100.0, got[3 * i + 1] * 255.0 - 128.0, got[3 * i + 2] * 255.0 - 128.0};
        worst = std::max(worst, peer::delta_e(lab, want[i]));
    }
    std::printf("sRGB -> Lab D50: max dE76 %.4f\n", worst);
    EXPECT_LT(worst, 0.01);
    cmsDeleteTransform(ref);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
}

// sRGB -> CMYK -> sRGB through a lut16 printer profile, relative colorimetric
// without black-point compensation (the intents LittleCMS handles the same way).
// Tables indexed by Lab are interpolated trilinearly, as LittleCMS does: our
// inks match LittleCMS's own transforms tightly. The raw tags as LittleCMS
// reads them interpolate tetrahedrally; that difference is only reported.
TEST(TransformPeer, CmykRoundTripMatchesLittleCms) {
    const Profiles& p = Profiles::get();
    const std::uint32_t flags = make_transform_flags(RenderingIntent::RelativeColorimetric, false);
    const ColorTransform to = make(p.srgb, p.cmyk, flags);
    const ColorTransform back = make(p.cmyk, p.srgb, flags);
    ASSERT_TRUE(std::holds_alternative<ColorTransform::Lattice>(to.kernel()));
    ASSERT_TRUE(std::holds_alternative<ColorTransform::Lattice>(back.kernel()));
    const auto cmyk_bytes = peer::synthetic_cmyk();
    cmsHPROFILE s = peer::open(peer::srgb()), c = peer::open(cmyk_bytes), l = cmsCreateLab4Profile(nullptr);
    const cmsUInt32Number f = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    cmsHTRANSFORM ref_to = cmsCreateTransform(s, TYPE_RGB_FLT, c, TYPE_CMYK_FLT, INTENT_RELATIVE_COLORIMETRIC, f);
    cmsHTRANSFORM ref_back = cmsCreateTransform(c, TYPE_CMYK_FLT, s, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, f);
    cmsHTRANSFORM to_lab = cmsCreateTransform(s, TYPE_RGB_FLT, l, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, f);
    cmsHTRANSFORM from_lab = cmsCreateTransform(l, TYPE_Lab_DBL, s, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, f);
    const auto* btoa = static_cast<const cmsPipeline*>(cmsReadTag(c, cmsSigBToA1Tag));
    const auto* atob = static_cast<const cmsPipeline*>(cmsReadTag(c, cmsSigAToB1Tag));

    const auto in = rgb_grid(12);
    const std::size_t n = in.size() / 3;
    std::vector<float> cmyk_ref(n * 4), cmyk_ours(n * 4), rgb_ref(n * 3), rgb_ours(n * 3);
    cmsDoTransform(ref_to, in.data(), cmyk_ref.data(), static_cast<cmsUInt32Number>(n));
    cmsDoTransform(ref_back, cmyk_ref.data(), rgb_ref.data(), static_cast<cmsUInt32Number>(n));
    for (float& v : cmyk_ref) v /= 100;  // LittleCMS gives f32 CMYK in percent
    to.apply(in, 3, cmyk_ours, 4, false);
    back.apply(cmyk_ours, 4, rgb_ours, 3, false);

    double ink_tables = 0, rgb_tables = 0, ink = 0, worst = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // LittleCMS around the raw tables: Lab in the legacy 16-bit encoding.
        cmsCIELab lab;
        cmsDoTransform(to_lab, &in[3 * i], &lab, 1);
        cmsUInt16Number enc[3];
        cmsFloat2LabEncodedV2(enc, &lab);
        const float e[3] = {enc[0] / 65535.0f, enc[1] / 65535.0f, enc[2] / 65535.0f};
        float dev[4], pcs[3], rgb[3];
        cmsPipelineEvalFloat(e, dev, btoa);
        cmsPipelineEvalFloat(dev, pcs, atob);
        const cmsUInt16Number penc[3] = {static_cast<cmsUInt16Number>(std::lround(pcs[0] * 65535)),
                                         static_cast<cmsUInt16Number>(std::lround(pcs[1] * 65535)),
                                         static_cast<cmsUInt16Number>(std::lround(pcs[2] * 65535))};
        cmsCIELab back_lab;
        cmsLabEncoded2FloatV2(&back_lab, penc);
        cmsDoTransform(from_lab, &back_lab, rgb, 1);
        for (int k = 0; k < 4; ++k) ink_tables = std::max(ink_tables, double(std::fabs(cmyk_ours[4 * i + k] - dev[k])));
        for (int k = 0; k < 3; ++k) rgb_tables = std::max(rgb_tables, double(std::fabs(rgb_ours[3 * i + k] - rgb[k])));
        for (int k = 0; k < 4; ++k) ink = std::max(ink, double(std::fabs(cmyk_ours[4 * i + k] - cmyk_ref[4 * i + k])));
        float a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            a[k] = std::clamp(rgb_ref[3 * i + k], 0.0f, 1.0f);
            b[k] = std::clamp(rgb_ours[3 * i + k], 0.0f, 1.0f);
        }
        cmsCIELab la, lb;
        cmsDoTransform(to_lab, a, &la, 1);
        cmsDoTransform(to_lab, b, &lb, 1);
        worst = std::max(worst, peer::delta_e(la, lb));
    }
    std::printf("sRGB -> CMYK -> sRGB (synthetic lut16 CMYK): vs LittleCMS transforms max ink %.4f, round trip "
                "max dE76 %.3f; vs LittleCMS around the same tables max ink %.2g, rgb %.2g\n",
                ink, worst, ink_tables, rgb_tables);
    EXPECT_LT(ink, 0.01);
    EXPECT_LT(worst, 0.05);
    EXPECT_LT(ink_tables, 0.05);

    // The 8-bit kernels agree with the exact evaluation to within the lattice.
    std::vector<std::uint8_t> in8(in.size()), cmyk8(n * 4);
    for (std::size_t i = 0; i < in.size(); ++i) in8[i] = static_cast<std::uint8_t>(std::lround(in[i] * 255));
    to.apply_bytes(in8, 3, cmyk8, 4, false);
    double worst8 = 0;
    for (std::size_t i = 0; i < n * 4; ++i) worst8 = std::max(worst8, std::fabs(cmyk8[i] - cmyk_ours[i] * 255.0));
    EXPECT_LT(worst8, 2.0);

    for (auto t : {ref_to, ref_back, to_lab, from_lab}) cmsDeleteTransform(t);
    for (auto h : {s, c, l}) cmsCloseProfile(h);
}

TEST(TransformPeer, BlackPointsMatchLittleCms) {
    const Profiles& p = Profiles::get();
    cmsHPROFILE h = peer::open(peer::synthetic_cmyk());
    cmsCIEXYZ bp;
    ASSERT_TRUE(cmsDetectBlackPoint(&bp, h, INTENT_RELATIVE_COLORIMETRIC, 0));
    const auto ours = detect_black_point(p.cmyk, RenderingIntent::RelativeColorimetric);
    ASSERT_TRUE(ours);
    EXPECT_NEAR(*ours, bp.Y, 2e-4);
    EXPECT_GT(*ours, 0.0);
    cmsCloseProfile(h);

    // Version 4 profiles with lookup tags have a fixed perceptual black.
    Profile v4 = p.cmyk;
    v4.version_major = 4;
    EXPECT_EQ(*detect_black_point(v4, RenderingIntent::Perceptual), 0.0034731);
    EXPECT_EQ(*detect_black_point(v4, RenderingIntent::Saturation), 0.0034731);
    EXPECT_EQ(*detect_black_point(p.lab, RenderingIntent::RelativeColorimetric), 0.0);
    EXPECT_EQ(*detect_black_point(p.srgb, RenderingIntent::RelativeColorimetric), 0.0);
}

// The built-in coated CMYK profile (300 % ink limit, its own perceptual
// tables) stamped as a version 2.1 profile.
Profile coated_cmyk_v2() {
    std::vector<std::uint8_t> bytes = *Profile::builtin("coated-cmyk")->icc_bytes();
    bytes[8] = 2;
    bytes[9] = 0x10;
    std::fill(bytes.begin() + 84, bytes.begin() + 100, 0);  // no profile id
    return peer::parse_or_die(bytes);
}

// Version 2 table profiles: the perceptual black as LittleCMS finds it, as a
// source (the darkest colorant through AToB0) and as a destination (the round
// trip through the perceptual tables), on an ink-limited printer profile.
TEST(TransformPeer, PerceptualBlackPointsOfVersion2TablesMatchLittleCms) {
    const Profile v2 = coated_cmyk_v2();
    const std::vector<std::uint8_t> lcms_made = peer::synthetic_cmyk();
    const Profile small = peer::parse_or_die(lcms_made);
    ASSERT_EQ(v2.version_major, 2);
    for (const Profile* prof : std::array<const Profile*, 2>{&v2, &small}) {
        cmsHPROFILE h = peer::open(*prof);
        ASSERT_NE(h, nullptr);
        for (auto intent : {RenderingIntent::Perceptual, RenderingIntent::Saturation}) {
            if (!prof->a_to_b[2] && intent == RenderingIntent::Saturation) continue;
            const auto li = static_cast<cmsUInt32Number>(intent);
            cmsCIEXYZ src, dst;
            ASSERT_TRUE(cmsDetectBlackPoint(&src, h, li, 0));
            cmsDetectDestinationBlackPoint(&dst, h, li, 0);
            EXPECT_NEAR(*detect_black_point(*prof, intent), src.Y, 2e-4);
            EXPECT_NEAR(*detect_destination_black_point(*prof, intent), dst.Y, 2e-4);
        }
        cmsCloseProfile(h);
    }
}

// A 100 % K patch through an ink-limited version 2 CMYK profile into sRGB,
// perceptual with black-point compensation: the shadow LittleCMS gives, not a
// crushed one.
TEST(TransformPeer, PerceptualCompensationKeepsVersion2Shadows) {
    const Profile v2 = coated_cmyk_v2();
    const Profile& srgb = *Profile::builtin("srgb");
    cmsHPROFILE c = peer::open(v2), s = peer::open(srgb), lab = cmsCreateLab4Profile(nullptr);
    const std::uint32_t flags = make_transform_flags(RenderingIntent::Perceptual, true);
    const ColorTransform ours = make(v2, srgb, flags);
    cmsHTRANSFORM ref = cmsCreateTransform(c, TYPE_CMYK_FLT, s, TYPE_RGB_FLT, INTENT_PERCEPTUAL,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION);
    cmsHTRANSFORM to_lab = cmsCreateTransform(s, TYPE_RGB_FLT, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                              cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    const float patches[][4] = {{0, 0, 0, 1}, {1, 1, 1, 1}, {0.6f, 0.5f, 0.5f, 1}, {0, 0, 0, 0.8f}, {0.3f, 0.2f, 0.2f, 0.5f}};
    double worst = 0;
    for (const auto& k : patches) {
        const float pct[4] = {k[0] * 100, k[1] * 100, k[2] * 100, k[3] * 100};
        float want[3], got[3];
        cmsDoTransform(ref, pct, want, 1);
        ours.apply(std::span<const float>(k, 4), 4, std::span<float>(got, 3), 3, false);
        for (int q = 0; q < 3; ++q) want[q] = std::clamp(want[q], 0.0f, 1.0f);
        for (int q = 0; q < 3; ++q) got[q] = std::clamp(got[q], 0.0f, 1.0f);
        cmsCIELab a, b;
        cmsDoTransform(to_lab, want, &a, 1);
        cmsDoTransform(to_lab, got, &b, 1);
        worst = std::max(worst, cmsCIE2000DeltaE(&a, &b, 1, 1, 1));
    }
    std::printf("v2 ink-limited CMYK -> sRGB, perceptual + BPC, shadow patches: max dE2000 against LittleCMS %.3f\n",
                worst);
    EXPECT_LT(worst, 1.0);
    cmsDeleteTransform(ref);
    cmsDeleteTransform(to_lab);
    for (auto h : {c, s, lab}) cmsCloseProfile(h);
}

// sRGB -> CMYK through the Lab-indexed BToA table of the ink-limited printer
// profile, perceptual: inks within 0.01 of LittleCMS's.
TEST(TransformPeer, LabIndexedTablesInterpolateLikeLittleCms) {
    const Profile& cmyk = *Profile::builtin("coated-cmyk");
    const Profile& srgb = *Profile::builtin("srgb");
    cmsHPROFILE c = peer::open(cmyk), s = peer::open(srgb);
    // LittleCMS always compensates the black point of version 4 perceptual tables.
    const std::pair<RenderingIntent, bool> cases[] = {{RenderingIntent::Perceptual, true},
                                                      {RenderingIntent::RelativeColorimetric, false}};
    for (auto [intent, bpc] : cases) {
        const ColorTransform ours = make(srgb, cmyk, make_transform_flags(intent, bpc));
        cmsHTRANSFORM ref = cmsCreateTransform(s, TYPE_RGB_FLT, c, TYPE_CMYK_FLT, static_cast<cmsUInt32Number>(intent),
                                               cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE |
                                                   (bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0));
        const auto in = rgb_grid(13);
        const std::size_t n = in.size() / 3;
        std::vector<float> want(n * 4), got(n * 4);
        cmsDoTransform(ref, in.data(), want.data(), static_cast<cmsUInt32Number>(n));
        ours.apply(in, 3, got, 4, false);
        double worst = 0;
        for (std::size_t i = 0; i < n * 4; ++i) worst = std::max(worst, double(std::fabs(got[i] - want[i] / 100)));
        std::printf("sRGB -> coated CMYK, intent %d: max ink difference against LittleCMS %.5f\n", int(intent), worst);
        EXPECT_LT(worst, 0.01);
        cmsDeleteTransform(ref);
    }
    for (auto h : {c, s}) cmsCloseProfile(h);
}

// Lab-data profiles with lut16 tables take and give Lab in the legacy 16-bit
// encoding (0xFF00 = L 100): white stays L 100, and colours match LittleCMS.
TEST(TransformPeer, LabLut16ProfilesUseTheLegacyEncoding) {
    const std::string path = "/usr/share/color/icc/LCMSLABI.ICM";  // Lab identity, lut16 tables, v2.1
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "icc-profiles-free is not installed";
    const auto bytes = peer::read_file(path);
    const Profile labi = peer::parse_or_die(bytes);
    ASSERT_EQ(labi.a_to_b[0]->kind, LutKind::Lut16);
    const Profile& lab = Profiles::get().lab;
    const ColorTransform in = make(labi, lab), out = make(lab, labi);
    const float white[3] = {1.0f, 128.0f / 255.0f, 128.0f / 255.0f};
    float w[3], back[3];
    in.apply(std::span<const float>(white, 3), 3, std::span<float>(w, 3), 3, false);
    out.apply(std::span<const float>(white, 3), 3, std::span<float>(back, 3), 3, false);
    EXPECT_NEAR(w[0] * 100.0f, 100.0f, 0.01f);
    EXPECT_NEAR(back[0] * 100.0f, 100.0f, 0.01f);

    cmsHPROFILE a = peer::open(bytes), b = peer::open(peer::lab_d50_v4());
    cmsHTRANSFORM ref = cmsCreateTransform(a, TYPE_Lab_DBL, b, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    double worst = 0;
    for (double L : {0.0, 20.0, 50.0, 87.5, 100.0}) {
        for (double ab : {-60.0, 0.0, 35.0}) {
            const cmsCIELab q{L, ab, -ab / 2};
            cmsCIELab want;
            cmsDoTransform(ref, &q, &want, 1);
            const float enc[3] = {float(L / 100), float((ab + 128) / 255), float((-ab / 2 + 128) / 255)};
            float got[3];
            in.apply(std::span<const float>(enc, 3), 3, std::span<float>(got, 3), 3, false);
            const cmsCIELab g{got[0] * 100.0, got[1] * 255.0 - 128.0, got[2] * 255.0 - 128.0};
            worst = std::max(worst, cmsCIE2000DeltaE(&want, &g, 1, 1, 1));
        }
    }
    std::printf("Lab identity lut16 profile -> Lab D50: max dE2000 against LittleCMS %.4f\n", worst);
    EXPECT_LT(worst, 0.05);
    cmsDeleteTransform(ref);
    cmsCloseProfile(a);
    cmsCloseProfile(b);
}

TEST(Transform, FlagsWord) {
    EXPECT_EQ(kDefaultTransformFlags, 0x10101u);
    EXPECT_EQ(make_transform_flags(RenderingIntent::AbsoluteColorimetric, false), 0x30100u);
    EXPECT_EQ(intent_from_flags(0x20001), RenderingIntent::Saturation);
    EXPECT_EQ(intent_from_flags(0x0), RenderingIntent::Perceptual);
    const ColorTransform t = make(Profiles::get().srgb, Profiles::get().p3, 0x30101);
    EXPECT_EQ(t.intent(), RenderingIntent::AbsoluteColorimetric);
    EXPECT_EQ(t.flags(), 0x0101);
}

TEST(Transform, MatrixShaperBuildsShaperAndOutputTables) {
    const Profiles& p = Profiles::get();
    const ColorTransform t = make(p.srgb, p.p3);
    const auto* shaper = std::get_if<Shaper>(&t.kernel());
    ASSERT_NE(shaper, nullptr);
    EXPECT_TRUE(shaper->has_curves());
    ASSERT_TRUE(shaper->matrix);
    EXPECT_EQ(t.output_tables().size(), 3u);
    // Both black points are 0: no compensation stage, one merged matrix.
    std::size_t matrices = 0;
    for (const Stage& s : t.pipeline().stages) matrices += std::holds_alternative<stage::Matrix>(s);
    EXPECT_EQ(matrices, 1u);
}

TEST(Transform, TagChoiceByIntent) {
    const Profiles& p = Profiles::get();
    Profile only1 = p.cmyk;  // AToB1/BToA1 only
    only1.a_to_b[0].reset();
    only1.b_to_a[0].reset();
    EXPECT_TRUE(ColorTransform::create(only1, p.srgb, make_transform_flags(RenderingIntent::RelativeColorimetric, true)));
    EXPECT_TRUE(ColorTransform::create(only1, p.srgb, make_transform_flags(RenderingIntent::AbsoluteColorimetric, false)));
    for (auto intent : {RenderingIntent::Perceptual, RenderingIntent::Saturation}) {
        auto r = ColorTransform::create(only1, p.srgb, make_transform_flags(intent, true));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "unsupported ICC feature: Cmyk profile without AToB tags");
    }
    // An RGB profile without the tag falls back to its matrix and curves.
    EXPECT_TRUE(ColorTransform::create(p.srgb, p.p3, make_transform_flags(RenderingIntent::Saturation, true)));

    // A CMYK profile without BToA tags: destination refused, black point from device (1,1,1,1).
    Profile no_btoa = p.cmyk;
    for (auto& t : no_btoa.b_to_a) t.reset();
    auto r = ColorTransform::create(p.srgb, no_btoa);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unsupported ICC feature: Cmyk profile without BToA tags");
    const auto side = device_to_pcs(no_btoa, RenderingIntent::RelativeColorimetric);
    const float ones[4] = {1, 1, 1, 1};
    EXPECT_EQ(*detect_black_point(no_btoa, RenderingIntent::RelativeColorimetric),
              black_point_luminance(*side, ones));
}

TEST(Transform, ProfileRefusals) {
    const Profiles& p = Profiles::get();
    Profile singular = p.srgb;
    singular.colorant_matrix = Matrix3{0.4, 0.3, 0.2, 0.8, 0.6, 0.4, 0.1, 0.1, 0.7};  // row 2 = 2 x row 1
    EXPECT_TRUE(ColorTransform::create(singular, p.p3));
    auto r = ColorTransform::create(p.p3, singular);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid ICC profile: singular colorant matrix");

    Profile abstract_rgb = p.srgb;
    abstract_rgb.profile_class = ProfileClass::Abstract;
    r = ColorTransform::create(abstract_rgb, p.p3);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unsupported ICC feature: Abstract profiles cannot be used as a source or destination");
    Profile link = p.srgb;
    link.profile_class = ProfileClass::DeviceLink;
    EXPECT_EQ(ColorTransform::create(p.srgb, link).error().message(),
              "unsupported ICC feature: DeviceLink profiles cannot be used as a source or destination");
    // The Lab identity profile is an abstract profile with Lab data: accepted.
    EXPECT_EQ(p.lab.profile_class, ProfileClass::Abstract);
    EXPECT_TRUE(ColorTransform::create(p.lab, p.srgb));

    Profile no_trc = p.srgb;
    no_trc.rgb_trc.reset();
    EXPECT_EQ(ColorTransform::create(no_trc, p.p3).error().message(),
              "unsupported ICC feature: RGB profile without matrix/TRC or AToB tags");
    EXPECT_EQ(ColorTransform::create(p.p3, no_trc).error().message(),
              "unsupported ICC feature: RGB profile without matrix/TRC or BToA tags");
    Profile gray;
    gray.color_space = ColorSpace::Gray;
    EXPECT_EQ(ColorTransform::create(gray, p.p3).error().message(), "unsupported ICC feature: gray profile without kTRC");
}

TEST(Transform, AbsoluteColorimetricWhites) {
    const Profiles& p = Profiles::get();
    auto matrices = [](const std::vector<Stage>& s) {
        std::size_t n = 0;
        for (const Stage& st : s) n += std::holds_alternative<stage::Matrix>(st);
        return n;
    };
    const auto base = *build_transform_pipeline(p.srgb, p.p3, RenderingIntent::RelativeColorimetric, false);
    // Same whites: no scaling stage.
    EXPECT_EQ(matrices(*build_transform_pipeline(p.srgb, p.p3, RenderingIntent::AbsoluteColorimetric, false)),
              matrices(base));
    // A version 2 display profile takes D50 whatever its media white says; a
    // version 4 one uses its media white.
    Profile warm = p.p3, v2 = p.srgb;
    warm.white_point = {0.95, 1.0, 1.09};
    warm.version_major = 2;
    v2.version_major = 2;
    v2.white_point = {0.9, 1.0, 0.9};
    EXPECT_EQ(matrices(*build_transform_pipeline(v2, warm, RenderingIntent::AbsoluteColorimetric, false)),
              matrices(base));
    warm.version_major = 4;
    const auto scaled = *build_transform_pipeline(p.srgb, warm, RenderingIntent::AbsoluteColorimetric, false);
    EXPECT_EQ(matrices(scaled), matrices(base) + 1);
    const auto& m = std::get<stage::Matrix>(scaled[2]);
    EXPECT_NEAR(m.coefficients[0], p.srgb.white_point[0] / 0.95, 1e-12);
    EXPECT_NEAR(m.coefficients[8], p.srgb.white_point[2] / 1.09, 1e-12);
}

TEST(Transform, LatticeWhiteNode) {
    const Profiles& p = Profiles::get();
    for (auto intent : {RenderingIntent::Perceptual, RenderingIntent::RelativeColorimetric, RenderingIntent::Saturation}) {
        const ColorTransform t = make(p.srgb, p.cmyk, make_transform_flags(intent, true));
        const auto& lattice = std::get<ColorTransform::Lattice>(t.kernel()).table;
        EXPECT_EQ(lattice.grid(), (std::vector<std::size_t>{33, 33, 33}));
        EXPECT_EQ(lattice.outputs(), 4u);
        EXPECT_EQ(t.index_tables().size(), 3u);
        const float white[3] = {1, 1, 1};
        float out[4];
        t.eval_pixel(white, out);
        for (float v : out) EXPECT_EQ(v, 0.0f);
    }
    // CMYK paper maps to exact RGB white through the output tables.
    const ColorTransform back = make(p.cmyk, p.srgb);
    ASSERT_EQ(back.output_tables().size(), 3u);
    const float paper[4] = {0, 0, 0, 0};
    float rgb[3];
    back.eval_pixel(paper, rgb);
    for (float v : rgb) EXPECT_EQ(v, 1.0f);
}

std::size_t kernel_index(const std::vector<Stage>& s, std::size_t in, std::size_t out) {
    return ColorTransform::from_pipeline(s, in, out, kDefaultTransformFlags).kernel().index();
}

TEST(Transform, PrecomputationKernelChoice) {
    const Curve g = Curve::gamma(2.2);
    const stage::Curves c3{{g, g, g}};
    const stage::InverseCurves i3{{g, g, g}};
    const stage::Matrix m = stage::Matrix::from_3x3({0.5, 0.3, 0.2, 0.2, 0.7, 0.1, 0.0, 0.1, 0.9});
    const stage::Clut clut3(Clut({2, 2, 2}, 3, std::vector<float>(24, 0.5f)));

    auto t = ColorTransform::from_pipeline({c3, m, i3}, 3, 3, kDefaultTransformFlags);
    EXPECT_EQ(t.output_tables().size(), 3u);
    ASSERT_TRUE(std::holds_alternative<Shaper>(t.kernel()));
    EXPECT_TRUE(std::get<Shaper>(t.kernel()).has_curves());
    EXPECT_TRUE(std::get<Shaper>(t.kernel()).matrix);
    // A clamp before the inverse curves goes with them.
    t = ColorTransform::from_pipeline({c3, m, stage::Clamp{}, i3}, 3, 3, kDefaultTransformFlags);
    EXPECT_EQ(t.output_tables().size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Shaper>(t.kernel()));
    // Identity shaper.
    t = ColorTransform::from_pipeline({}, 3, 3, kDefaultTransformFlags);
    EXPECT_FALSE(std::get<Shaper>(t.kernel()).has_curves());
    EXPECT_FALSE(std::get<Shaper>(t.kernel()).matrix);
    // Too few inverse curves: no output tables.
    t = ColorTransform::from_pipeline({c3, m, stage::InverseCurves{{g, g}}}, 3, 3, kDefaultTransformFlags);
    EXPECT_TRUE(t.output_tables().empty());

    enum { kShaper, kLattice, kDirect };
    EXPECT_EQ(kernel_index({c3}, 3, 3), kShaper);
    EXPECT_EQ(kernel_index({m}, 3, 3), kShaper);
    EXPECT_EQ(kernel_index({c3, m}, 3, 3), kShaper);
    EXPECT_EQ(kernel_index({c3, m, stage::XyzToLab{}}, 3, 3), kDirect);
    EXPECT_EQ(kernel_index({m, c3}, 3, 3), kDirect);
    EXPECT_EQ(kernel_index({c3, clut3}, 3, 3), kLattice);
    const stage::Clut clut1(Clut({3}, 3, std::vector<float>(9, 0.2f)));
    t = ColorTransform::from_pipeline({stage::Curves{{g}}, clut1}, 1, 3, kDefaultTransformFlags);
    EXPECT_EQ(std::get<ColorTransform::Lattice>(t.kernel()).table.grid(), std::vector<std::size_t>{4096});
    EXPECT_TRUE(t.index_tables().empty());
    const stage::Clut clut5(Clut({2, 2, 2, 2, 2}, 1, std::vector<float>(32, 0.2f)));
    EXPECT_EQ(kernel_index({clut5}, 5, 1), kDirect);

    // Index tables: entry 255 holds node 31 and fraction 1.
    t = ColorTransform::from_pipeline({c3, clut3}, 3, 3, kDefaultTransformFlags);
    const auto& lattice = std::get<ColorTransform::Lattice>(t.kernel()).table;
    for (std::size_t m_ = 0; m_ < 3; ++m_) {
        EXPECT_EQ(t.index_tables()[m_][255].offset, 31 * lattice.strides()[m_]);
        EXPECT_EQ(t.index_tables()[m_][255].fraction, 1.0f);
        EXPECT_EQ(t.index_tables()[m_][0].offset, 0u);
    }
}

TEST(Transform, ProofingChainsTwoLegsWithClamp) {
    const Profiles& p = Profiles::get();
    auto proof = ColorTransform::new_proofing(p.srgb, p.cmyk, p.p3, RenderingIntent::Perceptual, false, false);
    ASSERT_TRUE(proof);
    // Simulate paper off: the second leg is relative colorimetric with
    // black-point compensation whatever the first leg's intent.
    const ColorTransform a = make(p.srgb, p.cmyk, make_transform_flags(RenderingIntent::Perceptual, false));
    const ColorTransform b = make(p.cmyk, p.p3, make_transform_flags(RenderingIntent::RelativeColorimetric, true));
    EXPECT_EQ(proof->intent(), RenderingIntent::Perceptual);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(0, 1);
    for (int i = 0; i < 200; ++i) {
        const float rgb[3] = {d(rng), d(rng), d(rng)};
        float cmyk[4], want[3], got[3];
        a.eval_exact(rgb, cmyk);
        for (float& v : cmyk) v = std::clamp(v, 0.0f, 1.0f);
        b.eval_exact(cmyk, want);
        proof->eval_exact(rgb, got);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f);
    }
    // With simulate paper it is absolute colorimetric: compare with LittleCMS.
    auto sim = ColorTransform::new_proofing(p.srgb, p.cmyk, p.p3, RenderingIntent::RelativeColorimetric, false, true);
    ASSERT_TRUE(sim);
    cmsHPROFILE s = peer::open(peer::srgb()), c = peer::open(peer::synthetic_cmyk()), q = peer::open(peer::display_p3());
    cmsHTRANSFORM ref = cmsCreateProofingTransform(s, TYPE_RGB_FLT, q, TYPE_RGB_FLT, c, INTENT_RELATIVE_COLORIMETRIC,
                                                   INTENT_ABSOLUTE_COLORIMETRIC,
                                                   cmsFLAGS_SOFTPROOFING | cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    const auto in = rgb_grid(9);
    std::vector<float> want(in.size()), got(in.size());
    cmsDoTransform(ref, in.data(), want.data(), static_cast<cmsUInt32Number>(in.size() / 3));
    sim->apply(in, 3, got, 3, false);
    // Loose: LittleCMS interpolates the Lab-indexed proof table trilinearly.
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.03f) << i;
    cmsDeleteTransform(ref);
    for (auto h : {s, c, q}) cmsCloseProfile(h);
}

// --- application to buffers -------------------------------------------------

// A transform whose outputs are fixed values, to watch quantisation.
ColorTransform constant(float a, float b, float c) {
    return ColorTransform::from_pipeline({stage::Matrix{std::vector<double>(9, 0.0), {a, b, c}, 3, 3}}, 3, 3,
                                         kDefaultTransformFlags);
}

TEST(TransformApply, Quantisation) {
    std::vector<std::uint8_t> src(3, 7), dst(3);
    constant(0.5f, -0.2f, 1.3f).apply_bytes(src, 3, dst, 3, false);
    EXPECT_EQ(dst, (std::vector<std::uint8_t>{128, 0, 255}));
    std::vector<std::uint8_t> s16(6, 0), d16(6);
    constant(1.0f, 0.5f, NAN).apply_collect(core::SampleType::U16, {{s16, d16}}, 3, 3, false);
    EXPECT_EQ(d16[0] | d16[1] << 8, 65535);
    EXPECT_EQ(d16[2] | d16[3] << 8, 32768);
    EXPECT_EQ(d16[4] | d16[5] << 8, 0);
}

TEST(TransformApply, StridesExtrasAndShortBuffers) {
    const Profiles& p = Profiles::get();
    const ColorTransform t = make(p.srgb, p.p3);
    std::vector<float> src(40), dst(28, -1.0f);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = float(i % 11) / 10.0f;
    t.apply(src, 4, dst, 4, true);  // 10 source pixels, 7 destination pixels
    for (std::size_t px = 0; px < 7; ++px) {
        float want[3];
        t.eval_exact(&src[px * 4], want);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(dst[px * 4 + k], want[k]);
        EXPECT_EQ(dst[px * 4 + 3], src[px * 4 + 3]);
    }
    std::fill(dst.begin(), dst.end(), -1.0f);
    t.apply(src, 4, dst, 4, false);
    EXPECT_EQ(dst[3], -1.0f);
    // A trailing partial pixel is left alone.
    std::vector<float> part(5, 0.5f), out(5, -1.0f);
    t.apply(part, 3, out, 3, false);
    EXPECT_EQ(out[3], -1.0f);

    const ColorTransform to_cmyk = make(p.srgb, p.cmyk);
    std::vector<float> buf(12);
    try {
        to_cmyk.apply_in_place(buf, 3);
        FAIL();
    } catch (const Panic& e) {
        EXPECT_STREQ(e.what(), "stride too small");
    }
    std::vector<std::uint8_t> b8(12), o8(12);
    try {
        t.apply_bytes(b8, 3, o8, 2, false);
        FAIL();
    } catch (const Panic& e) {
        EXPECT_STREQ(e.what(), "pixel stride smaller than the channel count");
    }
    // In place: the samples past the outputs are untouched.
    std::vector<float> px{0.2f, 0.4f, 0.6f, 0.9f, 0.1f};
    to_cmyk.apply_in_place(px, 5);
    float want[4];
    const float rgb[3] = {0.2f, 0.4f, 0.6f};
    to_cmyk.eval_exact(rgb, want);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(px[k], want[k]);
    EXPECT_EQ(px[4], 0.1f);
}

// The 8-bit kernels read tables; they must agree with the per-pixel
// evaluation of v/255, bit for bit.
TEST(TransformApply, ByteKernelsMatchPixelEvaluation) {
    const Profiles& p = Profiles::get();
    for (const auto& [src, dst] : {std::pair{&p.srgb, &p.cmyk}, std::pair{&p.cmyk, &p.srgb}, std::pair{&p.srgb, &p.p3}}) {
        const ColorTransform t = make(*src, *dst);
        const std::size_t in = t.in_channels(), out = t.out_channels();
        std::mt19937 rng(11);
        std::vector<std::uint8_t> bytes(3000 * in), got(3000 * out);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
        t.apply_bytes(bytes, in, got, out, false);
        for (std::size_t px = 0; px < 3000; ++px) {
            float x[4], y[4];
            for (std::size_t i = 0; i < in; ++i) x[i] = bytes[px * in + i] / 255.0f;
            t.eval_pixel(x, y);
            for (std::size_t k = 0; k < out; ++k) {
                ASSERT_EQ(got[px * out + k], static_cast<std::uint8_t>(std::clamp(y[k], 0.0f, 1.0f) * 255.0f + 0.5f))
                    << px;
            }
        }
    }
}

// Results do not depend on the thread count or on where the chunks fall.
TEST(TransformApply, ChunkingAndThreadCountDoNotChangeResults) {
    const Profiles& p = Profiles::get();
    const ColorTransform t = make(p.srgb, p.cmyk);
    for (std::size_t pixels : {std::size_t{16383}, std::size_t{16384}, std::size_t{3 * 8192 + 17}}) {
        std::mt19937 rng(static_cast<unsigned>(pixels));
        std::vector<std::uint8_t> src(pixels * 4);
        for (auto& b : src) b = static_cast<std::uint8_t>(rng());
        std::vector<float> srcf(src.size());
        for (std::size_t i = 0; i < src.size(); ++i) srcf[i] = src[i] / 255.0f;
        std::vector<std::uint8_t> one(pixels * 5), many(pixels * 5);
        std::vector<float> onef(pixels * 5), manyf(pixels * 5);
        core::with_thread_count(1, [&] {
            t.apply_bytes(src, 4, one, 5, true);
            t.apply(srcf, 4, onef, 5, true);
        });
        core::with_thread_count(8, [&] {
            t.apply_bytes(src, 4, many, 5, true);
            t.apply(srcf, 4, manyf, 5, true);
        });
        EXPECT_EQ(one, many);
        EXPECT_EQ(0, std::memcmp(onef.data(), manyf.data(), onef.size() * 4));
        // Every pixel, including the last of a short final chunk, is the
        // single-pixel result.
        for (std::size_t px : {std::size_t{0}, pixels / 2, pixels - 1}) {
            float y[4];
            t.eval_exact(&srcf[px * 4], y);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(manyf[px * 5 + k], y[k]);
            EXPECT_EQ(many[px * 5 + 4], src[px * 4 + 3]);
        }
    }
    // Lattice baking is per node: the same tables under any pool size.
    ColorTransform a = t, b = t;
    core::with_thread_count(1, [&] { a = make(p.cmyk, p.srgb); });
    core::with_thread_count(8, [&] { b = make(p.cmyk, p.srgb); });
    EXPECT_EQ(std::get<ColorTransform::Lattice>(a.kernel()).table, std::get<ColorTransform::Lattice>(b.kernel()).table);
}

TEST(TransformApply, CollectRowsOfEachSampleType) {
    const Profiles& p = Profiles::get();
    const ColorTransform t = make(p.srgb, p.p3);
    // Rows at odd byte offsets (no alignment) with an odd trailing byte.
    std::mt19937 rng(5);
    std::vector<float> pixels_f(20);
    for (float& v : pixels_f) v = std::uniform_real_distribution<float>(0, 1)(rng);

    // F32: 5 RGBA pixels over two rows (3 + 2), the second destination
    // with 3 stray bytes after its whole samples.
    std::vector<std::uint8_t> fsrc(1 + 80), fdst(1 + 80 + 3, 0xAB);
    std::memcpy(fsrc.data() + 1, pixels_f.data(), 80);
    t.apply_collect(core::SampleType::F32, {{std::span(fsrc).subspan(1, 48), std::span(fdst).subspan(1, 48)},
                                             {std::span(fsrc).subspan(49, 32), std::span(fdst).subspan(49, 35)}},
                    4, 4, true);
    std::vector<float> outf(20);
    std::memcpy(outf.data(), fdst.data() + 1, 80);
    for (std::size_t px = 0; px < 5; ++px) {
        float want[3];
        t.eval_exact(&pixels_f[px * 4], want);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(outf[px * 4 + k], want[k]);
        EXPECT_EQ(outf[px * 4 + 3], pixels_f[px * 4 + 3]);
    }
    for (std::size_t i = 81; i < 84; ++i) EXPECT_EQ(fdst[i], 0xAB);

    // U16: odd row length ignores the last byte.
    std::vector<std::uint8_t> s16(7), d16(7, 0xCD);
    for (int i = 0; i < 3; ++i) {
        s16[2 * i] = 0x00;
        s16[2 * i + 1] = 0x80;
    }
    t.apply_collect(core::SampleType::U16, {{s16, d16}}, 3, 3, false);
    EXPECT_EQ(d16[6], 0xCD);
    const float mid[3] = {0x8000 / 65535.0f, 0x8000 / 65535.0f, 0x8000 / 65535.0f};
    float want[3];
    t.eval_pixel(mid, want);
    EXPECT_EQ(d16[0] | d16[1] << 8, static_cast<int>(std::clamp(want[0], 0.0f, 1.0f) * 65535.0f + 0.5f));

    // U8 rows go through the byte kernels.
    std::vector<std::uint8_t> s8{10, 200, 30, 255, 0, 128}, d8(6), ref(6);
    t.apply_collect(core::SampleType::U8, {{s8, d8}}, 3, 3, false);
    t.apply_bytes(s8, 3, ref, 3, false);
    EXPECT_EQ(d8, ref);
}

}  // namespace
}  // namespace lf::cms

// --- the built-in profiles, written to bytes and opened in LittleCMS ---------

namespace lf::cms {
namespace {

const Profile& builtin(const char* key) { return *Profile::builtin(key); }

TEST(TransformBuiltinPeer, RgbAndLabMatchLittleCms) {
    for (const char* key : {"display-p3", "adobe-rgb-compat", "rec2020", "prophoto-compat"}) {
        const auto src = *builtin("srgb").icc_bytes();
        const auto dst = *builtin(key).icc_bytes();
        const PeerDiff d = compare_rgb_to_rgb(builtin("srgb"), builtin(key), src, dst);
        std::printf("built-in sRGB -> %s: max |ours - lcms| f32 %.3g, 8-bit %.3f/255\n", key, d.f32, d.u8);
        EXPECT_LT(d.f32, 1e-4) << key;
        EXPECT_LT(d.u8, 1.0) << key;
    }
    // Lab D50: our identity Lab profile in LittleCMS on both sides.
    const ColorTransform ours = make(builtin("srgb"), builtin("lab-d50"));
    cmsHPROFILE a = peer::open(builtin("srgb")), b = peer::open(builtin("lab-d50"));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM ref = cmsCreateTransform(a, TYPE_RGB_FLT, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                           cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    cmsHTRANSFORM through = cmsCreateTransform(a, TYPE_RGB_FLT, b, TYPE_Lab_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                               cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    ASSERT_NE(through, nullptr);
    const auto in = rgb_grid(18);
    const std::size_t n = in.size() / 3;
    std::vector<cmsCIELab> want(n);
    std::vector<float> got(in.size()), via(in.size());
    cmsDoTransform(ref, in.data(), want.data(), static_cast<cmsUInt32Number>(n));
    cmsDoTransform(through, in.data(), via.data(), static_cast<cmsUInt32Number>(n));
    ours.apply(in, 3, got, 3, false);
    double worst = 0, worst_via = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const cmsCIELab l{got[3 * i] * 100.0, got[3 * i + 1] * 255.0 - 128.0, got[3 * i + 2] * 255.0 - 128.0};
        const cmsCIELab v{via[3 * i], via[3 * i + 1], via[3 * i + 2]};
        worst = std::max(worst, peer::delta_e(l, want[i]));
        worst_via = std::max(worst_via, peer::delta_e(v, want[i]));
    }
    std::printf("built-in sRGB -> Lab D50: max dE76 %.4f (LittleCMS through our Lab profile: %.4f)\n", worst, worst_via);
    EXPECT_LT(worst, 0.01);
    EXPECT_LT(worst_via, 0.01);
    cmsDeleteTransform(ref);
    cmsDeleteTransform(through);
    for (auto h : {a, b, lab}) cmsCloseProfile(h);
}

// LittleCMS's own reading of a lut16 profile's tables around its PCS
// conversions: Lab -> CMYK through its colorimetric transform (which
// interpolates the Lab-indexed table trilinearly), CMYK -> Lab through the raw
// AToB1 tag with Lab in the legacy 16-bit encoding.
struct TableChain {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE rgb;
    cmsHTRANSFORM rgb_to_lab, lab_to_rgb, lab_to_cmyk;
    const cmsPipeline* atob;

    TableChain(cmsHPROFILE srgb, cmsHPROFILE cmyk) : rgb(srgb) {
        rgb_to_lab = cmsCreateTransform(srgb, TYPE_RGB_FLT, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        lab_to_rgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                        cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        lab_to_cmyk = cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk, TYPE_CMYK_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        atob = static_cast<const cmsPipeline*>(cmsReadTag(cmyk, cmsSigAToB1Tag));
    }
    ~TableChain() {
        cmsDeleteTransform(rgb_to_lab);
        cmsDeleteTransform(lab_to_rgb);
        cmsDeleteTransform(lab_to_cmyk);
        cmsCloseProfile(lab);
    }
    void to_device(cmsCIELab lab_value, float* cmyk) const {
        cmsDoTransform(lab_to_cmyk, &lab_value, cmyk, 1);
        for (int k = 0; k < 4; ++k) cmyk[k] /= 100.0f;  // LittleCMS gives f32 CMYK in percent
    }
    cmsCIELab to_lab(const float* cmyk) const {
        float pcs[3];
        cmsPipelineEvalFloat(cmyk, pcs, atob);
        const cmsUInt16Number enc[3] = {static_cast<cmsUInt16Number>(std::lround(pcs[0] * 65535)),
                                        static_cast<cmsUInt16Number>(std::lround(pcs[1] * 65535)),
                                        static_cast<cmsUInt16Number>(std::lround(pcs[2] * 65535))};
        cmsCIELab out;
        cmsLabEncoded2FloatV2(&out, enc);
        return out;
    }
    // Black-point luminance as detected from Lab (0, 0, 0) through the tables.
    double black_y() const {
        float dev[4];
        to_device(cmsCIELab{0, 0, 0}, dev);
        const cmsCIELab l = to_lab(dev);
        cmsCIEXYZ x;
        cmsLab2XYZ(cmsD50_XYZ(), &x, &l);
        return x.Y;
    }
};

// sRGB -> coated CMYK -> sRGB with our coated CMYK opened in LittleCMS.
TEST(TransformBuiltinPeer, CoatedCmykRoundTripMatchesLittleCms) {
    const Profile& srgb = builtin("srgb");
    const Profile& cmyk = builtin("coated-cmyk");
    cmsHPROFILE s = peer::open(srgb), c = peer::open(cmyk);
    ASSERT_NE(c, nullptr);
    const TableChain chain(s, c);
    const auto in = rgb_grid(16);
    const std::size_t n = in.size() / 3;

    // 1. Relative colorimetric, no compensation, against LittleCMS evaluating
    //    the profile's tables: tight.
    {
        const std::uint32_t flags = make_transform_flags(RenderingIntent::RelativeColorimetric, false);
        const ColorTransform to = make(srgb, cmyk, flags), back = make(cmyk, srgb, flags);
        std::vector<float> cm(n * 4), rgb(n * 3);
        to.apply(in, 3, cm, 4, false);
        back.apply(cm, 4, rgb, 3, false);
        double ink = 0, worst = 0;
        for (std::size_t i = 0; i < n; ++i) {
            cmsCIELab lab;
            cmsDoTransform(chain.rgb_to_lab, &in[3 * i], &lab, 1);
            float dev[4], back_rgb[3];
            chain.to_device(lab, dev);
            const cmsCIELab printed = chain.to_lab(dev);
            cmsDoTransform(chain.lab_to_rgb, &printed, back_rgb, 1);
            for (int k = 0; k < 4; ++k) ink = std::max(ink, double(std::fabs(cm[4 * i + k] - dev[k])));
            cmsCIELab a, b;
            cmsDoTransform(chain.rgb_to_lab, back_rgb, &a, 1);
            cmsDoTransform(chain.rgb_to_lab, &rgb[3 * i], &b, 1);
            worst = std::max(worst, peer::delta_e(a, b));
        }
        std::printf("built-in sRGB -> coated CMYK -> sRGB vs LittleCMS on the same tables: max ink diff %.5f, "
                    "max dE76 %.4f\n", ink, worst);
        EXPECT_LT(ink, 5e-4);
        EXPECT_LT(worst, 0.05);
    }

    // 2. Against LittleCMS's own transforms, which interpolate the Lab-indexed
    //    BToA tables trilinearly (it changes them so on reading): the tables
    //    hold grey-component replacement and ink-limit kinks, so dark colours
    //    separate differently while the printed colour stays close.
    struct Case {
        RenderingIntent intent;
        bool bpc;
    };
    // LittleCMS forces black-point compensation for version 4 perceptual
    // tables, so perceptual is compared with compensation on; with relative
    // colorimetric LittleCMS finds the destination black by another method, so
    // that intent is compared without.
    const Case cases[] = {{RenderingIntent::RelativeColorimetric, false}, {RenderingIntent::Perceptual, true}};
    for (const Case& k : cases) {
        const std::uint32_t flags = make_transform_flags(k.intent, k.bpc);
        const ColorTransform to = make(srgb, cmyk, flags), back = make(cmyk, srgb, flags);
        const cmsUInt32Number f = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE | (k.bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
        const auto li = static_cast<cmsUInt32Number>(k.intent);
        cmsHTRANSFORM rt = cmsCreateTransform(s, TYPE_RGB_FLT, c, TYPE_CMYK_FLT, li, f);
        cmsHTRANSFORM rb = cmsCreateTransform(c, TYPE_CMYK_FLT, s, TYPE_RGB_FLT, li, f);
        std::vector<float> cm_ref(n * 4), cm(n * 4), rgb_ref(n * 3), rgb(n * 3);
        cmsDoTransform(rt, in.data(), cm_ref.data(), static_cast<cmsUInt32Number>(n));
        cmsDoTransform(rb, cm_ref.data(), rgb_ref.data(), static_cast<cmsUInt32Number>(n));
        to.apply(in, 3, cm, 4, false);
        back.apply(cm, 4, rgb, 3, false);
        std::vector<double> de(n);
        for (std::size_t i = 0; i < n; ++i) {
            float a[3], b[3];
            for (int q = 0; q < 3; ++q) {
                a[q] = std::clamp(rgb_ref[3 * i + q], 0.0f, 1.0f);
                b[q] = std::clamp(rgb[3 * i + q], 0.0f, 1.0f);
            }
            cmsCIELab la, lb;
            cmsDoTransform(chain.rgb_to_lab, a, &la, 1);
            cmsDoTransform(chain.rgb_to_lab, b, &lb, 1);
            de[i] = peer::delta_e(la, lb);
        }
        std::sort(de.begin(), de.end());
        double mean = 0;
        for (double d : de) mean += d / static_cast<double>(n);
        const double p99 = de[n * 99 / 100];
        std::printf("built-in sRGB -> coated CMYK -> sRGB vs LittleCMS transforms, intent %d, bpc %d: dE76 mean %.3f, "
                    "99th percentile %.3f, max %.3f\n", int(k.intent), int(k.bpc), mean, p99, de.back());
        EXPECT_LT(mean, 0.5);
        EXPECT_LT(p99, 2.0);
        EXPECT_LT(de.back(), 4.0);
        cmsDeleteTransform(rt);
        cmsDeleteTransform(rb);
    }
    for (auto h : {s, c}) cmsCloseProfile(h);
}

// The lattice of the default sRGB -> coated CMYK transform (relative
// colorimetric with black-point compensation), node by node, against
// LittleCMS evaluating the same chain: its sRGB -> XYZ, the compensation from
// the black found through the profile's tables, its Lab encoding and the
// colorimetric table.
TEST(TransformBuiltinPeer, CoatedCmykLatticeNodes) {
    const Profile& srgb = builtin("srgb");
    const Profile& cmyk = builtin("coated-cmyk");
    const ColorTransform t = make(srgb, cmyk);  // 0x10101
    const auto& lattice = std::get<ColorTransform::Lattice>(t.kernel()).table;
    ASSERT_EQ(lattice.grid(), (std::vector<std::size_t>{33, 33, 33}));
    cmsHPROFILE s = peer::open(srgb), c = peer::open(cmyk);
    const TableChain chain(s, c);
    const double bd = *detect_black_point(cmyk, RenderingIntent::RelativeColorimetric);
    std::printf("coated CMYK black point Y: ours %.6f, through LittleCMS's reading of the tables %.6f\n", bd,
                chain.black_y());
    EXPECT_NEAR(bd, chain.black_y(), 1e-4);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM to_xyz = cmsCreateTransform(s, TYPE_RGB_FLT, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                              cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    double worst = 0;
    for (std::size_t r = 0; r < 33; r += 4) {
        for (std::size_t g = 0; g < 33; g += 4) {
            for (std::size_t b = 0; b < 33; b += 4) {
                const float in[3] = {r / 32.0f, g / 32.0f, b / 32.0f};
                cmsCIEXYZ x;
                cmsDoTransform(to_xyz, in, &x, 1);
                x.X = x.X * (1 - bd) + kD50X * bd;  // black 0 -> bd, white kept
                x.Y = x.Y * (1 - bd) + bd;
                x.Z = x.Z * (1 - bd) + kD50Z * bd;
                cmsCIELab lab;
                cmsXYZ2Lab(cmsD50_XYZ(), &lab, &x);
                float want[4];
                chain.to_device(lab, want);
                const float* node = &lattice.data()[r * lattice.strides()[0] + g * lattice.strides()[1] + b * 4];
                if (r == 32 && g == 32 && b == 32) continue;  // the white node is pinned (below)
                for (int k = 0; k < 4; ++k) worst = std::max(worst, double(std::fabs(node[k] - want[k])));
            }
        }
    }
    std::printf("built-in sRGB -> coated CMYK lattice nodes: max ink diff against LittleCMS %.5f\n", worst);
    EXPECT_LT(worst, 5e-4);
    // The white node holds exactly no ink; black is the darkest separation.
    const float* white = &lattice.data()[32 * lattice.strides()[0] + 32 * lattice.strides()[1] + 32 * 4];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(white[k], 0.0f);
    EXPECT_GT(lattice.data()[3], 0.9f);
    cmsDeleteTransform(to_xyz);
    for (auto h : {s, c, xyz}) cmsCloseProfile(h);
}

}  // namespace
}  // namespace lf::cms
