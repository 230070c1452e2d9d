// The stored form of fills, effect gradients, paths, live shapes and shape
// strokes.

#include "doc/fill_json.h"

#include <gtest/gtest.h>

#include "doc/json_form_test_util.h"
#include "doc/path_json.h"

namespace lf::doc {
namespace {

using test::check_buffered;
using test::check_cases;
using test::read_ok;

constexpr std::string_view kStops = R"([[0, {"mode": "Rgb", "c": [0, 0, 0, 0], "alpha": 1}]])";

std::string with_stops(std::string_view body) {
    std::string s(body);
    if (auto at = s.find("S"); at != std::string::npos) s.replace(at, 1, kStops);
    return s;
}

TEST(FillJson, FillCases) {
    check_cases<Fill>({
        {R"({"Solid": {"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1}})", "ok"},
        {R"("Solid")", "invalid type: unit variant, expected newtype variant"},
        {R"({})", "invalid value: map, expected map with a single key"},
        {R"({"Solid": {"mode": "Rgb", "c": [1, 0, 0, 0], "alpha": 1}, "Pattern": {}})",
         "invalid value: map, expected map with a single key"},
        {R"({"Paint": {}})", "unknown variant `Paint`, expected one of `Solid`, `Gradient`, `Pattern`"},
        {with_stops(R"({"Gradient": {"stops": S, "angle": 90, "scale": 1, "style": "Linear", "reverse": false}})"), "ok"},
        {with_stops(R"({"Gradient": {"stops": S, "angle": 90, "scale": 1, "style": "Linear"}})"),
         "missing field `reverse`"},
        {R"({"Gradient": {"scale": 1, "style": "Linear", "reverse": false}})", "missing field `stops`"},
        {with_stops(R"({"Gradient": {"stops": S, "angle": 90, "scale": 1, "style": "linear", "reverse": false}})"),
         "unknown variant `linear`, expected one of `Linear`, `Radial`, `Angle`, `Reflected`, `Diamond`"},
        {R"({"Gradient": {"stops": [{"position": 0}], "angle": 90, "scale": 1, "style": "Linear", "reverse": false}})",
         "invalid type: map, expected a tuple of size 2"},
        {R"({"Gradient": {"stops": [[0]], "angle": 90, "scale": 1, "style": "Linear", "reverse": false}})",
         "invalid length 1, expected a tuple of size 2"},
        {R"({"Pattern": {"name": "p", "scale": 1}})", "ok"},
        {R"({"Pattern": {"name": "p"}})", "missing field `scale`"},
    });
    // Positional records only inside a layer's content; a fill cache's fill
    // (read from the tree) refuses them.
    const std::string positional =
        with_stops(R"({"Gradient": [S, 90, 1, "Linear", false]})");
    EXPECT_EQ(test::outcome<Fill>(positional, records::Source::Buffered), "ok");
    EXPECT_EQ(test::outcome<Fill>(positional, records::Source::Tree), "invalid type: sequence, expected struct variant");
    check_buffered<Fill>({
        {with_stops(R"({"Gradient": [S, 90, 1, "Linear"]})"),
         "invalid length 4, expected struct variant Fill::Gradient with 10 elements"},
        {R"({"Pattern": ["p", 2, "id", 45]})", "ok"},
        {R"({"Pattern": ["p"]})", "invalid length 1, expected struct variant Fill::Pattern with 6 elements"},
    });
}

TEST(FillJson, DefaultsOfMissingKeys) {
    const auto g = std::get<GradientFill>(read_ok<Fill>(
        with_stops(R"({"Gradient": {"stops": S, "angle": 30, "scale": 2, "style": "Radial", "reverse": true}})")));
    EXPECT_TRUE(g.opacity_stops.empty());
    EXPECT_TRUE(g.midpoints.empty());
    EXPECT_EQ(g.offset, (std::array<float, 2>{0, 0}));
    EXPECT_FALSE(g.dither);
    EXPECT_TRUE(g.align);
    EXPECT_EQ(g.style, GradientStyle::Radial);
    ASSERT_EQ(g.stops.size(), 1u);

    const auto p = std::get<PatternFill>(read_ok<Fill>(R"({"Pattern": {"name": "p", "scale": 0.5}})"));
    EXPECT_EQ(p, (PatternFill{"p", 0.5f, "", 0, true, {0, 0}}));
}

TEST(FillJson, EffectGradientTakesNoDefaults) {
    const std::string full = with_stops(
        R"({"stops": S, "opacity_stops": [[0, 1], [1, 0.5]], "style": "Linear", "angle": 90, "scale": 1,
            "reverse": false, "align": true, "offset": [0, 0]})");
    check_cases<Gradient>({
        {full, "ok"},
        {with_stops(R"({"stops": S, "opacity_stops": [], "style": "Linear", "angle": 90, "scale": 1,
                        "reverse": false, "align": true})"),
         "missing field `offset`"},
        {with_stops(R"([S, [], "Linear", 90, 1, false, true])"),
         "invalid length 7, expected struct Gradient with 8 elements"},
    });
}

