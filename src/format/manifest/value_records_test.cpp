// The small value records every manifest record shares: colours, pixel
// formats, geometry, locks, guides and the enumerations stored by name.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "color/blend_mode.h"
#include "color/color.h"
#include "color/pixel_format.h"
#include "doc/artboard.h"
#include "doc/document_records.h"
#include "doc/layer.h"
#include "geom/affine.h"
#include "geom/point.h"
#include "geom/rect.h"
#include "format/manifest/manifest_test_util.h"
#include "records/read.h"
#include "records/value.h"
#include "records/write.h"

namespace lf::format::manifest {
namespace {

using namespace testing;

TEST(ManifestValues, ColorCases) {
    check_cases<color::Color>({
        {R"({"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1})", "ok"},
        {R"(["Rgb", [1, 0, 0, 0], 1])", "ok"},
        {R"({"mode": "RGB", "c": [1, 0, 0, 0], "alpha": 1})",
         "unknown variant `RGB`, expected one of `Bitmap`, `Grayscale`, `Indexed`, `Rgb`, `Cmyk`, `Lab`, "
         "`Multichannel`, `Duotone`"},
        {R"({"mode": "Rgb", "c": [1, 0, 0], "alpha": 1})", "invalid length 3, expected an array of length 4"},
        {R"({"mode": "Rgb", "c": {"r": 1}, "alpha": 1})", "invalid type: map, expected an array of length 4"},
        {R"({"mode": "Rgb", "c": [1, 0, "0", 0], "alpha": 1})", "invalid type: string \"0\", expected f32"},
        {R"({"mode": "Rgb", "c": [1, 0, 0, 0]})", "missing field `alpha`"},
        {R"({"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": null})", "invalid type: null, expected f32"},
        {R"(["Rgb", [1, 0, 0, 0]])", "invalid length 2, expected struct Color with 3 elements"},
        {R"("red")", "invalid type: string \"red\", expected struct Color"},
    });
    EXPECT_NE(outcome<color::Color>(R"({"mode": "Rgb", "c": [1, 0, 0, 0, 0], "alpha": 1})"), "ok");

    const auto red = read_ok<color::Color>(R"({"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1})");
    EXPECT_EQ(red, color::Color::rgb(1, 0, 0));
    // Lab is stored normalised and read unchanged: 100 stands for L = 10000.
    const auto lab = read_ok<color::Color>(R"({"mode": "Lab", "c": [100, 0, 0, 0], "alpha": 1})");
    EXPECT_EQ(lab.c[0], 100.0f);
    EXPECT_EQ(records::write_text(red),
              "{\n  \"mode\": \"Rgb\",\n  \"c\": [\n    1.0,\n    0.0,\n    0.0,\n    0.0\n  ],\n  \"alpha\": 1.0\n}");
}

TEST(ManifestValues, PixelFormatRectSizePointAffineCases) {
    check_cases<color::PixelFormat>({
        {R"({"mode": "Rgb", "sample": "U8", "alpha": true})", "ok"},
        {R"({"mode": "Rgb", "sample": "U8", "alpha": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"mode": "Rgb", "sample": "u8", "alpha": true})", "unknown variant `u8`, expected one of `U8`, `U16`, `F32`"},
    });
    EXPECT_EQ(read_ok<color::PixelFormat>(R"({"mode": "Rgb", "sample": "U8", "alpha": true})"), color::kRgba8);

    check_cases<geom::Rect>({
        {R"({"x0": 5, "y0": 5, "x1": 0, "y1": 0})", "ok"},
        {R"({"x0": 10.5, "y0": 5, "x1": 0, "y1": 0})", "invalid type: floating point `10.5`, expected i32"},
        {R"({"x0": 10.0, "y0": 5, "x1": 0, "y1": 0})", "invalid type: floating point `10.0`, expected i32"},
        {R"({"x0": 2147483648, "y0": 5, "x1": 0, "y1": 0})", "invalid value: integer `2147483648`, expected i32"},
    });
    const auto r = read_ok<geom::Rect>(R"({"x0": 5, "y0": 5, "x1": 0, "y1": 0})");
    EXPECT_EQ(r.x0, 5);
    EXPECT_EQ(r.x1, 0);  // not reordered

    check_cases<geom::Size>({
        {R"({"width": 0, "height": 3})", "ok"},
        {R"({"width": -1, "height": 3})", "invalid value: integer `-1`, expected u32"},
        {R"([1])", "invalid length 1, expected struct Size with 2 elements"},
    });
    check_cases<geom::Point>({
        {R"({"x": 1, "y": 2, "z": 3})", "ok"},
        {R"({"x": 1.5})", "missing field `y`"},
    });
    EXPECT_EQ(read_ok<geom::Point>(R"({"x": 1, "y": 2, "z": 3})"), (geom::Point{1, 2}));

    check_cases<geom::Affine>({
        {R"({"m": [2, 0, 0, 2, 10, 20]})", "ok"},
        {R"([[1, 0, 0, 1, 0, 0]])", "ok"},
        {R"({"m": [1, 0, 0, 1, 0]})", "invalid length 5, expected an array of length 6"},
    });
    const auto a = read_ok<geom::Affine>(R"({"m": [2, 0, 0, 2, 10, 20]})");
    const geom::Point p = a.apply({1, 1});
    EXPECT_EQ(p, (geom::Point{12, 22}));
}

