#include "commands/layer/fill_layer_commands.h"

#include "engine/color_param.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"

namespace lf::commands {

namespace {

color::Color rgb_color(const std::array<float, 4>& c) { return color::Color::rgb(c[0], c[1], c[2], c[3]); }

doc::GradientStyle parse_gradient_style(const Json& value) {
    if (!value.is_string()) return doc::GradientStyle::Linear;
    std::string s = value.get<std::string>();
    for (char& ch : s) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    if (s == "radial") return doc::GradientStyle::Radial;
    if (s == "angle") return doc::GradientStyle::Angle;
    if (s == "reflected") return doc::GradientStyle::Reflected;
    if (s == "diamond") return doc::GradientStyle::Diamond;
    return doc::GradientStyle::Linear;
}

CommandResult add_fill_layer(Engine& engine, std::string_view base, doc::Fill fill, std::string label) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    doc::Layer layer = doc::Layer::create(copy.unique_layer_name(base), doc::FillContent{std::move(fill)});
    const doc::LayerId id = copy.insert_layer(state->active_layer, std::move(layer));
    commit_document_edit(engine, *state, std::move(copy), id, std::move(label));
    return Json{{"layer", id}};
}

}  // namespace

CommandResult run_new_solid_fill_layer(Engine& engine, const Json& params) {
    const auto c = param_color(params, "color", engine.tools.foreground);
    return add_fill_layer(engine, "Color Fill", doc::SolidFill{rgb_color(c)}, "New Color Fill Layer");
}

CommandResult run_new_gradient_fill_layer(Engine& engine, const Json& params) {
    const auto from = param_color(params, "from", engine.tools.foreground);
    const auto to = param_color(params, "to", engine.tools.background);
    doc::GradientFill g;
    g.stops = {{0.0f, rgb_color(from)}, {1.0f, rgb_color(to)}};
    g.opacity_stops.clear();
    g.midpoints.clear();
    const Json& angle = json_member(params, "angle");
    g.angle = angle.is_number() ? static_cast<float>(angle.get<double>()) : 90.0f;
    g.style = parse_gradient_style(json_member(params, "style"));
    const Json& reverse = json_member(params, "reverse");
    g.reverse = reverse.is_boolean() && reverse.get<bool>();
    g.scale = 1;
    g.offset = {0, 0};
    g.align = true;
    g.dither = false;
    return add_fill_layer(engine, "Gradient Fill", std::move(g), "New Gradient Fill Layer");
}

}  // namespace lf::commands