TEST(FillJson, StopTooLong) {
    const std::string text = with_stops(R"({"stops": S, "opacity_stops": [[0, 1, 2]], "style": "Linear",
        "angle": 90, "scale": 1, "reverse": false, "align": true, "offset": [0, 0]})");
    EXPECT_EQ(test::outcome<Gradient>(text, records::Source::Tree), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(test::outcome<Gradient>(text, records::Source::Buffered), "invalid length 3, expected 2 elements in sequence");
}

TEST(FillJson, WrittenFormKeepsEveryKeyInOrder) {
    GradientFill g;
    g.opacity_stops = {{0, 1}, {1, 0.25f}};
    g.midpoints = {0.5f};
    EXPECT_EQ(records::write_text(Fill{SolidFill{color::Color::rgb(1, 0, 0)}}),
              "{\n  \"Solid\": {\n    \"mode\": \"Rgb\",\n    \"c\": [\n      1.0,\n      0.0,\n      0.0,\n      0.0\n"
              "    ],\n    \"alpha\": 1.0\n  }\n}");
    const std::string text = records::write_text(Fill{g});
    std::size_t last = 0;
    for (std::string_view k : {"stops", "angle", "scale", "style", "reverse", "opacity_stops", "midpoints", "offset",
                               "dither", "align"}) {
        const auto at = text.find("\"" + std::string(k) + "\"");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GT(at, last) << k;
        last = at;
    }
    EXPECT_NE(text.find("\"opacity_stops\": [\n      [\n        0.0,\n        1.0\n      ],"), std::string::npos) << text;
    test::expect_round_trip(Fill{g});
    test::expect_round_trip(Fill{PatternFill{"p", 2, "id", 45, false, {1, 2}}});
    test::expect_round_trip(Gradient{});
}

// ---- paths, live shapes and strokes --------------------------------------------

constexpr std::string_view kKnot =
    R"({"anchor": {"x": 1, "y": 2}, "in_ctrl": {"x": 1, "y": 2}, "out_ctrl": {"x": 1, "y": 2}})";

TEST(PathJson, PathCases) {
    std::string subpath = R"({"closed": true, "knots": [K]})";
    subpath.replace(subpath.find('K'), 1, kKnot);
    check_cases<Path>({
        {R"({"subpaths": []})", "ok"},
        {R"([[]])", "ok"},
        {R"([])", "invalid length 0, expected struct Path with 3 elements"},
        {R"({"subpaths": [], "inverted": 1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"subpaths": [], "fill_rule": "nonzero"})",
         "unknown variant `nonzero`, expected `NonZero` or `EvenOdd`"},
        {R"({"fill_rule": "EvenOdd"})", "missing field `subpaths`"},
        {"{\"subpaths\": [" + subpath + "]}", "ok"},
        {R"({"subpaths": [{"closed": true}]})", "missing field `knots`"},
        {R"({"subpaths": [{"closed": true, "knots": [{"anchor": {"x": 1, "y": 2}}]}]})", "missing field `in_ctrl`"},
        {R"({"subpaths": [{"closed": true, "knots": [], "op": "Union"}]})",
         "unknown variant `Union`, expected one of `Combine`, `Subtract`, `Intersect`, `Exclude`, `Join`"},
    });
    const auto path = read_ok<Path>("{\"subpaths\": [" + subpath + "], \"inverted\": true, \"inverted\": false}");
    EXPECT_FALSE(path.inverted);
    EXPECT_EQ(path.fill_rule, FillRule::NonZero);
    ASSERT_EQ(path.subpaths.size(), 1u);
    EXPECT_EQ(path.subpaths[0].op, PathOp::Combine);
    EXPECT_FALSE(path.subpaths[0].knots[0].smooth);
    EXPECT_EQ(path.subpaths[0].knots[0].anchor, (geom::Point{1, 2}));
    EXPECT_EQ(records::write_text(Path{}),
              "{\n  \"subpaths\": [],\n  \"fill_rule\": \"NonZero\",\n  \"inverted\": false\n}");
    test::expect_round_trip(path);
}

