#include "cms/lutfile.h"

#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cms/builtin.h"
#include "cms/lcms_test_util.h"
#include "cms/lut_tags.h"
#include "cms/profile_test_util.h"

namespace lf::cms {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string err(const LutResult& r) { return r ? std::string("ok") : r.error(); }

std::array<float, 3> entry(const ColorLookupTable& t, std::size_t r, std::size_t g, std::size_t b) {
    const std::size_t at = (r + t.size * (g + t.size * b)) * 3;
    return {t.data[at], t.data[at + 1], t.data[at + 2]};
}

std::string cube2(std::string extra_line = "", int lines = 8) {
    std::string s = "LUT_3D_SIZE 2\n";
    for (int i = 0; i < lines; ++i) {
        s += fmt::format("{} {} {}\n", i & 1, (i >> 1) & 1, (i >> 2) & 1);
        if (i == 3) s += extra_line;
    }
    return s;
}

TEST(CubeTest, ReadsTablesAndReportsBadLines) {
    auto t = parse_cube_lut("# comment\r\nTITLE  \"My \"best\" look\"\"  \r\nDOMAIN_MIN 0 0 0\nLUT_3D_INPUT_RANGE 0 1\n" +
                            cube2("", 8) + "\n");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->size, 2u);
    EXPECT_EQ(t->title, "My \"best\" look");
    EXPECT_EQ(entry(*t, 1, 0, 0), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(entry(*t, 0, 1, 1), (std::array<float, 3>{0, 1, 1}));

    const std::pair<std::string, std::string> cases[] = {
        {cube2("", 7), "expected 8 entries, found 7"},
        {cube2("0.1 abc 0.2 0.3 # trailing comment\n", 7), "ok"},
        {cube2("abc 0.1 0.2\n", 8), "ok"},   // an unknown keyword line
        {cube2("-x 0.1 0.2\n"), "bad number in `-x 0.1 0.2`"},
        {cube2("0.1 0.2\n"), "bad data line `0.1 0.2`"},
        {cube2("1e5 nan 0\n", 7), "non-finite LUT value"},
        {cube2("0x1 0 0\n", 7), "bad number in `0x1 0 0`"},
        {cube2(".5 5. +1e-2\n", 7), "ok"},
        {"DOMAIN_MAX 1 1\n" + cube2(), "bad line `DOMAIN_MAX 1 1`"},
        {"LUT_3D_SIZE -2\n", "bad LUT_3D_SIZE"},
        {"LUT_3D_SIZE\n", "bad LUT_3D_SIZE"},
        {"LUT_1D_SIZE 99999999999999999999999\n", "bad LUT_1D_SIZE"},
        {"LUT_3D_SIZE 130\n", "unsupported LUT size 130"},
        {"LUT_3D_SIZE 0\n0 0 0\n", "no LUT_3D_SIZE in .cube file"},
        {"LUT_1D_SIZE 3\n0 0 0\n1 1 1\n", "no LUT_3D_SIZE in .cube file"},
        {"", "no LUT_3D_SIZE in .cube file"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(err(parse_cube_lut(text)), want) << text;
}

TEST(CubeTest, ExpandsOneDimensionalTables) {
    auto t = parse_cube_lut("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->size, 33u);
    EXPECT_EQ(t->data.size(), 107811u);
    EXPECT_EQ(entry(*t, 16, 8, 32), (std::array<float, 3>{0.5f, 0.25f, 1.0f}));
    // Per-channel curves with clamping.
    auto c = parse_cube_lut("LUT_1D_SIZE 3\n0 1 0\n0.5 0.5 2\n1 0 -1\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(entry(*c, 32, 32, 0), (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(entry(*c, 16, 16, 16), (std::array<float, 3>{0.5f, 0.5f, 1.0f}));
}

TEST(CubeTest, WritesCubeTextThatReadsBack) {
    ColorLookupTable t = ColorLookupTable::identity(3);
    t.title = "say \"hi\"";
    t.data[3] = 0.25f;
    t.data[4] = -0.5f;
    const std::string text = t.to_cube_text();
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1), "TITLE \"say 'hi'\"\nLUT_3D_SIZE 3\n");
    EXPECT_NE(text.find("\n0.250000 -0.500000 0.000000\n"), std::string::npos);
    auto back = parse_cube_lut(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, "say 'hi'");
    EXPECT_EQ(back->data, t.data);
}

TEST(CubeTest, Identity) {
    const auto t = ColorLookupTable::identity(33);
    EXPECT_EQ(t.title, "Identity");
    EXPECT_EQ(entry(t, 16, 8, 32), (std::array<float, 3>{0.5f, 0.25f, 1.0f}));
    const auto one = ColorLookupTable::identity(1);
    EXPECT_EQ(one.data, (std::vector<float>{0, 0, 0}));
}

// A .3dl text of s^3 rows in blue-fastest order, each the grid indices times `scale`.
std::string threedl(std::size_t s, double scale, const std::string& header = "") {
    std::string out = header;
    for (std::size_t r = 0; r < s; ++r) {
        for (std::size_t g = 0; g < s; ++g) {
            for (std::size_t b = 0; b < s; ++b) out += fmt::format("{} {} {}\n", r * scale, g * scale, b * scale);
        }
    }
    return out;
}

TEST(ThreeDlTest, ScalesByDepth) {
    struct Case {
        std::string text;
        float top;   // the (s-1, s-1, s-1) entry's red value
    };
    const Case cases[] = {
        {threedl(17, 1023.0 / 16, "3DMESH\n0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023\n"), 1.0f},
        {threedl(17, 4095.0 / 16), 1.0f},
        {threedl(17, 1.0 / 16), 1.0f},
        {threedl(2, 20000.0), 20000.0f / 65535.0f},
        {threedl(2, 100000.0), 1.0f},
        // A 12-bit table whose values stay at or below 1023 keeps its 12-bit scale.
        {threedl(17, 1000.0 / 16, "Mesh 4 12\n"), 1000.0f / 4095.0f},
        {threedl(2, 1000.0, "mesh 4 10\n"), 1000.0f / 1023.0f},
    };
    for (const auto& c : cases) {
        auto t = parse_3dl_lut(c.text);
        ASSERT_TRUE(t) << t.error();
        EXPECT_FLOAT_EQ(entry(*t, t->size - 1, t->size - 1, t->size - 1)[0], c.top);
        EXPECT_EQ(t->title, "");
    }
    // Rows are blue-fastest; the table is red-fastest.
    auto order = parse_3dl_lut("0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n9 9 1\n");
    ASSERT_TRUE(order);
    EXPECT_EQ(entry(*order, 1, 0, 0), (std::array<float, 3>{1.0f / 1023, 0, 0}));
    EXPECT_EQ(entry(*order, 0, 0, 1), (std::array<float, 3>{0, 0, 1.0f / 1023}));
    EXPECT_EQ(entry(*order, 1, 1, 1), (std::array<float, 3>{9.0f / 1023, 9.0f / 1023, 1.0f / 1023}));

    std::string short_text = threedl(17, 1.0 / 16);
    short_text.erase(short_text.rfind('\n', short_text.size() - 2) + 1);
    EXPECT_EQ(err(parse_3dl_lut(short_text)), "4912 rows is not a cube");
    EXPECT_EQ(err(parse_3dl_lut("0 0 0\n")), "1 rows is not a cube");
}

std::string look_hex(const std::vector<float>& values) {
    std::string hex;
    for (float v : values) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int k = 0; k < 4; ++k) hex += fmt::format("{:02X}", (u >> (8 * k)) & 0xFF);
        hex += ' ';
    }
    return hex;
}

TEST(LookTest, ReadsXmlLikeText) {
    const auto id = ColorLookupTable::identity(2);
    std::vector<float> rgba;
    for (std::size_t i = 0; i < id.data.size(); i += 3) {
        rgba.insert(rgba.end(), {id.data[i], id.data[i + 1], id.data[i + 2], 0.75f});
    }
    const std::string text = "<look><title>\"Grey\"</title><size> 2 </size><data>" + look_hex(rgba) + "F</data></look>";
    auto t = parse_look_lut(text);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->title, "Grey");
    EXPECT_EQ(t->data, id.data);
    auto rgb = parse_look_lut("<size>2</size><data>" + look_hex(id.data) + "</data>");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->data, id.data);

    EXPECT_EQ(err(parse_look_lut("<size x=\"1\">2</size><data></data>")), "no <size> in .look");
    EXPECT_EQ(err(parse_look_lut("<size>two</size>")), "no <size> in .look");
    EXPECT_EQ(err(parse_look_lut("<size>200</size>")), "unsupported LUT size 200");
    EXPECT_EQ(err(parse_look_lut("<size>2</size>")), "no <data> in .look");
    EXPECT_EQ(err(parse_look_lut("<size>2</size><data>00</data>")), "expected 8 entries, found 0");
    EXPECT_EQ(look_element("<a>1</a><a>2</a>", "a"), "1");
    EXPECT_EQ(look_element("<a>1", "a"), std::nullopt);
}

