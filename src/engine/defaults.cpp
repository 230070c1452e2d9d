#include "engine/defaults.h"

#include "engine/json_util.h"
#include "paint/brush_settings_json.h"

namespace lf::engine {

Json color_settings_json(const ColorSettings& s) {
    return Json{{"workingRgb", s.working_rgb},
                {"workingCmyk", s.working_cmyk},
                {"workingGray", s.working_gray},
                {"policyRgb", s.policy_rgb},
                {"policyCmyk", s.policy_cmyk},
                {"policyGray", s.policy_gray},
                {"askOnMismatch", s.ask_on_mismatch},
                {"askOnPaste", s.ask_on_paste},
                {"askOnMissing", s.ask_on_missing},
                {"intent", s.intent},
                {"bpc", s.bpc},
                {"dither", s.dither},
                {"blendTextGamma", f32_json(s.blend_text_gamma)},
                {"monitorProfile", s.monitor_profile}};
}

ColorSettings color_settings_from_json(const Json& v) {
    ColorSettings s;
    if (!v.is_object()) return s;
    const auto text = [&](const char* key, std::string& out) {
        const auto& m = json_member(v, key);
        if (m.is_string()) out = m.get<std::string>();
    };
    const auto flag = [&](const char* key, bool& out) {
        const auto& m = json_member(v, key);
        if (m.is_boolean()) out = m.get<bool>();
    };
    text("workingRgb", s.working_rgb);
    text("workingCmyk", s.working_cmyk);
    text("workingGray", s.working_gray);
    text("policyRgb", s.policy_rgb);
    text("policyCmyk", s.policy_cmyk);
    text("policyGray", s.policy_gray);
    flag("askOnMismatch", s.ask_on_mismatch);
    flag("askOnPaste", s.ask_on_paste);
    flag("askOnMissing", s.ask_on_missing);
    text("intent", s.intent);
    flag("bpc", s.bpc);
    flag("dither", s.dither);
    if (const auto& g = json_member(v, "blendTextGamma"); g.is_number()) s.blend_text_gamma = g.get<float>();
    text("monitorProfile", s.monitor_profile);
    return s;
}

std::vector<ScratchDisk> default_scratch_disks() { return {ScratchDisk{"(system temp)", true}}; }

Json brush_settings_json(const BrushSettings& b) { return paint::brush_settings_to_json(b); }

}  // namespace lf::engine
