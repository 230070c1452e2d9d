// Stroke points, the brush of one stroke, the Pencil's settings, the paint
// target, Auto Erase and the paintable-layer check.

#include <gtest/gtest.h>

#include <limits>

#include "engine/engine.h"
#include "engine/engine_test_util.h"
#include "engine/json_util.h"
#include "engine/paint_params.h"

namespace lf::engine {
namespace {

using testing::document_with;
using testing::pixel_layer;

Json J(const char* text) { return Json::parse(text); }

std::string error_text(const CommandError& e) { return e.message(); }

// An engine with one 64 x 64 document whose active layer is `layer`.
void open_with(Engine& e, doc::Layer layer) { e.add_document(document_with({std::move(layer)}), std::nullopt); }

// ---- stroke points ------------------------------------------------------------------

TEST(StrokePoints, ArrayAndObjectForms) {
    const auto pts = parse_stroke_points(J(R"({"points": [[3, 4], [1, 2, 0.5, 10, 20, 30, 16, 0.25]]})"), "paint.stroke");
    ASSERT_TRUE(pts) << pts.error().message();
    ASSERT_EQ(pts->size(), 2u);
    EXPECT_EQ((*pts)[0], (paint::StrokePoint{3, 4, 0, 1, 0, 0, 0, 1}));
    // Time comes sixth in the array, after rotation.
    EXPECT_EQ((*pts)[1], (paint::StrokePoint{1, 2, 16, 0.5f, 10, 20, 30, 0.25f}));

    // A one-element array, a string, an object with a non-number value and
    // an object with only x: the last one alone reads, as (5, 0).
    const auto mixed = parse_stroke_points(
        J(R"({"points": [[1], "x", {"x": 1, "pressure": "hard"}, {"x": 5, "other": true}, [1, "y"]]})"), "paint.stroke");
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->size(), 1u);
    EXPECT_EQ((*mixed)[0], (paint::StrokePoint{5, 0}));

    const auto obj = parse_stroke_points(J(R"({"points": [{"x": 2, "y": 3, "time": 7, "tiltX": 4, "wheel": 0}]})"), "p");
    ASSERT_TRUE(obj);
    EXPECT_EQ((*obj)[0], (paint::StrokePoint{2, 3, 7, 1, 4, 0, 0, 0}));
}

TEST(StrokePoints, Errors) {
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {R"({})", "invalid parameters for `paint.pencil`: missing `points`"},
        {R"({"points": {"x": 1}})", "invalid parameters for `paint.pencil`: missing `points`"},
        {R"([1, 2])", "invalid parameters for `paint.pencil`: missing `points`"},
        {R"({"points": [[1], [2]]})", "invalid parameters for `paint.pencil`: `points` is empty"},
        {R"({"points": []})", "invalid parameters for `paint.pencil`: `points` is empty"},
        {R"({"points": [[0, 0], [1, 2000000]]})",
         "invalid parameters for `paint.pencil`: point coordinates must be finite and within ±1000000"},
        {R"({"points": [[-1000001, 0]]})",
         "invalid parameters for `paint.pencil`: point coordinates must be finite and within ±1000000"},
    };
    for (const auto& c : cases) {
        const auto r = parse_stroke_points(J(c.params), "paint.pencil");
        ASSERT_FALSE(r) << c.params;
        EXPECT_EQ(error_text(r.error()), c.message) << c.params;
    }
    Json nan_point = {{"points", Json::array({Json::array({std::numeric_limits<double>::quiet_NaN(), 0.0})})}};
    EXPECT_FALSE(parse_stroke_points(nan_point, "paint.stroke"));
    EXPECT_TRUE(parse_stroke_points(J(R"({"points": [[1000000, -1000000]]})"), "paint.stroke"));
}

// ---- brush colour and seed ----------------------------------------------------------------

