#include "engine/defaults.h"

#include "core/reflect.h"
#include "engine/json_util.h"

namespace lf::engine {

namespace {

Json dynamic_json(const Dynamic& d) {
    return Json{{"jitter", f32_json(d.jitter)},
                {"control", paint::brush_control_name(d.control)},
                {"fadeSteps", d.fade_steps},
                {"minimum", f32_json(d.minimum)}};
}

Json gray_tile_json(const GrayTile& t) {
    return Json{{"width", t.width}, {"height", t.height}, {"samples", t.samples}};
}

Json tip_json(const TipShape& tip) {
    if (const auto* s = std::get_if<SampledTip>(&tip)) return Json{{"sampled", gray_tile_json(s->tile)}};
    return "round";
}

Json pattern_json(const Pattern& p) {
    if (const auto* t = std::get_if<TilePattern>(&p)) return Json{{"tile", gray_tile_json(t->tile)}};
    const auto& pr = std::get<ProceduralPattern>(p);
    return Json{{"procedural",
                 {{"style", paint::paper_texture_name(pr.style)}, {"size", pr.size}, {"seed", pr.seed}}}};
}

Json rgba(const std::array<float, 4>& c) { return rgba_json(c); }

}  // namespace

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

Json brush_settings_json(const BrushSettings& b) {
    const auto& sd = b.shape_dynamics;
    const auto& sc = b.scattering;
    const auto& tx = b.texture;
    const auto& db = b.dual_brush;
    const auto& cd = b.color_dynamics;
    const auto& tr = b.transfer;
    const auto& po = b.pose;
    const auto& sm = b.smoothing;
    const auto& lk = b.locks;
    const auto& mx = b.mixer;
    return Json{
        {"tip", tip_json(b.tip)},
        {"size", f32_json(b.size)},
        {"hardness", f32_json(b.hardness)},
        {"spacing", f32_json(b.spacing)},
        {"spacingEnabled", b.spacing_enabled},
        {"opacity", f32_json(b.opacity)},
        {"flow", f32_json(b.flow)},
        {"pressureSize", b.pressure_size},
        {"pressureOpacity", b.pressure_opacity},
        {"color", rgba(b.color)},
        {"background", rgba(b.background)},
        {"erase", b.erase},
        {"mode", core::enum_name(b.mode)},
        {"angle", f32_json(b.angle)},
        {"roundness", f32_json(b.roundness)},
        {"flipX", b.flip_x},
        {"flipY", b.flip_y},
        {"aliased", b.aliased},
        {"noise", b.noise},
        {"wetEdges", b.wet_edges},
        {"buildUp", b.build_up},
        {"protectTexture", b.protect_texture},
        {"buildUpRate", f32_json(b.build_up_rate)},
        {"seed", b.seed},
        {"shapeDynamics",
         {{"enabled", sd.enabled},
          {"size", dynamic_json(sd.size)},
          {"angle", dynamic_json(sd.angle)},
          {"roundness", dynamic_json(sd.roundness)},
          {"tiltScale", f32_json(sd.tilt_scale)},
          {"flipXJitter", sd.flip_x_jitter},
          {"flipYJitter", sd.flip_y_jitter},
          {"brushProjection", sd.brush_projection}}},
        {"scattering",
         {{"enabled", sc.enabled},
          {"scatter", dynamic_json(sc.scatter)},
          {"countJitter", dynamic_json(sc.count_jitter)},
          {"bothAxes", sc.both_axes},
          {"count", sc.count}}},
        {"texture",
         {{"enabled", tx.enabled},
          {"pattern", pattern_json(tx.pattern)},
          {"invert", tx.invert},
          {"scale", f32_json(tx.scale)},
          {"brightness", f32_json(tx.brightness)},
          {"contrast", f32_json(tx.contrast)},
          {"eachTip", tx.each_tip},
          {"mode", paint::texture_mode_name(tx.mode)},
          {"depth", f32_json(tx.depth)},
          {"depthJitter", dynamic_json(tx.depth_jitter)}}},
        {"dualBrush",
         {{"enabled", db.enabled},
          {"mode", paint::texture_mode_name(db.mode)},
          {"tip", tip_json(db.tip)},
          {"size", f32_json(db.size)},
          {"hardness", f32_json(db.hardness)},
          {"roundness", f32_json(db.roundness)},
          {"angle", f32_json(db.angle)},
          {"spacing", f32_json(db.spacing)},
          {"scatter", f32_json(db.scatter)},
          {"bothAxes", db.both_axes},
          {"count", db.count},
          {"flip", db.flip}}},
        {"colorDynamics",
         {{"enabled", cd.enabled},
          {"perTip", cd.per_tip},
          {"fgBg", dynamic_json(cd.fg_bg)},
          {"hueJitter", f32_json(cd.hue_jitter)},
          {"saturationJitter", f32_json(cd.saturation_jitter)},
          {"brightnessJitter", f32_json(cd.brightness_jitter)},
          {"purity", f32_json(cd.purity)}}},
        {"transfer",
         {{"enabled", tr.enabled},
          {"opacity", dynamic_json(tr.opacity)},
          {"flow", dynamic_json(tr.flow)},
          {"wetness", dynamic_json(tr.wetness)},
          {"mix", dynamic_json(tr.mix)}}},
        {"pose",
         {{"enabled", po.enabled},
          {"tiltX", f32_json(po.tilt_x)},
          {"tiltY", f32_json(po.tilt_y)},
          {"rotation", f32_json(po.rotation)},
          {"pressure", f32_json(po.pressure)},
          {"overrideTilt", po.override_tilt},
          {"overrideRotation", po.override_rotation},
          {"overridePressure", po.override_pressure}}},
        {"smoothing",
         {{"amount", f32_json(sm.amount)},
          {"pulledString", sm.pulled_string},
          {"catchUp", sm.catch_up},
          {"catchUpOnEnd", sm.catch_up_on_end},
          {"adjustForZoom", sm.adjust_for_zoom}}},
        {"locks",
         {{"shapeDynamics", lk.shape_dynamics},
          {"scattering", lk.scattering},
          {"texture", lk.texture},
          {"dualBrush", lk.dual_brush},
          {"colorDynamics", lk.color_dynamics},
          {"transfer", lk.transfer},
          {"pose", lk.pose},
          {"noise", lk.noise},
          {"wetEdges", lk.wet_edges},
          {"buildUp", lk.build_up},
          {"smoothing", lk.smoothing},
          {"protectTexture", lk.protect_texture}}},
        {"mixer",
         {{"wet", f32_json(mx.wet)},
          {"load", f32_json(mx.load)},
          {"mix", f32_json(mx.mix)},
          {"flow", f32_json(mx.flow)},
          {"sampleAllLayers", mx.sample_all_layers}}},
    };
}

}  // namespace lf::engine
