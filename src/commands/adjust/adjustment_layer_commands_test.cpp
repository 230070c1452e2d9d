// Adjustment parameters, new adjustment layers and their properties, fill
// layers and the tool colours, driven with JSON as automation drives them.

#include <gtest/gtest.h>

#include "commands/adjust/adjustment_params.h"
#include "commands/document_snapshot_test_util.h"
#include "engine/engine_test_util.h"
#include "engine/registry.h"

namespace lf::commands {
namespace {

using testing::error_of;
using testing::run;
using testing::run_and_undo;

doc::Adjustment parsed(std::string_view kind, const Json& params, color::ColorMode mode = color::ColorMode::Rgb,
                       const std::optional<doc::Adjustment>& base = std::nullopt) {
    auto r = parse_adjustment_params(kind, params, base, mode);
    if (!r) {
        ADD_FAILURE() << kind << " " << params.dump() << ": " << r.error().message();
        return doc::Invert{};
    }
    return *r;
}

std::string parse_error(std::string_view kind, const Json& params) {
    auto r = parse_adjustment_params(kind, params, std::nullopt, color::ColorMode::Rgb);
    if (r) {
        ADD_FAILURE() << kind << " " << params.dump() << " parsed";
        return {};
    }
    return r.error().message();
}

TEST(AdjustmentParams, ReadValuesWithTheirRangesDefaultsAndRounding) {
    const auto threshold = [](const Json& p) { return std::get<doc::Threshold>(parsed("threshold", p)).level; };
    EXPECT_FLOAT_EQ(threshold(nullptr), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(threshold({{"level", 0}}), 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(threshold({{"level", 127.5}}), 128.0f / 255.0f);
    EXPECT_EQ(std::get<doc::Posterize>(parsed("posterize", {{"levels", 300}})).levels, 255u);
    EXPECT_EQ(std::get<doc::Posterize>(parsed("posterize", {{"levels", 2.5}})).levels, 3u);
    EXPECT_EQ(std::get<doc::Posterize>(parsed("posterize", {{"levels", 1}})).levels, 2u);
    EXPECT_EQ(std::get<doc::BrightnessContrast>(parsed("brightnessContrast", {{"contrast", -80}})).contrast, -50);
    EXPECT_EQ(std::get<doc::BrightnessContrast>(parsed("brightnessContrast", {{"contrast", -80}, {"legacy", true}})).contrast,
              -80);
    EXPECT_EQ(std::get<doc::Exposure>(parsed("exposure", {{"gamma", 1e300}})).gamma, 9.99f);

    const auto filter = std::get<doc::PhotoFilter>(parsed("photoFilter", nullptr));
    EXPECT_EQ(filter.color, (doc::Rgb{236.0f / 255, 138.0f / 255, 0}));
    EXPECT_FLOAT_EQ(filter.density, 0.25f);
    EXPECT_EQ(std::get<doc::PhotoFilter>(parsed("photoFilter", {{"filter", "sepia"}, {"color", "#000000"}})).color,
              (doc::Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(std::get<doc::PhotoFilter>(parsed("photoFilter", {{"density", 30}})).density, 0.3f);

    EXPECT_EQ(std::get<doc::BlackWhite>(parsed("blackWhite", {{"tint", true}})).tint, doc::kDefaultBlackWhiteTint);
    EXPECT_EQ(std::get<doc::BlackWhite>(parsed("blackWhite", {{"tint", false}, {"tintColor", "#ff0000"}})).tint,
              std::nullopt);
    EXPECT_EQ(std::get<doc::ColorBalance>(parsed("colorBalance", {{"shadows", {500, 0, -500}}})).shadows,
              (std::array<float, 3>{100, 0, -100}));
    const auto sc = std::get<doc::SelectiveColor>(
        parsed("selectiveColor", {{"reds", {1, 2, 3, 4}}, {"blues", {500, "x", 5, 6, 7}}, {"colors", "reds"}, {"cyan", 50}}));
    EXPECT_EQ(sc.adjustments[0], (std::array<float, 4>{50, 2, 3, 4}));
    EXPECT_EQ(sc.adjustments[4], (std::array<float, 4>{100, 0, 5, 6}));
    const auto lookup = std::get<doc::ColorLookup>(parsed("colorLookup", {{"lut", "tealOrange"}}));
    EXPECT_EQ(lookup.name, "Teal & Orange");
    EXPECT_EQ(lookup.size, 33u);
    ASSERT_TRUE(lookup.lut);
    EXPECT_EQ(lookup.lut->size(), 35937u * 3);
}

TEST(AdjustmentParams, RefusesBadValuesWithTheFirstKeysMessage) {
    struct Case {
        std::string_view kind;
        Json params;
        std::string_view error;
    };
    const Case cases[] = {
        {"levels", Json::array(), "invalid parameters for `adjustment `levels``: params must be an object"},
        {"sharpen", {}, "invalid parameters for `adjustment`: unknown adjustment kind `sharpen`"},
        {"photoFilter", {{"filter", "Sepia"}}, "invalid parameters for `adjustment `photoFilter``: unknown filter `Sepia`"},
        {"photoFilter", {{"filter", 5}}, "invalid parameters for `adjustment `photoFilter``: `filter` must be a preset id"},
        {"colorBalance", {{"shadows", {1, 2}}},
         "invalid parameters for `adjustment `colorBalance``: `shadows` must be an array of 3 numbers"},
        {"colorBalance", {{"shadows", {"x", 0, 0}}}, "invalid parameters for `adjustment `colorBalance``: `shadows` must be a number"},
        {"exposure", {{"offset", "0.1"}, {"exposure", "x"}},
         "invalid parameters for `adjustment `exposure``: `exposure` must be a number"},
        {"levels", {{"gray", 3}}, "invalid parameters for `adjustment `levels``: `gray` must be an object"},
        {"curves", {{"gray", {{0, 0}}}},
         "invalid parameters for `adjustment `curves``: `points` must be an array of 2..=19 [input, output] pairs in 0..255"},
        {"gradientMap", {{"stops", {{0.5, "#000000"}}}},
         "invalid parameters for `adjustment `gradientMap``: `stops` must be an array of 2..=64 [location 0..1, colour] pairs"},
        {"gradientMap", {{"stops", {{0, "#00"}, {1, "#ffffff"}}}},
         "invalid parameters for `adjustment `gradientMap``: `stops` must be \"#rrggbb\" or [r, g, b] in 0..1"},
        {"hueSaturation", {{"colorize", 1}}, "invalid parameters for `adjustment `hueSaturation``: `colorize` must be true or false"},
        {"colorLookup", {{"lut", "Warm"}},
         "invalid parameters for `adjustment `colorLookup``: unknown look `Warm` (built-ins: warm, cool, tealOrange, "
         "bleachBypass, fadedFilm, dayForNight, monoContrast, crossProcess)"},
        {"colorLookup", {{"file", "/nonexistent/x.cube"}},
         "invalid parameters for `adjustment `colorLookup``: can't read /nonexistent/x.cube"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_error(c.kind, c.params), c.error) << c.kind << " " << c.params.dump();
}

TEST(AdjustmentParams, LevelsAndCurvesChooseTheirChannelSpace) {
    using S = doc::ChannelSpace;
    const auto space = [](const Json& p, color::ColorMode mode) { return std::get<doc::Levels>(parsed("levels", p, mode)).space; };
    EXPECT_EQ(space(Json::object(), color::ColorMode::Cmyk), S::Cmyk);
    EXPECT_EQ(space(Json::object(), color::ColorMode::Lab), S::Lab);
    EXPECT_EQ(space(Json::object(), color::ColorMode::Grayscale), S::Rgb);
    EXPECT_EQ(space({{"a", Json::object()}}, color::ColorMode::Rgb), S::Lab);
    EXPECT_EQ(space({{"lightness", Json::object()}, {"red", Json::object()}}, color::ColorMode::Rgb), S::Rgb);
    EXPECT_EQ(space({{"black", Json::object()}, {"red", Json::object()}}, color::ColorMode::Rgb), S::Cmyk);

    const auto lab = std::get<doc::Levels>(parsed("levels", {{"inBlack", 10}}, color::ColorMode::Lab));
    EXPECT_FLOAT_EQ(lab.per_channel[0].in_black, 10.0f / 255);
    EXPECT_EQ(lab.master, doc::LevelsChannel{});
    const auto crossed = std::get<doc::Levels>(parsed("levels", {{"inBlack", 250}, {"inWhite", 100}}));
    EXPECT_FLOAT_EQ(crossed.master.in_white, 252.0f / 255);
    EXPECT_FLOAT_EQ(std::get<doc::Levels>(parsed("levels", {{"inBlack", 300}})).master.in_black, 253.0f / 255);
    // "gray" is read after the top-level keys.
    EXPECT_FLOAT_EQ(std::get<doc::Levels>(parsed("levels", {{"gamma", 2}, {"gray", {{"gamma", 3}}}})).master.gamma, 3.0f);

    const auto near = std::get<doc::Curves>(parsed("curves", {{"points", {{255, 255}, {0.3, 10}, {0, 0}}}}));
    EXPECT_EQ(near.master, (std::vector<doc::CurvePoint>{{0, 0}, {1, 1}}));
    const auto cmyk = std::get<doc::Curves>(parsed("curves", {{"black", {{0, 0}, {255, 255}}}, {"cyan", {{0, 20}, {255, 255}}}},
                                                   color::ColorMode::Cmyk));
    EXPECT_EQ(cmyk.space, S::Cmyk);
    EXPECT_TRUE(cmyk.black.empty());
    EXPECT_FLOAT_EQ(cmyk.per_channel[0][0].output, 20.0f / 255);

    // An earlier adjustment of another channel space keeps its composite only.
    doc::Levels earlier;
    earlier.master.gamma = 2;
    earlier.per_channel[0].gamma = 3;
    const auto switched = std::get<doc::Levels>(parsed("levels", {{"cyan", Json::object()}}, color::ColorMode::Rgb, doc::Adjustment(earlier)));
    EXPECT_EQ(switched.master.gamma, 2);
    EXPECT_EQ(switched.per_channel[0].gamma, 1);
}

TEST(AdjustmentParams, StructuredKindsMergeWithTheEarlierSettings) {
    doc::HueSaturation hs;
    hs.hue = -90;
    EXPECT_EQ(std::get<doc::HueSaturation>(parsed("hueSaturation", {{"colorize", true}}, color::ColorMode::Rgb, doc::Adjustment(hs))).hue,
              270);
    const auto ranges = std::get<doc::HueSaturation>(
        parsed("hueSaturation", {{"reds", {{"range", {350, 10, 20, 40}}, {"hue", 500}}}, {"greens", {{"range", {0, 300, 350, 340}}}}}));
    EXPECT_EQ(ranges.ranges[0].bounds, (std::array<float, 4>{-10, 10, 20, 40}));
    EXPECT_EQ(ranges.ranges[0].hue, 180);
    EXPECT_EQ(ranges.ranges[2].bounds, (std::array<float, 4>{0, 300, 350, 359}));

    EXPECT_EQ(std::get<doc::ChannelMixer>(parsed("channelMixer", {{"monochrome", true}})).matrix[0], doc::kDefaultMonochromeMix);
    EXPECT_EQ(std::get<doc::ChannelMixer>(parsed("channelMixer", {{"monochrome", true}, {"gray", nullptr}})).matrix[0],
              (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(std::get<doc::ChannelMixer>(parsed("channelMixer", {{"red", {150, -50, 0, 10}}})).matrix[0],
              (std::array<float, 4>{1.5f, -0.5f, 0, 0.1f}));
    doc::ChannelMixer with_inks;
    with_inks.cmyk = doc::CmykMixerMatrix{};
    const auto same = std::get<doc::ChannelMixer>(parsed("channelMixer", {{"red", {100, 0, 0, 0}}}, color::ColorMode::Rgb, doc::Adjustment(with_inks)));
    EXPECT_TRUE(same.cmyk.has_value());
    const auto changed = std::get<doc::ChannelMixer>(parsed("channelMixer", {{"red", {90, 0, 0, 0}}}, color::ColorMode::Rgb, doc::Adjustment(with_inks)));
    EXPECT_FALSE(changed.cmyk.has_value());

    const auto map = std::get<doc::GradientMap>(parsed("gradientMap", {{"stops", {{1.5, "#ffffff"}, {0, "#000000"}}}}));
    ASSERT_EQ(map.stops.size(), 2u);
    EXPECT_EQ(map.stops[0].location, 0);
    EXPECT_EQ(map.stops[1].location, 1);

    // An earlier adjustment of another kind is ignored.
    EXPECT_EQ(std::get<doc::Exposure>(parsed("exposure", Json::object(), color::ColorMode::Rgb, doc::Adjustment(hs))),
              doc::Exposure{});
    EXPECT_TRUE(adjustment_settings_keys({{"layer", 3}, {"__preview", true}, {"coalesce", "k"}}).empty());
}

// A 64 x 64 RGB document with one pixel layer "Layer 1", open and active.
Engine& with_document(Engine& e, color::ColorMode mode = color::ColorMode::Rgb) {
    doc::Document d = testing::document_with({testing::pixel_layer("Layer 1")});
    d.mode = mode;
    e.add_document(std::move(d), std::nullopt);
    return e;
}

TEST(NewAdjustmentLayer, NamesInsertsAboveTheActiveLayerAndUndoes) {
    Engine e;
    with_document(e);
    const doc::LayerId first = e.active()->doc().layers[0].id;
    const Json r = run_and_undo(e, "layer.newAdjustmentLayer.levels", Json::object(), "New Levels Layer");
    EXPECT_TRUE(r.contains("layer"));

    const doc::LayerId a = run(e, "layer.newAdjustmentLayer.levels")["layer"];
    const doc::LayerId b = run(e, "layer.newAdjustmentLayer.brightnessContrast", {{"brightness", 20}})["layer"];
    const doc::Document& d = e.active()->doc();
    ASSERT_EQ(d.layers.size(), 3u);
    EXPECT_EQ(d.layers[1].name, "Levels 1");
    EXPECT_EQ(d.layers[1].id, a);
    EXPECT_EQ(d.layers[2].name, "Brightness/Contrast 1");
    EXPECT_EQ(std::get<doc::BrightnessContrast>(d.layers[2].content_as<doc::AdjustmentContent>()->adjustment).brightness, 20);
    EXPECT_EQ(e.active()->active_layer, b);
    EXPECT_EQ(e.active()->selected_layers, std::vector<doc::LayerId>{b});
    EXPECT_EQ(e.active()->history.state_labels(),
              (std::vector<std::string>{"Open", "New Levels Layer", "New Brightness/Contrast Layer"}));

    // Above the active layer, not on top; then the next free number.
    e.active()->active_layer = first;
    const doc::LayerId c = run(e, "layer.newAdjustmentLayer.levels")["layer"];
    EXPECT_EQ(e.active()->doc().layers[1].id, c);
    EXPECT_EQ(e.active()->doc().layers[1].name, "Levels 2");
}

TEST(NewAdjustmentLayer, KindDefaultsParseErrorsAndNoActiveLayer) {
    Engine e;
    with_document(e, color::ColorMode::Cmyk);
    e.active()->active_layer.reset();
    e.active()->selected_layers.clear();
    const doc::LayerId id = run(e, "layer.newAdjustmentLayer.curves", {{"cyan", {{0, 10}, {255, 255}}}})["layer"];
    EXPECT_EQ(e.active()->doc().layers.back().id, id);  // on top without an active layer
    const auto& curves = std::get<doc::Curves>(e.active()->doc().layers.back().content_as<doc::AdjustmentContent>()->adjustment);
    EXPECT_EQ(curves.space, doc::ChannelSpace::Cmyk);

    const std::string before = testing::snapshot(e);
    EXPECT_EQ(error_of(e, "layer.newAdjustmentLayer.posterize", {{"levels", "four"}}),
              "invalid parameters for `adjustment `posterize``: `levels` must be a number");
    EXPECT_EQ(testing::snapshot(e), before);
    // Without __kind the shared run operation makes an Invert layer.
    ASSERT_TRUE(run_command_direct(e, "layer.newAdjustmentLayer.levels", nullptr).has_value());
    EXPECT_EQ(e.active()->doc().layers.back().name, "Invert 1");
}

TEST(SetAdjustment, ResetsMergesAndRefuses) {
    Engine e;
    with_document(e);
    const doc::LayerId pixel = e.active()->doc().layers[0].id;
    const doc::LayerId levels = run(e, "layer.newAdjustmentLayer.levels", {{"gamma", 2}, {"outWhite", 200}})["layer"];
    const auto current = [&] {
        return std::get<doc::Levels>(e.active()->doc().layer(levels)->content_as<doc::AdjustmentContent>()->adjustment);
    };
    run_and_undo(e, "layer.setAdjustment", {{"layer", levels}, {"gamma", 1.5}}, "Modify Adjustment");
    run(e, "layer.setAdjustment", {{"layer", levels}, {"gamma", 1.5}});
    EXPECT_FLOAT_EQ(current().master.gamma, 1.5f);
    EXPECT_FLOAT_EQ(current().master.out_white, 200.0f / 255);
    run(e, "layer.setAdjustment", {{"coalesce", "k"}, {"__kind", "curves"}});  // no settings: defaults
    EXPECT_EQ(current(), doc::Levels{});

    EXPECT_EQ(error_of(e, "layer.setAdjustment", {{"layer", pixel}}), "not an adjustment layer");
    EXPECT_EQ(error_of(e, "layer.setAdjustment", {{"layer", 999999}}), "no such layer LayerId(999999)");
    doc::Document d = e.active()->doc();
    const doc::LayerId kept = d.insert_layer(std::nullopt, doc::Layer::create("PSD", doc::AdjustmentContent{doc::Unsupported{"blnc", {}}}));
    e.active()->document = std::make_shared<const doc::Document>(std::move(d));
    EXPECT_EQ(error_of(e, "layer.setAdjustment", {{"layer", kept}}), "this adjustment can't be edited (kept as imported)");
}

TEST(FillLayers, ColoursNamesStylesAndUndo) {
    Engine e;
    with_document(e);
    run_and_undo(e, "layer.newFillLayer.solidColor", Json::object(), "New Color Fill Layer");
    run_and_undo(e, "layer.newFillLayer.gradient", Json::object(), "New Gradient Fill Layer");

    const auto fill_of = [&](doc::LayerId id) { return e.active()->doc().layer(id)->content_as<doc::FillContent>()->fill; };
    const doc::LayerId one = run(e, "layer.newFillLayer.solidColor")["layer"];
    EXPECT_EQ(std::get<doc::SolidFill>(fill_of(one)).color, color::Color::rgb(0, 0, 0));
    run(e, "tools.swapColors");
    const doc::LayerId two = run(e, "layer.newFillLayer.solidColor")["layer"];
    EXPECT_EQ(std::get<doc::SolidFill>(fill_of(two)).color, color::Color::rgb(1, 1, 1));
    EXPECT_EQ(e.active()->doc().layer(one)->name, "Color Fill 1");
    EXPECT_EQ(e.active()->doc().layer(two)->name, "Color Fill 2");
    EXPECT_EQ(e.active()->active_layer, two);
    const doc::LayerId three = run(e, "layer.newFillLayer.solidColor", {{"color", "#ff000080"}})["layer"];
    EXPECT_EQ(std::get<doc::SolidFill>(fill_of(three)).color, color::Color::rgb(1, 0, 0, 128.0f / 255));

    run(e, "tools.defaultColors");
    const auto gradient = [&](const Json& p) { return std::get<doc::GradientFill>(fill_of(run(e, "layer.newFillLayer.gradient", p)["layer"])); };
    const doc::GradientFill plain = gradient(Json::object());
    EXPECT_EQ(plain.style, doc::GradientStyle::Linear);
    EXPECT_EQ(plain.angle, 90);
    ASSERT_EQ(plain.stops.size(), 2u);
    EXPECT_EQ(plain.stops[0].color, color::Color::rgb(0, 0, 0));
    EXPECT_EQ(plain.stops[1].color, color::Color::rgb(1, 1, 1));
    EXPECT_TRUE(plain.opacity_stops.empty());
    EXPECT_EQ(gradient({{"style", "RADIAL"}}).style, doc::GradientStyle::Radial);
    EXPECT_EQ(gradient({{"style", "spiral"}, {"angle", "x"}}).angle, 90);
    const doc::GradientFill custom = gradient({{"from", "#ff0000"}, {"to", {0, 0, 1}}, {"angle", 30}, {"reverse", true}});
    EXPECT_EQ(custom.stops[1].color, color::Color::rgb(0, 0, 1));
    EXPECT_EQ(custom.angle, 30);
    EXPECT_TRUE(custom.reverse);
    EXPECT_EQ(e.active()->doc().layers.back().name, "Gradient Fill 4");
}

TEST(ToolColors, SetSwapAndDefaultTouchNoDocument) {
    Engine e;
    run(e, "tools.setColors", {{"background", "#00ff00"}, {"foreground", "nonsense"}});
    EXPECT_EQ(e.tools.foreground, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(e.tools.background, (std::array<float, 4>{0, 1, 0, 1}));
    with_document(e);
    const auto steps = e.active()->history.undo_states.size();
    run(e, "tools.swapColors");
    EXPECT_EQ(e.tools.foreground, (std::array<float, 4>{0, 1, 0, 1}));
    run(e, "tools.swapColors");
    EXPECT_EQ(e.tools.background, (std::array<float, 4>{0, 1, 0, 1}));
    run(e, "tools.defaultColors");
    EXPECT_EQ(e.tools.background, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(e.active()->history.undo_states.size(), steps);
}

}  // namespace
}  // namespace lf::commands