TEST(BrushColor, TextAndArrayForms) {
    const std::array<float, 4> fg{0.1f, 0.2f, 0.3f, 1};
    struct Case {
        const char* value;
        std::array<float, 4> expected;
    };
    const Case cases[] = {
        {R"("#ff0000")", {1, 0, 0, 1}},
        {R"("##00ff0080")", {0, 1, 0, 128 / 255.0f}},
        {R"("0000FFzz")", {0, 0, 1, 1}},  // a last pair that is not hexadecimal: alpha 1
        {R"("#ff00")", fg},
        {R"("#gg0000")", fg},
        {R"("red")", fg},
        {R"([2, -1, 0.5])", {2, -1, 0.5f, 1}},
        {R"([1, "x", 0, 0.25, 9])", {1, 0, 0, 0.25f}},
        {R"([1, 1])", fg},
        {R"(7)", fg},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_brush_color(J(c.value), fg), c.expected) << c.value;
    EXPECT_EQ(parse_brush_color(Json(), fg), fg);
}

TEST(StrokeSeed, FollowsThePointsAndHonoursAnExplicitSeed) {
    Engine e;
    const auto a = brush_settings_from_params(e, J(R"({"points": [[1, 2], [3, 4]]})"), "paint.stroke");
    const auto b = brush_settings_from_params(e, J(R"({"points": [[1, 2], [3, 4]], "size": 9})"), "paint.stroke");
    const auto c = brush_settings_from_params(e, J(R"({"points": [[1, 2], [3, 5]]})"), "paint.stroke");
    const auto d = brush_settings_from_params(e, J(R"({"points": [[1, 2]], "seed": 7})"), "paint.stroke");
    const auto neg = brush_settings_from_params(e, J(R"({"points": [[1, 2]], "seed": -7})"), "paint.stroke");
    ASSERT_TRUE(a && b && c && d && neg);
    EXPECT_EQ(a->seed, b->seed);
    EXPECT_NE(a->seed, c->seed);
    EXPECT_EQ(d->seed, 7u);
    EXPECT_EQ(neg->seed, stroke_seed_from_points(J(R"({"points": [[1, 2]], "seed": -7})")));
    // No params at all: the seed of the empty text.
    EXPECT_EQ(stroke_seed_from_points(Json()), stroke_seed_from_points(J("{}")));
}

// ---- brush of one stroke ---------------------------------------------------------------------

TEST(BrushParams, OverridesAndTheirLimits) {
    Engine e;
    e.tools.brush.color = {0, 1, 0, 1};
    e.tools.brush.erase = true;
    e.tools.foreground = {0.25f, 0.5f, 0.75f, 1};
    e.tools.background = {0.9f, 0.8f, 0.7f, 1};
    const BrushSettings before = e.tools.brush;

    struct Case {
        const char* params;
        std::function<void(const BrushSettings&)> check;
    };
    const Case cases[] = {
        {R"({"size": 0.1})", [](const BrushSettings& b) { EXPECT_EQ(b.size, 0.5f); }},
        {R"({"size": "big"})", [](const BrushSettings& b) { EXPECT_EQ(b.size, 20.0f); }},
        {R"({"spacing": 0})", [](const BrushSettings& b) { EXPECT_EQ(b.spacing, 0.01f); }},
        {R"({"spacing": 50})", [](const BrushSettings& b) { EXPECT_EQ(b.spacing, 10.0f); }},
        {R"({"hardness": -2, "opacity": 3, "flow": 0.25, "smoothing": 7})",
         [](const BrushSettings& b) {
             EXPECT_EQ(b.hardness, 0.0f);
             EXPECT_EQ(b.opacity, 1.0f);
             EXPECT_EQ(b.flow, 0.25f);
             EXPECT_EQ(b.smoothing.amount, 1.0f);
         }},
        // Colours come from `color` or the foreground, never from the brush;
        // `erase` only from the params.
        {R"({"brush": {"color": [1, 0, 0, 1], "erase": true}})",
         [](const BrushSettings& b) {
             EXPECT_EQ(b.color, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 1}));
             EXPECT_EQ(b.background, (std::array<float, 4>{0.9f, 0.8f, 0.7f, 1}));
             EXPECT_FALSE(b.erase);
         }},
        {R"({"color": "#ff000080", "erase": true})",
         [](const BrushSettings& b) {
             EXPECT_EQ(b.color, (std::array<float, 4>{1, 0, 0, 128 / 255.0f}));
             EXPECT_TRUE(b.erase);
         }},
        {R"({"brush": {"size": 35, "shapeDynamics": {"enabled": true}}, "hardness": 0.5})",
         [](const BrushSettings& b) {
             EXPECT_EQ(b.size, 35.0f);
             EXPECT_TRUE(b.shape_dynamics.enabled);
             EXPECT_EQ(b.hardness, 0.5f);
         }},
        {R"({"brush": 12, "preset": 3})", [](const BrushSettings& b) { EXPECT_EQ(b.size, 20.0f); }},
    };
    for (const auto& c : cases) {
        const auto b = brush_settings_from_params(e, J(c.params), "paint.stroke");
        ASSERT_TRUE(b) << c.params << ": " << b.error().message();
        c.check(*b);
    }
    EXPECT_EQ(e.tools.brush, before) << "the current brush is not changed by a stroke";

    // Not an object: the current brush with the foreground colour.
    const auto plain = brush_settings_from_params(e, J("[1]"), "paint.stroke");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->color, e.tools.foreground);
    EXPECT_FALSE(plain->erase);
}

TEST(BrushParams, Errors) {
    Engine e;
    e.tools.brush_presets.push_back({"Hard Round", "General", {}, true});
    struct Case {
        const char* params;
        const char* message;
    };
    const Case cases[] = {
        {R"({"size": 6000})", "invalid parameters for `paint.stroke`: brush size must be finite and at most 5000"},
        {R"({"brush": {"size": 1e30}})",
         "invalid parameters for `paint.stroke`: brush size must be finite and at most 5000"},
        {R"({"brush": {"dualBrush": {"enabled": true, "size": 5001}}})",
         "invalid parameters for `paint.stroke`: dual brush size must be finite and at most 5000"},
        {R"({"preset": "Soft Round"})", "invalid parameters for `paint.stroke`: no brush preset named `Soft Round`"},
        {R"({"preset": "Hard Round "})", "invalid parameters for `paint.stroke`: no brush preset named `Hard Round `"},
        {R"({"brush": {"size": "35"}})",
         "invalid parameters for `paint.stroke`: invalid brush: invalid type: string \"35\", expected f32"},
        {R"({"brush": {"mode": "multiply"}})",
         "invalid parameters for `paint.stroke`: invalid brush: unknown variant `multiply`, expected one of "
         "`PassThrough`, `Normal`, `Dissolve`, `Darken`, `Multiply`, `ColorBurn`, `LinearBurn`, `DarkerColor`, "
         "`Lighten`, `Screen`, `ColorDodge`, `LinearDodge`, `LighterColor`, `Overlay`, `SoftLight`, `HardLight`, "
         "`VividLight`, `LinearLight`, `PinLight`, `HardMix`, `Difference`, `Exclusion`, `Subtract`, `Divide`, "
         "`Hue`, `Saturation`, `Color`, `Luminosity`"},
    };
    for (const auto& c : cases) {
        const auto b = brush_settings_from_params(e, J(c.params), "paint.stroke");
        ASSERT_FALSE(b) << c.params;
        EXPECT_EQ(error_text(b.error()), c.message);
    }
    // The dual brush size is checked only while the dual brush is on.
    EXPECT_TRUE(brush_settings_from_params(e, J(R"({"brush": {"dualBrush": {"size": 9000}}})"), "paint.stroke"));
}

TEST(BrushParams, PresetsKeepLockedGroupsAndSmoothing) {
    Engine e;
    BrushSettings preset;
    preset.size = 70;
    preset.hardness = 0.2f;
    preset.scattering.enabled = true;
    preset.shape_dynamics.enabled = true;
    preset.noise = true;
    preset.smoothing.amount = 0.9f;
    e.tools.brush_presets.push_back({"Chalk", "Dry", preset, true});
    e.tools.brush.locks.scattering = true;
    e.tools.brush.smoothing.amount = 0.3f;

    const auto b = brush_settings_from_params(e, J(R"({"preset": "CHALK"})"), "paint.stroke");
    ASSERT_TRUE(b) << b.error().message();
    EXPECT_EQ(b->size, 70.0f);
    EXPECT_EQ(b->hardness, 0.2f);
    EXPECT_TRUE(b->shape_dynamics.enabled);
    EXPECT_TRUE(b->noise);
    EXPECT_FALSE(b->scattering.enabled) << "locked group kept";
    EXPECT_EQ(b->smoothing.amount, 0.3f) << "smoothing always kept";
    EXPECT_TRUE(b->locks.scattering);

    // Protect Texture carries the current pattern and scale into an enabled texture.
    BrushSettings current, textured;
    current.protect_texture = true;
    current.texture.enabled = true;
    current.texture.scale = 3;
    current.texture.pattern = paint::ProceduralPattern{paint::PaperTexture::Dots, 64, 7};
    textured.texture.enabled = true;
    textured.texture.depth = 0.5f;
    const BrushSettings applied = apply_brush_preset(textured, current);
    EXPECT_EQ(applied.texture.pattern, current.texture.pattern);
    EXPECT_EQ(applied.texture.scale, 3.0f);
    EXPECT_EQ(applied.texture.depth, 0.5f);
    EXPECT_TRUE(applied.protect_texture);
    textured.texture.enabled = false;
    EXPECT_EQ(apply_brush_preset(textured, current).texture, textured.texture);
}

TEST(BrushParams, PatchKeepsSampledTipsUnlessNamed) {
    BrushSettings b;
    b.tip = paint::SampledTip{paint::GrayTile{2, 1, {0, 65535}}};
    b.texture.pattern = paint::TilePattern{paint::GrayTile{1, 1, {77}}};
    const auto kept = merge_brush_json(b, J(R"({"size": 12, "texture": {"depth": 0.5}})"), "paint.stroke");
    ASSERT_TRUE(kept) << kept.error().message();
    EXPECT_EQ(kept->tip, b.tip);
    EXPECT_EQ(kept->texture.pattern, b.texture.pattern);
    EXPECT_EQ(kept->size, 12.0f);
    EXPECT_EQ(kept->texture.depth, 0.5f);

    const auto replaced = merge_brush_json(b, J(R"({"tip": "round"})"), "paint.stroke");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->tip, paint::TipShape{paint::RoundTip{}});

    // A patch that names the pattern goes through the written form (Base64
    // of the samples) and back: tiles of every length modulo 3 bytes.
    for (const std::vector<std::uint16_t>& samples : std::vector<std::vector<std::uint16_t>>{
             {0x1234}, {0, 65535}, {1, 2, 3}, {0xfffe, 0x8001, 7, 0x00ff, 0xff00}}) {
        BrushSettings t;
        const paint::GrayTile tile{static_cast<std::uint32_t>(samples.size()), 1, samples};
        t.texture.pattern = paint::TilePattern{tile};
        const auto back = merge_brush_json(t, J(R"({"texture": {"pattern": {"tile": {"height": 1}}}})"), "p");
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(back->texture.pattern, paint::Pattern{paint::TilePattern{tile}}) << samples.size();
    }

    // A null in the patch stores null, which the reader refuses.
    const auto nulled = merge_brush_json(b, J(R"({"smoothing": null})"), "paint.stroke");
    ASSERT_FALSE(nulled);
    EXPECT_EQ(error_text(nulled.error()),
              "invalid parameters for `paint.stroke`: invalid brush: invalid type: null, expected struct Smoothing");
}