TEST(ManifestValues, LocksGuidesAndNames) {
    check_cases<doc::Locks>({
        {R"({"transparency": false, "pixels": false, "position": true, "artboard": false, "all": false})", "ok"},
        {R"({"transparency": false, "pixels": false, "position": true, "all": false})", "missing field `artboard`"},
        {R"([true, false, false, false, false])", "ok"},
        {R"([true, false])", "invalid length 2, expected struct Locks with 5 elements"},
        {R"({"transparency": false, "pixels": false, "position": true, "artboard": false, "all": 1})",
         "invalid type: integer `1`, expected a boolean"},
    });
    const auto locks = read_ok<doc::Locks>("[true, false, false, false, false]");
    EXPECT_TRUE(locks.transparency);
    EXPECT_FALSE(locks.all);

    check_cases<doc::Guides>({
        {R"({"horizontal": [], "vertical": []})", "ok"},
        {R"({"horizontal": ["100"], "vertical": []})", "invalid type: string \"100\", expected f32"},
        {R"({"horizontal": []})", "missing field `vertical`"},
    });
    const auto g = read_ok<doc::Guides>(R"({"horizontal": [100, 250.5, -20], "vertical": [3000]})");
    EXPECT_EQ(g.horizontal, (std::vector<float>{100, 250.5f, -20}));
    EXPECT_EQ(g.vertical, (std::vector<float>{3000}));

    EXPECT_EQ(read_ok<color::BlendMode>(R"("PassThrough")"), color::BlendMode::PassThrough);
    EXPECT_EQ(read_ok<color::BlendMode>(R"("Normal")"), color::BlendMode::Normal);
    EXPECT_EQ(read_ok<color::BlendMode>(R"("Luminosity")"), color::BlendMode::Luminosity);
    EXPECT_NE(outcome<color::BlendMode>(R"("normal")"), "ok");
    EXPECT_NE(outcome<color::BlendMode>(R"("Pass Through")"), "ok");
    EXPECT_EQ(read_ok<doc::LabelColor>(R"("Gray")"), doc::LabelColor::Gray);
    EXPECT_NE(outcome<doc::LabelColor>(R"("Grey")"), "ok");
    EXPECT_EQ(read_ok<doc::Knockout>(R"("Deep")"), doc::Knockout::Deep);
    EXPECT_EQ(outcome<doc::Knockout>("null"), "invalid type: null, expected string or map");

    EXPECT_EQ(read_ok<doc::ChannelIndicates>(R"("maskedAreas")"), doc::ChannelIndicates::MaskedAreas);
    EXPECT_EQ(read_ok<doc::ChannelIndicates>(R"("selectedAreas")"), doc::ChannelIndicates::SelectedAreas);
    EXPECT_EQ(outcome<doc::ChannelIndicates>(R"("MaskedAreas")"),
              "unknown variant `MaskedAreas`, expected `maskedAreas` or `selectedAreas`");
    EXPECT_EQ(records::write_text(doc::ChannelIndicates::SelectedAreas), "\"selectedAreas\"");
}

TEST(ManifestValues, ArtboardBackground) {
    using doc::ArtboardBackground;
    EXPECT_EQ(read_ok<ArtboardBackground>(R"("white")"), ArtboardBackground(doc::BackgroundWhite{}));
    EXPECT_EQ(read_ok<ArtboardBackground>(R"("transparent")"), ArtboardBackground(doc::BackgroundTransparent{}));
    const auto custom = read_ok<ArtboardBackground>(R"({"custom": {"mode": "Rgb", "c": [0, 0, 1, 0], "alpha": 1}})");
    EXPECT_EQ(custom, ArtboardBackground(doc::BackgroundCustom{color::Color::rgb(0, 0, 1)}));
    check_cases<ArtboardBackground>({
        {R"("custom")", "invalid type: unit variant, expected newtype variant"},
        {R"("White")", "unknown variant `White`, expected one of `white`, `black`, `transparent`, `custom`"},
        {R"(3)", "invalid type: integer `3`, expected string or map"},
        {R"({"white": null, "black": null})", "invalid value: map, expected map with a single key"},
    });
    EXPECT_EQ(records::write_text(ArtboardBackground(doc::BackgroundBlack{})), "\"black\"");
    EXPECT_EQ(records::to_value(custom).dump(), R"({"custom":{"alpha":1.0,"c":[0.0,0.0,1.0,0.0],"mode":"Rgb"}})");
}

}  // namespace
}  // namespace lf::format::manifest