TEST(LoadColorLookupTest, Dispatch) {
    const std::string cube = cube2();
    EXPECT_EQ(err(load_color_lookup("Look.CUBE", bytes_of(cube))), "ok");
    EXPECT_EQ(err(load_color_lookup("x.lut", bytes_of("  \n <size>2</size>"))), "no <data> in .look");
    EXPECT_EQ(err(load_color_lookup("x.lut", bytes_of(cube))), "ok");
    EXPECT_EQ(err(load_color_lookup("x.lut", bytes_of(""))), "no LUT_3D_SIZE in .cube file");
    EXPECT_EQ(err(load_color_lookup("x.LOOK", bytes_of("LUT_3D_SIZE 2"))), "no <size> in .look");
    EXPECT_EQ(err(load_color_lookup("x.3DL", bytes_of("0 0 0"))), "1 rows is not a cube");
    EXPECT_EQ(err(load_color_lookup("x.ICM", bytes_of(cube))), "not a usable ICC profile: ICC profile is truncated");
    const std::string long_cube = "# " + std::string(200, '-') + "\n" + cube;
    EXPECT_EQ(err(load_color_lookup("x.ICM", bytes_of(long_cube))),
              "not a usable ICC profile: not an ICC profile (missing 'acsp' signature)");
    std::string fake(40, ' ');
    std::memcpy(fake.data() + 36, "acsp", 4);
    EXPECT_EQ(err(load_color_lookup("x.txt", bytes_of(fake))), "not a usable ICC profile: ICC profile is truncated");
    // Invalid UTF-8 is replaced, not fatal.
    EXPECT_EQ(err(load_color_lookup("x.cube", bytes_of("TITLE \xFF\n" + cube))), "ok");
}