// ---- reading brush settings ------------------------------------------------------------

TEST(BrushSettingsReader, WrittenFormReadsBack) {
    BrushSettings b;
    b.size = 33;
    b.mode = color::BlendMode::Multiply;
    b.color = {0.5f, 0.25f, 1, 0.75f};
    b.seed = std::numeric_limits<std::uint64_t>::max();
    b.shape_dynamics.enabled = true;
    b.shape_dynamics.size.control = paint::BrushControl::PenPressure;
    b.scattering.count = 4;
    b.texture.mode = paint::BrushTextureMode::ColorDodge;
    b.texture.pattern = paint::ProceduralPattern{paint::PaperTexture::Canvas, 32, 2};
    b.dual_brush.enabled = true;
    b.dual_brush.mode = paint::BrushTextureMode::Height;
    b.color_dynamics.per_tip = false;
    b.transfer.flow.jitter = 0.5f;
    b.pose.override_pressure = true;
    b.smoothing.amount = 0.4f;
    b.locks.protect_texture = true;
    b.mixer.sample_all_layers = true;
    const auto back = brush_settings_from_json(brush_settings_json(b));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, b);
}

TEST(BrushSettingsReader, FormsAndDefaults) {
    const auto empty = brush_settings_from_json(J("{}"));
    ASSERT_TRUE(empty);
    BrushSettings expected;
    expected.smoothing.amount = 0;
    EXPECT_EQ(*empty, expected);
    EXPECT_EQ(*brush_settings_from_json(J("[]")), expected);

    const auto short_array = brush_settings_from_json(J("[35, 0.5]"));
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->size, 35.0f);
    EXPECT_EQ(short_array->hardness, 0.5f);
    EXPECT_EQ(short_array->spacing, expected.spacing);

    const auto aliases = brush_settings_from_json(J(R"({"pressure_size": false, "pressure_opacity": true, "Size": 3})"));
    ASSERT_TRUE(aliases);
    EXPECT_FALSE(aliases->pressure_size);
    EXPECT_TRUE(aliases->pressure_opacity);
    EXPECT_EQ(aliases->size, 20.0f);

    const auto groups = brush_settings_from_json(J(R"({
        "tip": {"sampled": {"width": 2, "height": 1, "data": "AAD//w=="}},
        "dualBrush": {"tip": {"sampled": [2, 1, [0, 1]]}, "count": 0},
        "texture": {"pattern": {"procedural": {"style": "dots", "size": 64, "seed": 7}}, "mode": {"colorDodge": null},
                    "depthJitter": {"control": "penPressure", "minimum": 0.25}},
        "scattering": [true, {"jitter": 12}],
        "smoothing": [0.5, true],
        "mixer": {"flow": 2, "Wet": 0},
        "shapeDynamics": {"size": [0.2, "fade", 10, 0.3]}})"));
    ASSERT_TRUE(groups) << groups.error();
    const paint::GrayTile tile{2, 1, {0, 65535}};
    EXPECT_EQ(groups->tip, paint::TipShape{paint::SampledTip{tile}});
    EXPECT_EQ(groups->dual_brush.tip, paint::TipShape{paint::SampledTip{tile}});
    EXPECT_EQ(groups->dual_brush.count, 0u);
    EXPECT_EQ(groups->texture.pattern, paint::Pattern{(paint::ProceduralPattern{paint::PaperTexture::Dots, 64, 7})});
    EXPECT_EQ(groups->texture.mode, paint::BrushTextureMode::ColorDodge);
    EXPECT_EQ(groups->texture.depth_jitter, (paint::Dynamic{0, paint::BrushControl::PenPressure, 25, 0.25f}));
    EXPECT_TRUE(groups->scattering.enabled);
    EXPECT_EQ(groups->scattering.scatter.jitter, 12.0f);
    EXPECT_EQ(groups->smoothing, (paint::Smoothing{0.5f, true, true, true, true}));
    EXPECT_EQ(groups->mixer.flow, 2.0f);
    EXPECT_EQ(groups->mixer.wet, 0.5f);
    EXPECT_EQ(groups->shape_dynamics.size, (paint::Dynamic{0.2f, paint::BrushControl::Fade, 10, 0.3f}));
}

