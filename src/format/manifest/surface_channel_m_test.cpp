// Surfaces, tiles, channels, masks and smart-object sources as stored.

#include <gtest/gtest.h>

#include "format/manifest/channel_m.h"
#include "format/manifest/manifest_test_util.h"
#include "format/manifest/mask_m.h"
#include "format/manifest/smart_source_m.h"
#include "format/manifest/surface_m.h"

namespace lf::format::manifest {
namespace {

using namespace testing;

constexpr std::string_view kSurface = R"({"format": {"mode": "Gray", "sample": "U8", "alpha": false}})";
constexpr std::string_view kGray =
    R"({"format": {"mode": "Grayscale", "sample": "U8", "alpha": false}, "default": "00", "tiles": []})";

TEST(SurfaceM, FormsAndTileRefs) {
    check_cases<SurfaceM>({
        {kGray, "ok"},
        {R"([{"mode": "Rgb", "sample": "U8", "alpha": true}, "FFFFFFFF", [[0, -1, "ab"]]])", "ok"},
        {R"({"format": {"mode": "Rgb", "sample": "U8", "alpha": true}, "default": "00"})", "missing field `tiles`"},
        {R"([{"mode": "Rgb", "sample": "U8", "alpha": true}, "00"])",
         "invalid length 2, expected struct SurfaceM with 3 elements"},
        {kSurface, "unknown variant `Gray`, expected one of `Bitmap`, `Grayscale`, `Indexed`, `Rgb`, `Cmyk`, `Lab`, "
                   "`Multichannel`, `Duotone`"},
    });
    check_cases<TileRef>({
        {R"({"tx": -1, "ty": 0, "hash": "x"})", "ok"},
        {R"({"tx": 3.0, "ty": 0, "hash": "x"})", "invalid type: floating point `3.0`, expected i32"},
        {R"({"tx": 2147483648, "ty": 0, "hash": "x"})", "invalid value: integer `2147483648`, expected i32"},
        {R"({"ty": 0})", "missing field `tx`"},
        {R"([1, 2])", "invalid length 2, expected struct TileRef with 3 elements"},
        {R"("t")", "invalid type: string \"t\", expected struct TileRef"},
    });
    // The hash text and the default pixel are kept as written: they are
    // checked when the surface is built.
    const auto s = read_ok<SurfaceM>(R"([{"mode": "Rgb", "sample": "U8", "alpha": true}, "FFFFFFFF", [[0, -1, "AB"]]])");
    EXPECT_EQ(s.default_pixel, "FFFFFFFF");
    EXPECT_EQ(s.tiles, (std::vector<TileRef>{{0, -1, "AB"}}));

    const SurfaceM written{color::kRgba8, "00000000", {{0, 0, std::string(64, 'a')}}};
    EXPECT_EQ(records::write_text(written), R"({
  "format": {
    "mode": "Rgb",
    "sample": "U8",
    "alpha": true
  },
  "default": "00000000",
  "tiles": [
    {
      "tx": 0,
      "ty": 0,
      "hash": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    }
  ]
})");
    expect_round_trip(written);
}

TEST(ChannelM, DefaultsSpotAndNames) {
    const std::string base = std::string(R"({"name": "Alpha 1", "surface": )") + std::string(kGray);
    check_cases<ChannelM>({
        {base + "}", "ok"},
        {base + R"(, "comment": "x", "indicates": {"selectedAreas": null}})", "ok"},
        {base + R"(, "indicates": "SelectedAreas"})",
         "unknown variant `SelectedAreas`, expected `maskedAreas` or `selectedAreas`"},
        {base + R"(, "spot": [{"mode": "Cmyk", "c": [0, 1, 1, 0], "alpha": 1}]})",
         "invalid length 1, expected a tuple of size 2"},
        {R"({"surface": {}})", "missing field `format`"},
        {std::string("[\"A\", ") + std::string(kGray) + "]", "invalid length 2, expected struct ChannelM with 6 elements"},
        {std::string("[\"A\", ") + std::string(kGray) + ", null]", "ok"},
    });
    const auto plain = read_ok<ChannelM>(base + "}");
    EXPECT_FALSE(plain.spot);
    EXPECT_EQ(plain.color, color::Color::rgb(1, 0, 0));
    EXPECT_EQ(plain.opacity, 0.5f);
    EXPECT_EQ(plain.indicates, doc::ChannelIndicates::MaskedAreas);

    const auto spot = read_ok<ChannelM>(
        base + R"(, "spot": [{"mode": "Cmyk", "c": [0, 1, 1, 0], "alpha": 1}, 0.75], "opacity": 0.2, "opacity": 0.8})");
    ASSERT_TRUE(spot.spot);
    EXPECT_EQ(spot.spot->second, 0.75f);
    EXPECT_EQ(spot.opacity, 0.8f);  // the later of a repeated key
    EXPECT_EQ(read_ok<ChannelM>(base + R"(, "indicates": {"selectedAreas": null}})").indicates,
              doc::ChannelIndicates::SelectedAreas);

    // Every key is written, the absent spot as null.
    const std::string text = records::write_text(plain);
    EXPECT_NE(text.find("\"spot\": null,\n  \"color\": {"), std::string::npos) << text;
    EXPECT_NE(text.find("\"indicates\": \"maskedAreas\""), std::string::npos) << text;
    expect_round_trip(spot);
}

TEST(MaskM, RequiredMembersAndArrayForm) {
    const std::string s(kGray);
    check_cases<MaskM>({
        {"[" + s + ", true, false, 0.5, 2]", "ok"},
        {"[" + s + ", true, false, 1]", "invalid length 4, expected struct MaskM with 5 elements"},
        {"{\"surface\": " + s + R"(, "enabled": true, "linked": true, "density": 1})", "missing field `feather`"},
        {"{\"surface\": " + s + R"(, "enabled": true, "feather": 1})", "missing field `linked`"},
        {"{\"surface\": " + s + R"(, "enabled": 1, "linked": true, "density": 1, "feather": 0})",
         "invalid type: integer `1`, expected a boolean"},
        {"7", "invalid type: integer `7`, expected struct MaskM"},
    });
    const auto m = read_ok<MaskM>("[" + s + ", true, false, 0.5, 2]");
    EXPECT_TRUE(m.enabled);
    EXPECT_FALSE(m.linked);
    EXPECT_EQ(m.density, 0.5f);
    EXPECT_EQ(m.feather, 2.0f);
    expect_round_trip(m);
}

TEST(SmartSourceM, TagsFromTheTreeAndFromBufferedValues) {
    using records::Source;
    EXPECT_EQ(read_ok<SmartSourceM>(R"({"blob": "h", "kind": "linked", "path": "/a.psb"})"),
              SmartSourceM(LinkedSourceM{"/a.psb"}));
    EXPECT_EQ(read_ok<SmartSourceM>(R"(["linked", "/a.psb"])"), SmartSourceM(LinkedSourceM{"/a.psb"}));
    EXPECT_EQ(read_ok<SmartSourceM>(R"({"kind": 1, "path": "p"})", Source::Buffered),
              SmartSourceM(LinkedSourceM{"p"}));
    EXPECT_EQ(read_ok<SmartSourceM>(R"({"kind": 0, "file_name": "a.png", "blob": "h"})", Source::Buffered),
              SmartSourceM(EmbeddedSourceM{"a.png", "h"}));
    EXPECT_EQ(outcome<SmartSourceM>(R"({"kind": 2, "path": "p"})", Source::Buffered),
              "invalid value: integer `2`, expected variant index 0 <= i < 2");
    check_cases<SmartSourceM>({
        {R"({"kind": "embedded", "file_name": "a"})", "missing field `blob`"},
        {R"(["embedded", "a"])", "invalid length 1, expected struct variant SmartSourceM::Embedded with 2 elements"},
        {R"({"kind": "Embedded"})", "unknown variant `Embedded`, expected `embedded` or `linked`"},
        {R"({"path": "p"})", "missing field `kind`"},
        {R"("linked")", "invalid type: string \"linked\", expected internally tagged enum SmartSourceM"},
    });
    EXPECT_EQ(records::write_text(SmartSourceM(EmbeddedSourceM{"a.png", "h"})),
              "{\n  \"kind\": \"embedded\",\n  \"file_name\": \"a.png\",\n  \"blob\": \"h\"\n}");
}

}  // namespace
}  // namespace lf::format::manifest
