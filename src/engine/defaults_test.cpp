// Engine defaults and their serialised forms.

#include <gtest/gtest.h>

#include "engine/defaults.h"
#include "engine/engine.h"

namespace lf::engine {
namespace {

TEST(Defaults, ColorSettingsReadMissingKeysAsDefaults) {
    const ColorSettings s = color_settings_from_json(Json{{"workingRgb", "adobe-rgb"}, {"bpc", "yes"}});
    EXPECT_EQ(s.working_rgb, "adobe-rgb");
    EXPECT_TRUE(s.bpc);
    const Json j = color_settings_json(s);
    EXPECT_EQ(j["blendTextGamma"].dump(), "1.4500000476837158");
    EXPECT_EQ(j["policyCmyk"], "preserve");
    EXPECT_EQ(j.size(), 14u);
}

TEST(Defaults, NewEngineState) {
    Engine e;
    EXPECT_EQ(default_scratch_disks(), (std::vector<ScratchDisk>{{"(system temp)", true}}));
    EXPECT_EQ(e.libraries.active_clone_source, 0u);
    for (const auto& slot : e.libraries.clone_sources) {
        EXPECT_FALSE(slot.source);
        EXPECT_EQ(slot.width, 100.0);
    }
    EXPECT_EQ(e.libraries.clone_overlay.blend, "normal");
    EXPECT_EQ(e.libraries.clone_overlay.opacity, 100.0f);
    EXPECT_EQ(e.pattern_presets.size(), 7u);
    const Json b = brush_settings_json(e.tools.brush);
    EXPECT_EQ(b["tip"], "round");
    EXPECT_EQ(b["size"], 20.0);
    EXPECT_EQ(b["spacing"].dump(), "0.10000000149011612");
    EXPECT_EQ(b["color"], Json({0.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(b["pressureSize"], true);
    EXPECT_EQ(b["mode"], "Normal");
    EXPECT_EQ(b["texture"]["pattern"], Json::parse(R"({"procedural":{"seed":1,"size":128,"style":"paper"}})"));
    EXPECT_EQ(b["shapeDynamics"]["size"], Json::parse(R"({"control":"off","fadeSteps":25,"jitter":0.0,"minimum":0.0})"));
    EXPECT_EQ(b["dualBrush"]["spacing"].dump(), "0.25");
    EXPECT_EQ(b["locks"].size(), 12u);
}

}  // namespace
}  // namespace lf::engine