TEST(IccLookupTest, ErrorsInOrder) {
    using testing::IccBuilder;
    auto lookup = [](const IccBuilder& b, std::size_t grid = 33) { return err(icc_color_lookup(b.build(), grid)); };
    IccBuilder display;
    EXPECT_EQ(lookup(display), "Color Lookup takes abstract or device-link profiles, not Display profiles");
    IccBuilder unknown;
    unknown.cls = sig("abcd");
    EXPECT_EQ(lookup(unknown), fmt::format("Color Lookup takes abstract or device-link profiles, not Unknown({}) profiles",
                                           sig("abcd")));
    EXPECT_EQ(lookup(display, 66), "unsupported LUT size 66");
    EXPECT_EQ(lookup(display, 1), "unsupported LUT size 1");

    IccBuilder abstract;
    abstract.cls = sig("abst");
    abstract.space = sig("Lab ");
    abstract.pcs = sig("Lab ");
    EXPECT_EQ(lookup(abstract), "the profile has no AToB table to sample");
    LutTag id3;
    id3.in_channels = id3.out_channels = 3;
    id3.stages = {stage::Curves{std::vector<Curve>(3, Curve::identity())}};
    abstract.space = sig("RGB ");
    abstract.tag("A2B2", *encode_lutab(id3, true));
    EXPECT_EQ(lookup(abstract), "abstract profile on Rgb data");

    IccBuilder link;
    link.cls = sig("link");
    link.space = sig("CMYK");
    link.pcs = sig("RGB ");
    LutTag cmyk_rgb;
    cmyk_rgb.in_channels = 4;
    cmyk_rgb.out_channels = 3;
    cmyk_rgb.stages = {stage::Curves{std::vector<Curve>(4, Curve::identity())},
                       stage::Clut(Clut({2, 2, 2, 2}, 3, std::vector<float>(48, 0.5f))),
                       stage::Curves{std::vector<Curve>(3, Curve::identity())}};
    link.tag("A2B0", *encode_lutab(cmyk_rgb, true));
    EXPECT_EQ(lookup(link), "only RGB \u2192 RGB device links can be used as a colour lookup");
}