TEST(BrushSettingsReader, TileDataInBase64) {
    // RFC 4648 vectors: "fo" and "foobar" as little-endian sample pairs;
    // the blanks inside the text are skipped.
    const auto fo = brush_settings_from_json(J(R"({"tip": {"sampled": {"width": 1, "height": 1, "data": "Zm8="}}})"));
    ASSERT_TRUE(fo) << fo.error();
    EXPECT_EQ(std::get<paint::SampledTip>(fo->tip).tile.samples, std::vector<std::uint16_t>{0x6f66});
    const auto foobar =
        brush_settings_from_json(J(R"({"tip": {"sampled": {"width": 3, "height": 1, "data": "Zm9v\nYmFy "}}})"));
    ASSERT_TRUE(foobar) << foobar.error();
    EXPECT_EQ(std::get<paint::SampledTip>(foobar->tip).tile.samples,
              (std::vector<std::uint16_t>{0x6f66, 0x626f, 0x7261}));
    // "foo" is three bytes: the odd last byte is dropped.
    const auto foo = brush_settings_from_json(J(R"({"tip": {"sampled": {"width": 1, "height": 1, "data": "Zm9v"}}})"));
    ASSERT_TRUE(foo) << foo.error();
    for (const char* bad : {"Zm8", "Zm=8", "Z===", "Zm9v=", "Zm-v"}) {
        const Json v = {{"tip", {{"sampled", {{"width", 1}, {"height", 1}, {"data", bad}}}}}};
        EXPECT_EQ(brush_settings_from_json(v).error(), "invalid base64 in tile data") << bad;
    }
}

