#include "engine/inspect.h"

#include "color/color.h"
#include "core/reflect.h"
#include "doc/adjustment_json.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/surfaces.h"
#include "records/value.h"

namespace lf::engine {

namespace {

constexpr std::string_view kLabelColors[] = {"none", "red", "orange", "yellow", "green", "blue", "violet", "gray"};
constexpr std::string_view kEffectNames[] = {"Drop Shadow",     "Inner Shadow",     "Outer Glow",      "Inner Glow",
                                             "Stroke",          "Color Overlay",    "Gradient Overlay", "Pattern Overlay",
                                             "Satin",           "Bevel & Emboss"};

Json f32_array(std::span<const float> v) {
    Json out = Json::array();
    for (float f : v) out.push_back(f32_json(f));
    return out;
}

template <std::size_t N>
Json f32_array(const std::array<float, N>& v) {
    return f32_array(std::span<const float>(v));
}

Json point_json(const std::array<double, 2>& p) { return Json::array({f64_json(p[0]), f64_json(p[1])}); }

Json range_json(const doc::BlendRange& r) { return Json::array({r.black[0], r.black[1], r.white[0], r.white[1]}); }


int depth_bits(color::SampleType s) {
    switch (s) {
        case color::SampleType::U8: return 8;
        case color::SampleType::U16: return 16;
        default: return 32;
    }
}

}  // namespace

Json adjustment_json(const doc::Adjustment& adjustment) { return records::to_value(adjustment); }

Json inspect_layer_tree(const doc::Layer& layer, const std::vector<doc::LayerId>& selected) {
    Json j;
    j["id"] = layer.id;
    j["name"] = layer.name;
    j["kind"] = std::string(doc::content_kind_word(layer.content));
    j["visible"] = layer.visible;
    j["opacity"] = f32_json(layer.opacity);
    j["fill"] = f32_json(layer.fill_opacity);
    j["blend"] = std::string(color::display_name(layer.blend));
    j["clipped"] = layer.clipped;
    j["hasMask"] = layer.mask.has_value();
    j["selected"] = std::find(selected.begin(), selected.end(), layer.id) != selected.end();
    j["linkGroup"] = optional_json(layer.link_group);
    j["color"] = kLabelColors[static_cast<std::size_t>(layer.label)];
    Json bounds = nullptr;
    if (layer.is_raster() || layer.content_as<doc::TextContent>() || layer.content_as<doc::ShapeContent>() ||
        layer.content_as<doc::SmartContent>()) {
        if (const raster::Surface* s = layer_content_surface(layer)) bounds = rect_json(s->content_bounds());
    }
    j["bounds"] = bounds;
    if (const auto* g = layer.content_as<doc::GroupContent>()) {
        Json children = Json::array();
        for (std::size_t i = g->children.size(); i-- > 0;) children.push_back(inspect_layer_tree(g->children[i], selected));
        j["children"] = std::move(children);
        j["expanded"] = g->expanded;
        if (g->artboard) {
            static constexpr std::string_view backgrounds[] = {"white", "black", "transparent", "custom"};
            j["artboard"] = Json{{"rect", rect_json(g->artboard->rect)},
                                 {"background", backgrounds[g->artboard->background.index()]},
                                 {"preset", g->artboard->preset}};
        }
    } else if (const auto* a = layer.content_as<doc::AdjustmentContent>()) {
        j["adjustment"] = adjustment_json(a->adjustment);
    } else if (const auto* t = layer.content_as<doc::TextContent>()) {
        j["text"] = Json{{"text", t->text}, {"font", t->font_family}, {"sizePt", f32_json(t->size_pt)}};
    } else if (const auto* s = layer.content_as<doc::SmartContent>()) {
        Json filters = Json::array();
        for (const auto& f : s->smart_filters) {
            filters.push_back(Json{{"command", f.command},
                                   {"params", f.params.get()},
                                   {"visible", f.visible},
                                   {"opacity", f32_json(f.opacity)},
                                   {"blend", std::string(color::display_name(f.blend))}});
        }
        j["smartFilters"] = std::move(filters);
        j["smartFiltersEnabled"] = s->filters_enabled;
    }
    if (!layer.blend_clipped) j["blendClipped"] = false;
    if (layer.blend_interior) j["blendInterior"] = true;
    if (layer.mask_hides_effects) j["maskHidesEffects"] = true;
    if (layer.vector_mask_hides_effects) j["vectorMaskHidesEffects"] = true;
    if (layer.knockout != doc::Knockout::None) j["knockout"] = layer.knockout == doc::Knockout::Shallow ? "shallow" : "deep";
    if (layer.excluded_channels & 0xF) {
        Json channels = Json::array();
        for (int bit = 0; bit < 4; ++bit) channels.push_back(!(layer.excluded_channels & (1u << bit)));
        j["channels"] = std::move(channels);
    }
    Json blend_if = Json::array();
    for (std::size_t i = 0; i < layer.blend_if.ranges.size(); ++i) {
        const auto& e = layer.blend_if.ranges[i];
        if (e.is_full()) continue;
        blend_if.push_back(Json{{"channel", i}, {"thisLayer", range_json(e.this_layer)}, {"underlying", range_json(e.underlying)}});
    }
    if (!blend_if.empty()) j["blendIf"] = std::move(blend_if);
    if (!layer.effects.items.empty()) {
        Json items = Json::array();
        for (const auto& e : layer.effects.items) {
            items.push_back(Json{{"kind", kEffectNames[e.index()]}, {"enabled", doc::effect_enabled(e)}});
        }
        j["effects"] = Json{{"enabled", layer.effects.enabled}, {"items", std::move(items)}};
    }
    if (layer.video) {
        Json source = "blank";
        if (const auto* f = std::get_if<doc::VideoFile>(&layer.video->source)) source = Json{{"file", f->path}};
        j["video"] = Json{{"source", source},
                          {"frames", layer.video->frames.size()},
                          {"fps", f32_json(layer.video->fps)},
                          {"showAltered", layer.video->show_altered}};
    }
    return j;
}

Json mask_view_json(const DocState& state) {
    const auto& view = state.channel_view.layer_mask;
    if (!view || state.active_layer != view->layer) return nullptr;
    const doc::Layer* layer = state.doc().layer(view->layer);
    if (!layer || !layer->mask) return nullptr;
    return Json{{"layer", view->layer}, {"mode", view->mode == MaskViewMode::Gray ? "gray" : "overlay"}};
}

Json channel_list_json(const Engine& engine, const DocState& state) {
    const doc::Document& d = state.doc();
    using color::ColorMode;
    std::string_view composite = "RGB";
    std::vector<std::string_view> names{"Red", "Green", "Blue"};
    switch (d.mode) {
        case ColorMode::Bitmap:
        case ColorMode::Grayscale:
        case ColorMode::Duotone:
            composite = "Gray";
            names = {"Gray"};
            break;
        case ColorMode::Cmyk:
            composite = "CMYK";
            names = {"Cyan", "Magenta", "Yellow", "Black"};
            break;
        case ColorMode::Lab:
            composite = "Lab";
            names = {"Lightness", "a", "b"};
            break;
        default: break;
    }
    const auto& view = state.channel_view;
    const auto shown = [&](std::size_t i) { return !(i < view.color_hidden.size() && view.color_hidden[i]); };
    Json colors = Json::array();
    for (std::size_t i = 0; i < names.size(); ++i) colors.push_back(Json{{"name", names[i]}, {"visible", shown(i)}});
    bool composite_visible = true;
    for (std::size_t i = 0; i < color_channel_count(d.mode); ++i) composite_visible = composite_visible && shown(i);
    const auto srgb3 = [](const color::Color& c) {
        const auto s = c.to_srgb();
        return Json::array({f32_json(s[0]), f32_json(s[1]), f32_json(s[2])});
    };
    Json alpha = Json::array();
    for (std::size_t i = 0; i < d.channels.size(); ++i) {
        const auto& c = d.channels[i];
        Json spot = nullptr;
        if (c.spot) spot = Json{{"color", srgb3(c.spot->color)}, {"solidity", f32_json(c.spot->solidity)}};
        alpha.push_back(Json{{"index", i},
                             {"name", c.name},
                             {"visible", i < view.alpha_visible.size() && view.alpha_visible[i]},
                             {"color", srgb3(c.color)},
                             {"opacity", f32_json(c.opacity)},
                             {"indicates", c.indicates == doc::ChannelIndicates::SelectedAreas ? "selectedAreas" : "maskedAreas"},
                             {"spot", spot}});
    }
    Json quick = nullptr;
    if (d.quick_mask) {
        const auto& o = engine.quick_mask_options;
        quick = Json{{"visible", !view.quick_mask_hidden},
                     {"color", f32_array(o.color)},
                     {"opacity", f32_json(o.opacity)},
                     {"indicates", o.indicates_masked ? "maskedAreas" : "selectedAreas"}};
    }
    Json target = "composite";
    if (const auto* c = std::get_if<ColorTarget>(&view.target)) target = Json{{"color", c->index}};
    else if (const auto* a = std::get_if<AlphaTarget>(&view.target)) target = Json{{"alpha", a->index}};
    return Json{{"composite", composite},
                {"colors", colors},
                {"compositeVisible", composite_visible},
                {"alpha", alpha},
                {"quickMask", quick},
                {"target", target},
                {"layerMaskView", mask_view_json(state)}};
}

Json inspect_document(const Engine& engine, const DocState& state) {
    const doc::Document& d = state.doc();
    const std::vector<doc::LayerId> selected = state.selected_layers_in_order();
    Json layers = Json::array();
    for (std::size_t i = d.layers.size(); i-- > 0;) layers.push_back(inspect_layer_tree(d.layers[i], selected));
    Json comps = Json::array();
    for (const auto& c : d.layer_comps) comps.push_back(Json{{"id", c.id}, {"name", c.name}});
    std::size_t count = 0;
    for (const auto& g : d.measurement.count_groups) count += g.points.size();
    Json ruler = nullptr;
    if (d.measurement.ruler) {
        const auto& r = *d.measurement.ruler;
        ruler = Json{{"start", point_json(r.start)},
                     {"end", point_json(r.end)},
                     {"protractor", r.protractor ? point_json(*r.protractor) : Json(nullptr)}};
    }
    Json notes = Json::array();
    for (const auto& n : d.notes) notes.push_back(Json{{"author", n.author}, {"text", n.text}, {"position", point_json(n.position)}});
    Json timeline = nullptr;
    if (d.timeline) {
        timeline = Json{{"fps", f32_json(d.timeline->fps)}, {"duration", d.timeline->duration}, {"current", d.timeline->current}};
    }
    Json variables = nullptr;
    if (!d.variables.defs.empty() || !d.variables.data_sets.empty()) {
        Json defs = Json::array();
        for (const auto& v : d.variables.defs) defs.push_back(Json{{"name", v.name}, {"layer", v.layer}});
        Json sets = Json::array();
        for (const auto& s : d.variables.data_sets) sets.push_back(s.name);
        variables = Json{{"defs", defs}, {"dataSets", sets}, {"active", optional_json(d.variables.active)}};
    }
    Json history = Json::array();
    for (const auto& label : state.history.state_labels()) history.push_back(label);
    return Json{{"name", d.name},
                {"width", d.size.width},
                {"height", d.size.height},
                {"mode", std::string(core::enum_name(d.mode))},
                {"depth", depth_bits(d.depth)},
                {"resolution", f32_json(d.resolution_dpi)},
                {"activeLayer", optional_json(state.active_layer)},
                {"selectedLayers", selected},
                {"isolatedLayers", state.isolated_layers},
                {"hasSelection", d.selection.has_value()},
                {"selectionBounds", d.selection ? rect_json(d.selection->content_bounds()) : Json(nullptr)},
                {"layers", std::move(layers)},
                {"history", std::move(history)},
                {"canUndo", state.history.can_undo()},
                {"canRedo", state.history.can_redo()},
                {"revision", state.revision},
                {"channels", channel_list_json(engine, state)},
                {"quickMask", d.quick_mask.has_value()},
                {"layerMaskView", mask_view_json(state)},
                {"layerComps", std::move(comps)},
                {"lastAppliedComp", optional_json(d.last_applied_comp)},
                {"measurement",
                 {{"scale", doc::format_measure_value(d.measurement.scale)},
                  {"ruler", ruler},
                  {"count", count},
                  {"countGroups", d.measurement.count_groups.size()}}},
                {"notes", std::move(notes)},
                {"timeline", timeline},
                {"variables", variables}};
}

Json inspect_session(const Engine& engine) {
    Json documents = Json::array();
    for (std::size_t i = 0; i < engine.documents.size(); ++i) {
        const DocState& s = engine.documents[i];
        documents.push_back(Json{{"index", i},
                                 {"name", s.doc().name},
                                 {"path", optional_json(s.file_path)},
                                 {"width", s.doc().size.width},
                                 {"height", s.doc().size.height},
                                 {"dirty", s.is_dirty()},
                                 {"revision", s.revision}});
    }
    return Json{{"active", optional_json(engine.active_document)},
                {"documents", std::move(documents)},
                {"foreground", rgba_json(engine.tools.foreground)},
                {"background", rgba_json(engine.tools.background)}};
}

}  // namespace lf::engine
