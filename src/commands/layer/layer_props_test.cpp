// layer.setProps: the keys, their clamping, the refusals and the step labels.

#include <gtest/gtest.h>

#include "commands/layer/layer_commands_test_util.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::error_of;
using testing::id_of;
using testing::layer_named;
using testing::run;

struct Fixture {
    Engine e;
    doc::LayerId a = 0;
    Fixture() {
        testing::open(e, document_with({testing::pixel_layer("A", 3, 4), testing::pixel_layer("B", 40, 40)}));
        a = id_of(e, "A");
        e.select_layer(a);
    }
    const doc::Layer& layer() const { return *e.active()->doc().layer(a); }
};

TEST(SetProps, LabelIsLayerVisibilityOnlyForVisibilityAlone) {
    struct Case {
        Json params;
        std::string label;
    };
    const Case cases[] = {
        {{{"visible", false}}, "Layer Visibility"},
        {{{"visible", false}, {"coalesce", "x"}}, "Layer Visibility"},
        {{{"visible", false}, {"opacity", 0.5}}, "Layer Properties"},
        {{{"opacity", 0.5}}, "Layer Properties"},
    };
    for (const auto& c : cases) {
        Fixture f;
        Json params = c.params;
        params["layer"] = f.a;
        run(f.e, "layer.setProps", params);
        EXPECT_EQ(testing::history_of(f.e).back(), c.label) << c.params;
    }
}

TEST(SetProps, AppliesAndClampsEachKey) {
    struct Case {
        Json params;
        std::function<bool(const doc::Layer&)> check;
    };
    const Case cases[] = {
        {{{"opacity", 2}}, [](const doc::Layer& l) { return l.opacity == 1.0f; }},
        {{{"opacity", -1}}, [](const doc::Layer& l) { return l.opacity == 0.0f; }},
        {{{"opacity", "50%"}}, [](const doc::Layer& l) { return l.opacity == 1.0f; }},
        {{{"fill", 0.25}}, [](const doc::Layer& l) { return l.fill_opacity == 0.25f; }},
        {{{"name", "Sky"}, {"visible", false}}, [](const doc::Layer& l) { return l.name == "Sky" && !l.visible; }},
        {{{"blend", "color_burn"}}, [](const doc::Layer& l) { return l.blend == color::BlendMode::ColorBurn; }},
        {{{"clipped", true}}, [](const doc::Layer& l) { return l.clipped; }},
        {{{"channels", {true, false, true}}}, [](const doc::Layer& l) { return l.excluded_channels == 0b10u; }},
        {{{"channels", Json::array()}}, [](const doc::Layer& l) { return l.excluded_channels == 0u; }},
        {{{"channels", {false, 0, "no", false}}}, [](const doc::Layer& l) { return l.excluded_channels == 0b1001u; }},
        {{{"locks", {{"pixels", 1}}}}, [](const doc::Layer& l) { return !l.locks.pixels; }},
        {{{"locks", {{"pixels", true}, {"position", true}}}},
         [](const doc::Layer& l) { return l.locks.pixels && l.locks.position && !l.locks.all; }},
        {{{"locked", true}, {"locks", {{"all", false}}}}, [](const doc::Layer& l) { return !l.locks.all; }},
        {{{"locked", true}}, [](const doc::Layer& l) { return l.locks.all && !l.locks.pixels; }},
        {{{"color", "  RED "}}, [](const doc::Layer& l) { return l.label == doc::LabelColor::Red; }},
        {{{"color", "grey"}}, [](const doc::Layer& l) { return l.label == doc::LabelColor::Gray; }},
        {{{"knockout", "shallow"}}, [](const doc::Layer& l) { return l.knockout == doc::Knockout::Shallow; }},
        {{{"blendClipped", false}, {"blendInterior", true}, {"maskHidesEffects", true}, {"vectorMaskHidesEffects", true}},
         [](const doc::Layer& l) {
             return !l.blend_clipped && l.blend_interior && l.mask_hides_effects && l.vector_mask_hides_effects;
         }},
        {{{"visible", "no"}, {"clipped", 1}}, [](const doc::Layer& l) { return l.visible && !l.clipped; }},
    };
    for (const auto& c : cases) {
        Fixture f;
        run(f.e, "layer.setProps", c.params);
        EXPECT_TRUE(c.check(f.layer())) << c.params;
        EXPECT_EQ(f.e.active()->history.undo_states.size(), 1u) << c.params;
    }
}

TEST(SetProps, RefusalsNameTheFirstFaultAndChangeNothing) {
    struct Case {
        Json params;
        std::string message;
    };
    const Case cases[] = {
        {{{"knockout", "Deep"}}, "unknown knockout `Deep` (none, shallow, deep)"},
        {{{"blend", "bogus"}, {"color", "bogus"}}, "unknown blend mode `bogus`"},
        {{{"blend", "add"}}, "unknown blend mode `add`"},
        {{{"color", 3}}, "`color` must be a string"},
        {{{"color", nullptr}}, "`color` must be a string"},
        {{{"color", "teal"}}, "unknown color `teal` (none, red, orange, yellow, green, blue, violet, gray)"},
        {{{"locks", {{"Pixels", true}}}}, "unknown lock `Pixels`"},
        {{{"name", "changed"}, {"opacity", 0.1}, {"knockout", "x"}}, "unknown knockout `x` (none, shallow, deep)"},
    };
    for (const auto& c : cases) {
        Fixture f;
        const std::string before = testing::fingerprint(f.e);
        EXPECT_EQ(error_of(f.e, "layer.setProps", c.params), "invalid parameters for `layer.setProps`: " + c.message);
        EXPECT_EQ(testing::fingerprint(f.e), before);
        EXPECT_EQ(testing::history_of(f.e), std::vector<std::string>{"Open"});
    }
    Fixture f;
    EXPECT_EQ(error_of(f.e, "layer.setProps", {{"layer", 424242424}, {"visible", false}}),
              "no such layer LayerId(424242424)");
}

TEST(SetProps, ASimpleChangeMarksOnlyTheLayersArea) {
    Fixture f;
    run(f.e, "layer.setProps", {{"opacity", 0.3}});
    EXPECT_EQ(f.e.active()->dirty_region, (geom::Rect{3, 4, 4, 5}));
    run(f.e, "layer.setProps", {{"layer", id_of(f.e, "B")}, {"visible", false}});
    EXPECT_EQ(f.e.active()->dirty_region, (geom::Rect{40, 40, 41, 41}));
    run(f.e, "layer.setProps", {{"clipped", true}});
    EXPECT_EQ(f.e.active()->dirty_region, std::nullopt);
}

}  // namespace
}  // namespace lf::commands
