#include "commands/adjust/adjustment_commands.h"

#include "commands/adjust/adjustment_params.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "compose/layer_pixels.h"
#include "engine/targets.h"

namespace lf::commands {

namespace {

// The whole mask adjusted: its default value first (a fresh surface takes the
// adjusted default), then every stored tile.
raster::Surface adjust_whole_mask(const raster::Surface& mask, const doc::Adjustment& adjustment) {
    const raster::Surface one = raster::Surface::filled(mask.format, mask.default_pixel_f32());
    const std::vector<float> def = compose::adjust_pixels_masked(one, {0, 0, 1, 1}, adjustment, nullptr, color::ColorMode::Grayscale);
    raster::Surface out = raster::Surface::filled(mask.format, def);
    const geom::Rect stored = mask.tile_bounds();
    if (!stored.is_empty()) {
        out.write_f32(stored, compose::adjust_pixels_masked(mask, stored, adjustment, nullptr, color::ColorMode::Grayscale));
    }
    out.prune_default_tiles();
    return out;
}

// Adjusts the surface over `rect` through the selection (the surface's content
// bounds without one), as single-channel data when `mode` says so.
void adjust_in_place(raster::Surface& surface, const doc::Adjustment& adjustment, const raster::Surface* selection,
                     color::ColorMode mode) {
    const geom::Rect rect = selection ? selection->content_bounds() : surface.content_bounds();
    if (rect.is_empty()) return;
    surface.write_f32(rect, compose::adjust_pixels_masked(surface, rect, adjustment, selection, mode));
    surface.prune_default_tiles();
}

}  // namespace

CommandResult apply_adjustment_command(Engine& engine, std::string label, const doc::Adjustment& adjustment,
                                       const Json& params) {
    auto id = layer_param_or_active(engine, Json(nullptr));
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    // The edits below change a layer, a channel or the quick mask, never the selection.
    const raster::Surface* sel = copy.selection ? &*copy.selection : nullptr;

    const CommandTarget target = parse_target_param(params);
    if (target_is_mask(params)) {
        const doc::Layer* layer = copy.layer(*id);
        if (!layer) return std::unexpected(CommandError::no_such_layer(*id));
        if (!layer->mask) return std::unexpected(CommandError::failed("layer has no mask"));
        copy.edit_layer(*id, [&](doc::Layer& l) {
            raster::Surface& mask = l.mask->surface;
            if (!sel) {
                mask = adjust_whole_mask(mask, adjustment);
            } else {
                adjust_in_place(mask, adjustment, sel, color::ColorMode::Grayscale);
            }
        });
    } else if (target.kind == TargetKind::Channel || target.kind == TargetKind::QuickMask) {
        auto ok = edit_target_surface(copy, *id, params, [&](raster::Surface& s, bool) {
            const geom::Rect rect = s.content_bounds();
            if (rect.is_empty()) return;
            s.write_f32(rect, compose::adjust_pixels_masked(s, rect, adjustment, sel, color::ColorMode::Grayscale));
            s.prune_default_tiles();
        });
        if (!ok) return std::unexpected(std::move(ok.error()));
    } else {
        // The lock and kind checks every pixel edit makes.
        if (auto surface = resolve_layer_target(copy, *id, Json(nullptr)); !surface) {
            return std::unexpected(std::move(surface.error()));
        }
        const color::ColorMode mode = copy.mode;
        edit_layer_pixels(copy, *id, [&](raster::Surface& s) {
            compose::apply_adjustment_to_layer_pixels(s, adjustment, sel, mode);
            s.prune_default_tiles();
        });
    }
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, std::move(label));
    return Json(nullptr);
}

CommandResult run_image_adjustment(Engine& engine, const Json& params) {
    const Json& k = json_member(params, "__kind");
    const std::string kind = k.is_string() ? k.get<std::string>() : std::string("invert");
    const DocState* state = engine.active();
    const color::ColorMode mode = state ? state->doc().mode : color::ColorMode::Rgb;
    auto adjustment = parse_adjustment_params(kind, params, std::nullopt, mode);
    if (!adjustment) return std::unexpected(std::move(adjustment.error()));
    return apply_adjustment_command(engine, std::string(adjustment_display_name(*adjustment)), *adjustment, params);
}

doc::HueSaturation desaturate_adjustment() {
    doc::HueSaturation h;
    h.colorize = false;
    h.hue = 0;
    h.saturation = -100;
    h.lightness = 0;
    h.ranges = doc::default_hue_ranges();
    return h;
}

CommandResult run_desaturate(Engine& engine, const Json&) {
    return apply_adjustment_command(engine, "Desaturate", doc::Adjustment(desaturate_adjustment()), Json(nullptr));
}

}  // namespace lf::commands