TEST(PathJson, LiveShapeCases) {
    check_buffered<LiveShape>({
        {R"({"kind": "ellipse", "rect": [0, 0, 10, 10], "radii": [1, 1, 1, 1]})", "ok"},
        {R"({"rect": [0, 0, 10, 10], "kind": "rect", "radii": [1, 2, 3, 4]})", "ok"},
        {R"({"kind": "polygon", "rect": [0, 0, 1, 1], "sides": 5.0, "star_ratio": 1})",
         "invalid type: floating point `5.0`, expected u32"},
        {R"({"kind": "polygon", "rect": [0, 0, 1, 1], "sides": 5, "star_ratio": 1})", "ok"},
        {R"({"kind": "polygon", "rect": [0, 0, 1, 1], "sides": -5, "star_ratio": 1})",
         "invalid value: integer `-5`, expected u32"},
        {R"({"kind": "rect", "rect": [0, 0, 1], "radii": [0, 0, 0, 0]})", "invalid length 3, expected an array of length 4"},
        {R"({"kind": "Rect", "rect": [0, 0, 1, 1], "radii": [0, 0, 0, 0]})",
         "unknown variant `Rect`, expected one of `rect`, `ellipse`, `polygon`, `line`"},
        {R"({"rect": [0, 0, 1, 1]})", "missing field `kind`"},
        {R"({"kind": "rect", "rect": [0, 0, 1, 1]})", "missing field `radii`"},
        {R"([])", "missing field `kind`"},
        {R"(["line", [0, 0], [10, 0], 2])", "ok"},
        {R"(["line", [0, 0], [10, 0]])", "invalid length 2, expected struct variant LiveShape::Line with 3 elements"},
        {R"(["line", [0, 0], [10, 0], 2, 3])", "invalid length 4, expected 3 elements in sequence"},
        {R"("rect")", "invalid type: string \"rect\", expected internally tagged enum LiveShape"},
    });
    EXPECT_EQ(read_ok<LiveShape>(R"(["line", [0, 0], [10, 0], 2])", records::Source::Buffered),
              LiveShape{(LiveLine{{0, 0}, {10, 0}, 2})});
    EXPECT_EQ(read_ok<LiveShape>(R"({"kind": "ellipse", "rect": [0, 0, 10, 10], "radii": [1, 1, 1, 1]})"),
              LiveShape{(LiveEllipse{{0, 0, 10, 10}})});
    EXPECT_EQ(records::write_text(LiveShape{LivePolygon{{0, 0, 1, 1}, 5, 0.5}}),
              "{\n  \"kind\": \"polygon\",\n  \"rect\": [\n    0.0,\n    0.0,\n    1.0,\n    1.0\n  ],\n"
              "  \"sides\": 5,\n  \"star_ratio\": 0.5\n}");
    for (const LiveShape& s : {LiveShape{LiveRect{{0, 0, 5, 5}, {1, 2, 3, 4}}}, LiveShape{LiveEllipse{{1, 2, 3, 4}}},
                               LiveShape{LivePolygon{{0, 0, 1, 1}, 7, 0.25}}, LiveShape{LiveLine{{0, 1}, {2, 3}, 4}}})
        test::expect_round_trip(s);
}

TEST(PathJson, StrokeCasesAndEnumerationIndices) {
    check_buffered<ShapeStroke>({
        {R"({})", "ok"},
        {R"([])", "ok"},
        {R"([1, {"Solid": {"mode": "Rgb", "c": [0, 0, 0, 0], "alpha": 1}}, 1, "Inside", "Round", "Round", 4, [], 0, 9])",
         "invalid length 10, expected 9 elements in sequence"},
        {R"({"dashes": null})", "invalid type: null, expected a sequence"},
        {R"({"dashes": [1, "2"]})", "invalid type: string \"2\", expected f32"},
        {R"({"paint": null})", "invalid type: null, expected string or map"},
        {R"({"align": "inside"})", "unknown variant `inside`, expected one of `Inside`, `Center`, `Outside`"},
        {R"({"cap": {"Round": {}}})", "ok"},
        {R"({"join": {"Round": null, "Miter": null}})", "invalid value: map, expected map with a single key"},
        {R"({"join": 1})", "invalid type: integer `1`, expected string or map"},
        {R"("x")", "invalid type: string \"x\", expected struct ShapeStroke"},
    });
    EXPECT_EQ(read_ok<ShapeStroke>("{}"), ShapeStroke{});
    EXPECT_EQ(ShapeStroke{}.miter_limit, 100.0f);
    // "Round" is index 1 as a cap and as a join; "Inside" is index 0 as a
    // shape stroke's align.
    const auto s = read_ok<ShapeStroke>(R"({"cap": "Round", "join": "Round", "align": "Inside", "width": 2})");
    EXPECT_EQ(static_cast<int>(s.cap), 1);
    EXPECT_EQ(static_cast<int>(s.join), 1);
    EXPECT_EQ(static_cast<int>(s.align), 0);
    EXPECT_EQ(s.width, 2.0f);
    ShapeStroke dashed;
    dashed.dashes = {2, 1};
    dashed.paint = PatternFill{"p", 1, "", 0, true, {0, 0}};
    test::expect_round_trip(dashed);
}

}  // namespace
}  // namespace lf::doc