// Our sampled table against lcms running the same profiles.
void expect_lookup_matches_lcms(const ColorLookupTable& t, cmsHTRANSFORM x, float tolerance) {
    float worst = 0;
    for (std::size_t b = 0; b < t.size; b += 4) {
        for (std::size_t g = 0; g < t.size; g += 4) {
            for (std::size_t r = 0; r < t.size; r += 4) {
                const float in[3] = {r / 32.0f, g / 32.0f, b / 32.0f};
                float out[3];
                cmsDoTransform(x, in, out, 1);
                const auto ours = entry(t, r, g, b);
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(std::clamp(out[c], 0.0f, 1.0f) - ours[c]));
            }
        }
    }
    EXPECT_LT(worst, tolerance);
}

TEST(IccLookupTest, AbstractAndDeviceLinkProfilesAgreeWithLcms) {
    // An abstract Lab profile (lut16 AToB0) between two sRGBs.
    const auto cine_bytes = testing::read_file(testing::fixture("CineLogCurve.icc"));
    auto cine = load_color_lookup("CineLogCurve.icc", cine_bytes);
    ASSERT_TRUE(cine) << cine.error();
    EXPECT_EQ(cine->size, 33u);
    EXPECT_FALSE(cine->title.empty());
    {
        auto srgb = testing::lcms_open(*Profile::builtin(BuiltinProfile::Srgb)->icc_bytes());
        auto abst = testing::lcms_open(cine_bytes);
        cmsHPROFILE chain[3] = {srgb.get(), abst.get(), srgb.get()};
        cmsHTRANSFORM x = cmsCreateMultiprofileTransform(chain, 3, TYPE_RGB_FLT, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC,
                                                         cmsFLAGS_NOOPTIMIZE);
        ASSERT_TRUE(x);
        expect_lookup_matches_lcms(*cine, x, 5e-3f);
        cmsDeleteTransform(x);
    }
    // An RGB device link made by lcms from sRGB to a wider RGB.
    {
        auto srgb = testing::lcms_open(*Profile::builtin(BuiltinProfile::Srgb)->icc_bytes());
        auto wide = testing::lcms_open(*Profile::builtin(BuiltinProfile::AdobeRgbCompat)->icc_bytes());
        cmsHTRANSFORM x = cmsCreateTransform(srgb.get(), TYPE_RGB_FLT, wide.get(), TYPE_RGB_FLT,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_TRUE(x);
        cmsHPROFILE link = cmsTransform2DeviceLink(x, 4.3, 0);
        ASSERT_TRUE(link);
        const auto link_bytes = testing::lcms_save(link);
        cmsCloseProfile(link);
        auto t = load_color_lookup("link.icc", link_bytes);
        ASSERT_TRUE(t) << t.error();
        expect_lookup_matches_lcms(*t, x, 5e-3f);
        cmsDeleteTransform(x);
    }
}

TEST(BuiltinLookTest, KeysAndValues) {
    EXPECT_FALSE(builtin_look("Warm"));
    EXPECT_FALSE(builtin_look(""));
    ASSERT_EQ(builtin_looks().size(), 8u);
    for (const auto& info : builtin_looks()) {
        auto t = builtin_look(info.key);
        ASSERT_TRUE(t) << info.key;
        EXPECT_EQ(t->title, info.title);
        EXPECT_EQ(t->size, 33u);
        ASSERT_EQ(t->data.size(), 107811u);
        for (float v : t->data) ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << info.key;
        EXPECT_TRUE(ColorLookupTable::create(t->title, t->data, t->size));
    }
    const auto warm = *builtin_look("warm");
    EXPECT_EQ(warm.title, "Warm Filter");
    EXPECT_FLOAT_EQ(warm.data[0], 0.08f);
    EXPECT_FLOAT_EQ(warm.data[1], 0.02f);
    EXPECT_FLOAT_EQ(warm.data[2], 0.0f);
    EXPECT_FLOAT_EQ(warm.data[107808], 1.0f);
    EXPECT_FLOAT_EQ(warm.data[107809], 0.99f);
    EXPECT_FLOAT_EQ(warm.data[107810], 0.85f);
    const auto mono = *builtin_look("monoContrast");
    EXPECT_EQ(entry(mono, 0, 0, 0), (std::array<float, 3>{0, 0, 0}));
    for (float v : entry(mono, 16, 16, 16)) EXPECT_NEAR(v, 0.5f, 1e-6f);
    EXPECT_EQ(builtin_look("tealOrange")->title, "Teal & Orange");
}

}  // namespace
}  // namespace lf::cms