TEST(BrushSettingsReader, Errors) {
    struct Case {
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {R"("round")", "invalid type: string \"round\", expected struct BrushSettings"},
        {R"({"pressureSize": true, "pressure_size": false})", "duplicate field `pressureSize`"},
        {R"({"color": [1, 0, 0]})", "invalid length 3, expected an array of length 4"},
        {R"({"color": [1, 0, 0, 1, 1]})", "invalid length 5, expected fewer elements in array"},
        {R"({"seed": -1})", "invalid value: integer `-1`, expected u64"},
        {R"({"seed": 1.5})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"seed": 5.0})", "invalid type: floating point `5.0`, expected u64"},
        {R"({"tip": "sampled"})", "invalid type: unit variant, expected newtype variant"},
        {R"({"tip": "Round"})", "unknown variant `Round`, expected `round` or `sampled`"},
        {R"({"tip": {"round": 1}})", "invalid type: integer `1`, expected unit"},
        {R"({"tip": {"round": null, "sampled": null}})", "invalid value: map, expected map with a single key"},
        {R"({"tip": 3})", "invalid type: integer `3`, expected string or map"},
        {R"({"tip": {"sampled": {"width": 2, "height": 2, "data": [0, 1]}}})", "tile data has 2 samples, expected 2×2"},
        {R"({"tip": {"sampled": {"width": 0, "height": 2, "data": ""}}})", "tile data has 0 samples, expected 0×2"},
        {R"({"tip": {"sampled": {"width": 1, "height": 1, "data": "A?=="}}})", "invalid base64 in tile data"},
        {R"({"tip": {"sampled": {"width": 1, "height": 1, "data": true}}})",
         "data did not match any variant of untagged enum DataIn"},
        {R"({"tip": {"sampled": {"height": 1, "data": "AAA="}}})", "missing field `width`"},
        {R"({"tip": {"sampled": [1]}})", "invalid length 1, expected struct GrayTileIn with 3 elements"},
        {R"({"dualBrush": null})", "invalid type: null, expected struct DualBrush"},
        {R"({"dualBrush": {"count": -1}})", "invalid value: integer `-1`, expected u32"},
        {R"({"dualBrush": {"count": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
        {R"({"dualBrush": {"flip": null}})", "invalid type: null, expected a boolean"},
        {R"({"shapeDynamics": {"size": {"control": "pressure"}}})",
         "unknown variant `pressure`, expected one of `off`, `fade`, `penPressure`, `penTilt`, `stylusWheel`, "
         "`rotation`, `initialDirection`, `direction`"},
        {R"({"texture": {"pattern": "procedural"}})", "invalid type: unit variant, expected struct variant"},
        {R"({"texture": {"pattern": {"procedural": ["canvas", 32, 2]}}})",
         "invalid type: sequence, expected struct variant"},
        {R"({"texture": {"pattern": {"procedural": {"size": 64, "seed": 7}}}})", "missing field `style`"},
        {R"({"texture": {"pattern": {"procedural": {"style": "Paper", "size": 1, "seed": 1}}}})",
         "unknown variant `Paper`, expected one of `noise`, `canvas`, `paper`, `dots`"},
        {R"({"locks": [false, false, false, false, false, false, false, false, false, false, false, false, null]})",
         "invalid length 13, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        const auto r = brush_settings_from_json(J(c.value));
        ASSERT_FALSE(r) << c.value;
        EXPECT_EQ(r.error(), c.message) << c.value;
    }
    Json long_array = Json::array();
    for (int i = 0; i < 35; ++i) long_array.push_back(nullptr);
    long_array[0] = 20;
    // The elements are read first: element 1 (null) fails as an f32.
    EXPECT_EQ(brush_settings_from_json(long_array).error(), "invalid type: null, expected f32");
}

// ---- the Pencil ----------------------------------------------------------------------------

TEST(PencilSettings, AliasedFlowAndMode) {
    Engine e;
    e.tools.brush.flow = 0.3f;
    e.tools.brush.hardness = 1;
    struct Case {
        const char* params;
        bool aliased;
        float flow;
        color::BlendMode mode;
    };
    const Case cases[] = {
        {R"({})", true, 1, color::BlendMode::Normal},
        {R"({"hardness": 0.5})", false, 1, color::BlendMode::Normal},
        {R"({"flow": 0.3, "mode": "multiply"})", true, 0.3f, color::BlendMode::Multiply},
        {R"({"mode": "no such mode"})", true, 1, color::BlendMode::Normal},
        {R"({"mode": "screen", "erase": true})", true, 1, color::BlendMode::Normal},
    };
    for (const auto& c : cases) {
        const auto b = pencil_settings_from_params(e, J(c.params));
        ASSERT_TRUE(b) << c.params;
        EXPECT_EQ(b->aliased, c.aliased) << c.params;
        EXPECT_FLOAT_EQ(b->flow, c.flow) << c.params;
        EXPECT_EQ(b->mode, c.mode) << c.params;
    }
    EXPECT_EQ(error_text(pencil_settings_from_params(e, J(R"({"size": 1e9})")).error()),
              "invalid parameters for `paint.pencil`: brush size must be finite and at most 5000");
}

TEST(PencilAutoErase, StartsOnTheBrushColour) {
    raster::Surface s(color::kRgba8);
    s.set_pixel_f32(4, 5, std::array<float, 4>{1, 0, 0, 1});
    s.set_pixel_f32(6, 5, std::array<float, 4>{1, 2 / 255.0f, 0, 1});
    s.set_pixel_f32(7, 5, std::array<float, 4>{1, 1 / 255.0f, 0, 0.1f});
    const std::array<float, 4> red{1, 0, 0, 1}, white{1, 1, 1, 1};
    struct Case {
        double x, y;
        bool erased;
    };
    const Case cases[] = {
        {4.9, 5.2, true},    // rounded down onto the red pixel
        {6, 5, false},       // 2/255 away on green
        {7, 5, true},        // 1/255 away, alpha above 0
        {8, 5, false},       // transparent
        {-0.5, 5, false},    // (-1, 5) is transparent
        {1e300, 1e300, false},
    };
    for (const auto& c : cases) {
        BrushSettings b;
        b.color = red;
        const paint::StrokePoint p{c.x, c.y};
        pencil_auto_erase(b, s, std::span(&p, 1), red, white);
        EXPECT_EQ(b.color, c.erased ? white : red) << c.x << "," << c.y;
    }
    BrushSettings b;
    b.color = red;
    pencil_auto_erase(b, s, {}, red, white);
    EXPECT_EQ(b.color, red);
}

// ---- paint target and availability --------------------------------------------------------

TEST(PaintTarget, KindLayerZoomAndErasing) {
    Engine e;
    e.tools.background = {0.5f, 0.5f, 0.5f, 1};
    open_with(e, pixel_layer("paint"));
    const doc::LayerId active = *e.active()->active_layer;

    struct Case {
        const char* params;
        TargetKind kind;
        std::optional<doc::LayerId> layer;
        float zoom;
        bool erase_kept;
    };
    const Case cases[] = {
        {R"({"erase": true})", TargetKind::Pixels, active, 1, true},
        {R"({"target": "mask", "erase": true, "zoom": 0.25})", TargetKind::Mask, active, 0.25f, false},
        {R"({"target": {"channel": 2}, "erase": true, "zoom": "x"})", TargetKind::Channel, std::nullopt, 1, false},
        {R"({"target": "quickMask", "zoom": -3})", TargetKind::QuickMask, std::nullopt, -3, false},
        {R"({"target": "bogus", "layer": 99})", TargetKind::Pixels, 99, 1, false},
    };
    for (const auto& c : cases) {
        const Json params = J(c.params);
        BrushSettings b;
        b.erase = json_member(params, "erase").is_boolean();
        b.color = {1, 0, 0, 1};
        const auto t = resolve_paint_target(e, params, b);
        ASSERT_TRUE(t) << c.params;
        EXPECT_EQ(t->target.kind, c.kind) << c.params;
        EXPECT_EQ(t->layer, c.layer) << c.params;
        EXPECT_EQ(t->zoom, c.zoom) << c.params;
        if (b.erase != c.erase_kept) ADD_FAILURE() << c.params;
        if (json_member(params, "erase").is_boolean() && !c.erase_kept) {
            EXPECT_EQ(b.color, e.tools.background) << "erasing a mask or channel paints the background";
        }
    }

    Engine empty;
    BrushSettings b;
    EXPECT_EQ(error_text(resolve_paint_target(empty, J("{}"), b).error()), "no active layer");
    EXPECT_TRUE(resolve_paint_target(empty, J(R"({"target": "quickMask"})"), b));
}

TEST(PaintableLayer, PixelsMasksChannelsAndQuickMask) {
    Engine none;
    EXPECT_EQ(needs_paintable_layer(none).error(), "no document open");

    auto group = doc::Layer::create("g", doc::GroupContent{});
    Engine e;
    open_with(e, group);
    EXPECT_EQ(needs_paintable_layer(e).error(), "active layer is a Group layer without a mask");

    // Quick Mask with the composite targeted, or an existing alpha channel targeted.
    doc::Document with_qm = e.active()->doc();
    with_qm.quick_mask = doc::Channel{};
    e.active()->document = std::make_shared<const doc::Document>(with_qm);
    EXPECT_TRUE(needs_paintable_layer(e));
    doc::Document with_channel = e.active()->doc();
    with_channel.quick_mask.reset();
    with_channel.channels.push_back(doc::Channel{});
    e.active()->document = std::make_shared<const doc::Document>(with_channel);
    e.active()->channel_view.target = AlphaTarget{1};
    EXPECT_FALSE(needs_paintable_layer(e)) << "channel 1 does not exist";
    e.active()->channel_view.target = AlphaTarget{0};
    EXPECT_TRUE(needs_paintable_layer(e));

    auto masked = doc::Layer::create("fill", doc::GroupContent{});
    masked.mask = doc::LayerMask{};
    Engine m;
    open_with(m, masked);
    EXPECT_TRUE(needs_paintable_layer(m));

    Engine p;
    open_with(p, pixel_layer("px"));
    EXPECT_TRUE(needs_paintable_layer(p));
    p.active()->active_layer.reset();
    EXPECT_EQ(needs_paintable_layer(p).error(), "no active layer");
}

}  // namespace
}  // namespace lf::engine
