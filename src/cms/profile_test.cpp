#include "cms/profile.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cms/profile_test_util.h"

namespace lf::cms {
namespace {

using testing::push16;
using testing::push32;
using testing::push_s15;
using testing::push_sig;

using testing::sig4;

TEST(IccErrorTest, DisplayTexts) {
    EXPECT_EQ(IccError::truncated().message(), "ICC profile is truncated");
    EXPECT_EQ(IccError::not_icc().message(), "not an ICC profile (missing 'acsp' signature)");
    EXPECT_EQ(IccError::invalid("1025 tags").message(), "invalid ICC profile: 1025 tags");
    EXPECT_EQ(IccError::unsupported("curve type text").message(), "unsupported ICC feature: curve type text");
    // The context is diagnostic only.
    auto e = IccError::truncated().in("tag 'A2B0'");
    EXPECT_EQ(e.message(), "ICC profile is truncated");
    EXPECT_EQ(e.explain(), "ICC profile is truncated (tag 'A2B0')");
    EXPECT_EQ(e, IccError::truncated());
}

TEST(RenderingIntentTest, ParsesLeniently) {
    using RI = RenderingIntent;
    const std::pair<const char*, std::optional<RI>> cases[] = {
        {"Perceptual", RI::Perceptual},
        {"Relative Colorimetric", RI::RelativeColorimetric},
        {"relative-colorimetric", RI::RelativeColorimetric},
        {"RELATIVE", RI::RelativeColorimetric},
        {"colorimetric", RI::RelativeColorimetric},
        {"saturation", RI::Saturation},
        {"Absolute_Colorimetric", RI::AbsoluteColorimetric},
        {"absolute colorimetric", RI::AbsoluteColorimetric},
        {"ABSOLUTE", RI::AbsoluteColorimetric},
        {"3", RI::AbsoluteColorimetric},
        {" 0 ", RI::Perceptual},
        {"4", std::nullopt},
        {"", std::nullopt},
        {"colorimetric relative", std::nullopt},
        {"perceptual\xC3\xA9", RI::Perceptual},   // non-ASCII characters are dropped
        {"percep tual2", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_rendering_intent(text), want) << text;
}

TEST(SignatureTest, ClassesAndSpaces) {
    EXPECT_EQ(ProfileClass::from_signature(sig("mntr")), ProfileClass::Display);
    EXPECT_EQ(ProfileClass::from_signature(sig("link")).name(), "DeviceLink");
    const auto unknown = ProfileClass::from_signature(sig("abcd"));
    EXPECT_EQ(unknown.kind, ProfileClass::Kind::Unknown);
    EXPECT_EQ(unknown.name(), fmt::format("Unknown({})", sig("abcd")));
    EXPECT_EQ(unknown.signature(), sig("abcd"));

    struct Case {
        const char* s;
        ColorSpace want;
        std::size_t channels;
        const char* name;
    };
    const Case cases[] = {
        {"RGB ", ColorSpace::Rgb, 3, "Rgb"},       {"GRAY", ColorSpace::Gray, 1, "Gray"},
        {"CMYK", ColorSpace::Cmyk, 4, "Cmyk"},     {"YCbr", ColorSpace::YCbCr, 3, "YCbCr"},
        {"5CLR", ColorSpace::color(5), 5, "Color(5)"}, {"FCLR", ColorSpace::color(15), 15, "Color(15)"},
        {"2CLR", ColorSpace::color(2), 2, "Color(2)"},
        {"1CLR", ColorSpace::unknown(sig("1CLR")), 0, nullptr},
        {"GCLR", ColorSpace::unknown(sig("GCLR")), 0, nullptr},
        {"aCLR", ColorSpace::unknown(sig("aCLR")), 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto cs = color_space_from_signature(sig4(c.s));
        EXPECT_EQ(cs, c.want) << c.s;
        EXPECT_EQ(cs.channels(), c.channels) << c.s;
        EXPECT_EQ(cs.signature(), sig4(c.s)) << c.s;
        if (c.name) {
            EXPECT_EQ(cs.name(), c.name);
        }
    }
    EXPECT_EQ(ColorSpace::color(12).signature(), sig("CCLR"));
    EXPECT_EQ(ColorSpace::unknown(1234).name(), "Unknown(1234)");
}

TEST(S15Fixed16Test, RoundsHalfAwayAndSaturates) {
    EXPECT_EQ(to_s15fixed16(0.9642), 63190);
    EXPECT_EQ(to_s15fixed16(1.0), 65536);
    EXPECT_EQ(to_s15fixed16(0.8249), 54061);
    EXPECT_EQ(to_s15fixed16(40000.0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(to_s15fixed16(-40000.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(to_s15fixed16(std::nan("")), 0);
    EXPECT_EQ(to_s15fixed16(0.5 / 65536), 1);
    EXPECT_EQ(to_s15fixed16(-0.5 / 65536), -1);
    EXPECT_EQ(to_s15fixed16(1.5 / 65536), 2);
    EXPECT_EQ(to_u16_sample(0.5f), 32768);
    EXPECT_EQ(to_u16_sample(-1.0f), 0);
    EXPECT_EQ(to_u16_sample(2.0f), 65535);
    EXPECT_EQ(to_u16_sample(std::nanf("")), 0);
    const auto xyz = write_xyz_element(kD50);
    ASSERT_EQ(xyz.size(), 20u);
    auto back = decode_xyz_element(xyz, sig("wtpt"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kD50Fixed);
}

TEST(XyzElementTest, RejectsOtherTypes) {
    const auto curv = testing::curv_element({});
    auto r = decode_xyz_element(curv, sig("wtpt"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid ICC profile: tag wtpt is not XYZType");
    auto shortxyz = write_xyz_element(kD50);
    shortxyz.resize(19);
    EXPECT_FALSE(decode_xyz_element(shortxyz, sig("rXYZ")));
}

std::vector<std::uint8_t> para(std::uint16_t type, std::initializer_list<double> params) {
    std::vector<std::uint8_t> v;
    push_sig(v, "para");
    push32(v, 0);
    push16(v, type);
    push16(v, 0);
    for (double p : params) push_s15(v, p);
    return v;
}

TEST(CurveElementTest, Decodes) {
    auto g = decode_curve_element(testing::curv_element({563}));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->curve, Curve::gamma(2.19921875));
    EXPECT_EQ(g->length, 14u);

    auto id = decode_curve_element(testing::curv_element({}));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->curve, Curve::identity());
    EXPECT_EQ(id->length, 12u);

    auto s = decode_curve_element(testing::curv_element({0, 65535, 32768}));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->curve, Curve::sampled({0.0f, 1.0f, 32768.0f / 65535.0f}));
    EXPECT_EQ(s->length, 18u);

    auto p0 = decode_curve_element(para(0, {2.2}));
    ASSERT_TRUE(p0);
    EXPECT_EQ(p0->curve, Curve::gamma(round_s15fixed16(2.2)));
    EXPECT_EQ(p0->length, 16u);

    auto p3 = decode_curve_element(para(3, {2.4, 0.5, 0.25, 0.125, 0.0625}));
    ASSERT_TRUE(p3);
    EXPECT_EQ(p3->curve, Curve::parametric(3, {round_s15fixed16(2.4), 0.5, 0.25, 0.125, 0.0625, 0, 0}));
    EXPECT_EQ(p3->length, 32u);
}

TEST(CurveElementTest, Errors) {
    auto type5 = decode_curve_element(para(5, {1, 2, 3, 4, 5, 6, 7}));
    ASSERT_FALSE(type5);
    EXPECT_EQ(type5.error().message(), "unsupported ICC feature: parametric curve type 5");

    std::vector<std::uint8_t> huge;
    push_sig(huge, "curv");
    push32(huge, 0);
    push32(huge, 2000000);
    EXPECT_EQ(decode_curve_element(huge).error().message(), "invalid ICC profile: curve too long");

    auto other = decode_curve_element(testing::xyz_element(1, 1, 1));
    EXPECT_EQ(other.error().message(), "unsupported ICC feature: curve type XYZ ");

    // Shorter than the header, the count or the parameters say.
    auto short_samples = testing::curv_element({1, 2, 3});
    short_samples.pop_back();
    auto short_para = para(4, {1, 2, 3, 4, 5, 6, 7});
    short_para.resize(39);
    auto short_gamma = testing::curv_element({256});
    short_gamma.pop_back();
    for (const auto& bytes : {std::vector<std::uint8_t>{'c', 'u', 'r'}, short_samples, short_para, short_gamma}) {
        auto r = decode_curve_element(bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), IccError::truncated());
    }
}

TEST(CurveElementTest, WritesEachForm) {
    EXPECT_EQ(write_curve_element(Curve::identity()), testing::curv_element({}));
    EXPECT_EQ(write_curve_element(Curve::gamma(2.2)), para(0, {2.2}));
    EXPECT_EQ(write_curve_element(Curve::parametric(0, {1.8, 9, 9, 9, 9, 9, 9})), para(0, {1.8}));
    EXPECT_EQ(write_curve_element(Curve::parametric(1, {2, 3, 4, 9, 9, 9, 9})), para(1, {2, 3, 4}));
    EXPECT_EQ(write_curve_element(Curve::parametric(2, {2, 3, 4, 5, 9, 9, 9})), para(2, {2, 3, 4, 5}));
    EXPECT_EQ(write_curve_element(Curve::parametric(3, {2, 3, 4, 5, 6, 9, 9})), para(3, {2, 3, 4, 5, 6}));
    EXPECT_EQ(write_curve_element(Curve::parametric(4, {2, 3, 4, 5, 6, 7, 8})), para(4, {2, 3, 4, 5, 6, 7, 8}));
    const auto odd = write_curve_element(Curve::sampled({0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(odd, testing::curv_element({0, 32768, 65535}));
    EXPECT_NE(odd.size() % 4, 0u);
    // A one-entry "curv" would read back as a gamma exponent; a constant table
    // must stay a constant.
    const auto one = write_curve_element(Curve::sampled({0.25f}));
    auto back = decode_curve_element(one);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->curve.eval(0.0), 0.25, 1e-4);
    EXPECT_NEAR(back->curve.eval(1.0), 0.25, 1e-4);
}

std::vector<std::uint8_t> mluc(std::vector<std::pair<std::string, std::u16string>> records) {
    std::vector<std::uint8_t> v;
    push_sig(v, "mluc");
    push32(v, 0);
    push32(v, static_cast<std::uint32_t>(records.size()));
    push32(v, 12);
    std::size_t offset = 16 + 12 * records.size();
    for (const auto& [lang, text] : records) {
        v.push_back(lang[0]);
        v.push_back(lang[1]);
        v.push_back(lang[2]);
        v.push_back(lang[3]);
        push32(v, static_cast<std::uint32_t>(text.size() * 2));
        push32(v, static_cast<std::uint32_t>(offset));
        offset += text.size() * 2;
    }
    for (const auto& rec : records) {
        for (char16_t u : rec.second) push16(v, static_cast<std::uint16_t>(u));
    }
    return v;
}

TEST(TextElementTest, ChoosesEnglishAndTrims) {
    EXPECT_EQ(decode_text_element(mluc({{"deDE", u"Farbe"}, {"enUS", u"Colour"}})), "Colour");
    EXPECT_EQ(decode_text_element(mluc({{"frFR", u"Couleur"}})), "Couleur");
    EXPECT_EQ(decode_text_element(mluc({{"deDE", u"F"}, {"enUS", u"C"}})), "C");   // short strings, 44 bytes
    auto cut = mluc({{"deDE", u"F"}, {"enUS", u"C"}});
    testing::put32(cut, 12, 40);   // record 1 would start at 56: its offset field lies outside
    EXPECT_EQ(decode_text_element(cut), "F");
    EXPECT_EQ(decode_text_element(mluc({{"frFR", u"Couleur"}, {"deDE", u"Farbe"}})), "Couleur");
    EXPECT_EQ(decode_text_element(mluc({{"enGB", u"  padded \t"}, {"enUS", u"second"}})), "padded");
    EXPECT_EQ(decode_text_element(mluc({{"enUS", u"nul\0\0"}})), "nul");
    EXPECT_EQ(decode_text_element(mluc({{"enUS", u"\xD800x"}})), "\xEF\xBF\xBDx");   // unpaired surrogate
    EXPECT_EQ(decode_text_element(mluc({})), "");

    std::vector<std::uint8_t> desc;
    push_sig(desc, "desc");
    push32(desc, 0);
    push32(desc, 6);
    for (char c : std::string("sRGB\0x", 6)) desc.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(decode_text_element(desc), "sRGB");
    auto too_long = desc;
    testing::put32(too_long, 8, 7);
    EXPECT_EQ(decode_text_element(too_long), "");

    std::vector<std::uint8_t> text;
    push_sig(text, "text");
    push32(text, 0);
    for (char c : std::string(" (c) caf\xC3\xA9 \xFF\0rest", 17)) text.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(decode_text_element(text), "(c) caf\xC3\xA9 \xEF\xBF\xBD");
    EXPECT_EQ(decode_text_element(std::vector<std::uint8_t>{'t', 'e', 'x'}), "");
}

TEST(TextElementTest, WritesMlucWithSurrogatePairs) {
    const auto plain = write_mluc_text("ab");
    EXPECT_EQ(plain, mluc({{"enUS", u"ab"}}));
    EXPECT_EQ(plain.size(), 32u);
    const auto astral = write_mluc_text("a\xF0\x9F\x8E\xA8");   // U+1F3A8
    EXPECT_EQ(astral.size(), 28u + 6u);
    EXPECT_EQ(decode_text_element(astral), "a\xF0\x9F\x8E\xA8");
    EXPECT_EQ(write_mluc_text("").size(), 28u);
}

}  // namespace
}  // namespace lf::cms
