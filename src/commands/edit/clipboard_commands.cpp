#include "commands/edit/clipboard_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "compose/composite.h"
#include "core/saturate.h"
#include "engine/clear_pixels.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/floating.h"
#include "engine/json_util.h"
#include "commands/session/session_commands.h"
#include "compose/layer_pixels.h"
#include "engine/surfaces.h"

namespace lf::commands {

namespace {

std::unexpected<std::string> refuse(std::string why) { return std::unexpected(std::move(why)); }

// Takes a new system-clipboard image into the engine before a paste.
void import_system_clipboard(Engine& engine) {
    if (auto image = engine.system_clipboard->take_new_image()) engine.clipboard = std::move(*image);
}

bool clipboard_available(const Engine& engine) {
    return engine.clipboard.has_value() || engine.system_clipboard->has_new_image();
}

// The next free "Layer n" pixel layer holding `surface`, above the active layer.
doc::LayerId insert_pixel_layer(doc::Document& d, std::optional<doc::LayerId> above, raster::Surface surface) {
    doc::Layer layer = doc::Layer::create(d.unique_layer_name("Layer"), doc::RasterContent{std::move(surface)});
    return d.insert_layer(above, std::move(layer));
}

CommandResult paste_clipboard(Engine& engine, const Json& params, bool in_place) {
    import_system_clipboard(engine);
    if (!engine.clipboard) return std::unexpected(CommandError::failed("the clipboard is empty"));
    DocState* state = engine.active();
    if (!state) return run_new_from_clipboard(engine, params);
    const ClipboardImage& image = *engine.clipboard;
    const geom::Rect& b = image.bounds;
    doc::Document copy = state->doc();
    const std::int32_t w = copy.size.width, h = copy.size.height;
    std::int32_t dx = 0, dy = 0;
    const bool inside = b.x0 >= 0 && b.y0 >= 0 && b.x1 <= w && b.y1 <= h;
    const bool has_center = params.is_object() && params.contains("center");
    if (!in_place && (!inside || has_center)) {
        double cx = w * 0.5, cy = h * 0.5;
        if (const Json& c = json_member(params, "center"); c.is_array() && c.size() >= 2) {
            cx = c[0].is_number() ? c[0].get<double>() : 0.0;
            cy = c[1].is_number() ? c[1].get<double>() : 0.0;
        }
        dx = saturating_round<std::int32_t>(cx - (static_cast<double>(b.x0) + b.x1) * 0.5);
        dy = saturating_round<std::int32_t>(cy - (static_cast<double>(b.y0) + b.y1) * 0.5);
    }
    raster::Surface surface = dx != 0 || dy != 0 ? offset_surface(image.surface, dx, dy) : image.surface;
    const color::PixelFormat format = layer_pixel_format(copy.mode, copy.depth);
    if (!(surface.format == format)) surface = surface.convert(format);
    const doc::LayerId id = insert_pixel_layer(copy, state->active_layer, std::move(surface));
    copy.selection.reset();
    commit_document_edit(engine, *state, std::move(copy), id, "Paste");
    return Json{{"layer", id}, {"offset", Json::array({dx, dy})}};
}

CommandResult layer_via_copy_or_cut(Engine& engine, bool cut) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    if (!state->active_layer) return std::unexpected(CommandError::failed("no active layer"));
    const doc::LayerId source = *state->active_layer;
    const std::string label = cut ? "Layer Via Cut" : "Layer Via Copy";
    doc::Document copy = state->doc();
    if (!cut && !copy.selection) {
        const doc::Layer* layer = copy.layer(source);
        if (!layer) return std::unexpected(CommandError::no_such_layer(source));
        doc::Layer duplicate = *layer;
        duplicate.assign_new_ids();
        duplicate.name = layer->name + " copy";
        duplicate.locks = {};
        const doc::LayerId id = copy.insert_layer(source, std::move(duplicate));
        commit_document_edit(engine, *state, std::move(copy), id, label);
        return Json{{"layer", id}};
    }
    const doc::Layer* layer = copy.layer(source);
    const raster::Surface* pixels = layer ? layer_content_surface(*layer) : nullptr;
    if (!pixels) return std::unexpected(CommandError::failed("the active layer has no pixels"));
    auto [bounds, extracted] = extract_selected_pixels(*pixels, copy.selection, copy.canvas_rect());
    if (bounds.is_empty()) {
        return std::unexpected(CommandError::failed("Could not complete the command: the selected area is empty"));
    }
    if (cut) {
        if (auto ok = clear_selected_pixels(copy, source, engine.tools.background); !ok) return std::unexpected(ok.error());
    }
    const doc::LayerId id = insert_pixel_layer(copy, source, std::move(extracted));
    commit_document_edit(engine, *state, std::move(copy), id, label, cut ? std::optional<doc::LayerId>(source) : std::nullopt);
    return Json{{"layer", id}};
}

}  // namespace

std::expected<void, std::string> needs_editable_pixel_layer(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    if ((*layer)->is_raster()) return {};
    if ((*layer)->content_as<doc::SmartContent>()) return refuse("the smart object is not directly editable");
    return refuse("the active layer has no pixels");
}

std::expected<void, std::string> needs_layer_pixels(const Engine& engine) {
    auto layer = engine.active_layer();
    if (!layer) return refuse(layer.error());
    if (!layer_content_surface(**layer)) return refuse("the active layer has no pixels");
    return {};
}

std::expected<void, std::string> needs_clipboard_image(const Engine& engine) {
    if (!clipboard_available(engine)) return refuse("the clipboard is empty");
    return {};
}

std::expected<void, std::string> needs_document_and_clipboard_image(const Engine& engine) {
    if (!engine.active()) return refuse("no document open");
    return needs_clipboard_image(engine);
}

std::pair<geom::Rect, raster::Surface> extract_selected_pixels(const raster::Surface& source,
                                                               const std::optional<raster::Surface>& selection,
                                                               const geom::Rect& canvas) {
    const color::PixelFormat format{source.format.mode, source.format.sample, true};
    raster::Surface out(format);
    // A source whose default pixel is not transparent has pixels everywhere.
    const bool default_is_empty = std::all_of(source.default_pixel.begin(), source.default_pixel.end(),
                                              [](std::uint8_t b) { return b == 0; });
    const geom::Rect content = selection ? selection->content_bounds()
                               : default_is_empty ? source.content_bounds()
                                                  : canvas;
    const geom::Rect area = content.intersect(canvas);
    if (area.is_empty()) return {geom::Rect{}, std::move(out)};
    // Tile by tile, so that a canvas-wide copy holds one tile of samples at a
    // time; tiles that read as their default in the source (and the selection)
    // give one shared solid tile.
    const std::size_t from = source.channel_count(), to = format.channel_count();
    const bool same_format = source.format == format;
    std::vector<float> values, converted, mask;
    const auto convert = [&](std::size_t pixels) -> std::vector<float>& {
        if (same_format) return values;
        converted.resize(pixels * to);
        for (std::size_t i = 0; i < pixels; ++i) {
            const auto px = raster::convert_pixel_f32(source.format, format, std::span<const float>(&values[i * from], from));
            std::copy_n(px.begin(), std::min(px.size(), to), &converted[i * to]);
        }
        return converted;
    };
    std::shared_ptr<const raster::Tile> uniform;
    bool uniform_empty = false;
    // Blocks at the edges of the area: one tile per shape (its place in the
    // tile square), the rest of the tile transparent.
    std::map<std::array<std::int32_t, 4>, std::shared_ptr<const raster::Tile>> partial;
    compose::for_each_tile_block(area, [&](const geom::Rect& block) {
        if (compose::is_untouched_block(source, block) && (!selection || compose::is_untouched_block(*selection, block))) {
            if (!uniform && !uniform_empty) {
                values = source.default_pixel_f32();
                std::vector<float>& px = convert(1);
                if (selection) px[to - 1] *= selection->default_pixel_f32()[0];
                uniform_empty = std::all_of(px.begin(), px.end(), [](float v) { return v == 0.0f; });
                if (!uniform_empty) uniform = out.solid_tile(px);
            }
            if (!uniform) return;
            const raster::TileKey key = raster::tile_key_of(block.x0, block.y0);
            if (compose::is_whole_tile(block)) {
                out.tiles[key] = uniform;
                return;
            }
            const geom::Rect square = raster::tile_square(key);
            const std::array<std::int32_t, 4> shape{block.x0 - square.x0, block.y0 - square.y0, block.x1 - square.x0,
                                                    block.y1 - square.y0};
            auto& tile = partial[shape];
            if (!tile) {
                auto made = std::make_shared<raster::Tile>(uniform->bytes.size());
                const std::size_t bpp = out.bytes_per_pixel();
                for (std::int32_t y = shape[1]; y < shape[3]; ++y) {
                    const auto at = static_cast<std::size_t>(y * raster::TILE_SIZE + shape[0]) * bpp;
                    const auto n = static_cast<std::size_t>(shape[2] - shape[0]) * bpp;
                    std::copy_n(uniform->bytes.begin(), n, made->bytes.begin() + static_cast<std::ptrdiff_t>(at));
                }
                tile = std::move(made);
            }
            out.tiles[key] = tile;
            return;
        }
        source.read_f32_into(block, values);
        const std::size_t pixels = static_cast<std::size_t>(block.area());
        std::vector<float>& px = convert(pixels);
        if (selection) {
            selection->read_f32_into(block, mask);
            const std::size_t mc = selection->channel_count();
            for (std::size_t i = 0; i < pixels; ++i) px[i * to + to - 1] *= mask[i * mc];
        }
        out.write_f32(block, px);
    });
    out.prune_default_tiles();
    const geom::Rect bounds = out.content_bounds();
    return {bounds, std::move(out)};
}

CommandResult copy_merged_or_layer(Engine& engine, bool merged) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    const doc::Document& d = state->doc();
    std::optional<raster::Surface> composite;
    const raster::Surface* source = nullptr;
    if (merged) {
        composite = compose::composite_to_surface(d, layer_pixel_format(d.mode, d.depth), std::nullopt);
        source = &*composite;
    } else {
        if (!state->active_layer) return std::unexpected(CommandError::failed("no active layer"));
        const doc::Layer* layer = d.layer(*state->active_layer);
        source = layer ? layer_content_surface(*layer) : nullptr;
        if (!source) return std::unexpected(CommandError::failed("the active layer has no pixels"));
    }
    auto [bounds, surface] = extract_selected_pixels(*source, d.selection, d.canvas_rect());
    if (bounds.is_empty()) return std::unexpected(CommandError::failed("Could not copy: the selected area is empty"));
    engine.clipboard = ClipboardImage{bounds, std::move(surface)};
    engine.system_clipboard->publish(*engine.clipboard);
    return Json{{"bounds", rect_json(bounds)}};
}

CommandResult run_edit_cut(Engine& engine, const Json&) {
    auto copied = copy_merged_or_layer(engine, false);
    if (!copied) return copied;
    DocState* state = engine.active();
    if (!state || !state->active_layer) return std::unexpected(CommandError::failed("no active layer"));
    doc::Document copy = state->doc();
    if (auto ok = clear_selected_pixels(copy, *state->active_layer, engine.tools.background); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, "Cut Pixels");
    return copied;
}

CommandResult run_edit_copy(Engine& engine, const Json&) { return copy_merged_or_layer(engine, false); }
CommandResult run_edit_copy_merged(Engine& engine, const Json&) { return copy_merged_or_layer(engine, true); }
CommandResult run_edit_paste(Engine& engine, const Json& params) { return paste_clipboard(engine, params, false); }
CommandResult run_paste_in_place(Engine& engine, const Json& params) { return paste_clipboard(engine, params, true); }

CommandResult run_new_from_clipboard(Engine& engine, const Json&) {
    import_system_clipboard(engine);
    if (!engine.clipboard) return std::unexpected(CommandError::failed("the clipboard is empty"));
    const ClipboardImage& image = *engine.clipboard;
    const geom::Rect& b = image.bounds;
    if (b.is_empty()) return std::unexpected(CommandError::failed("the clipboard image has no size"));
    raster::Surface surface = b.x0 != 0 || b.y0 != 0 ? offset_surface(image.surface, -b.x0, -b.y0) : image.surface;
    const std::int32_t w = static_cast<std::int32_t>(b.width()), h = static_cast<std::int32_t>(b.height());
    doc::Document d = doc::Document::new_empty("Untitled", w, h, surface.format.mode, surface.format.sample);
    insert_pixel_layer(d, std::nullopt, std::move(surface));
    const std::size_t index = engine.add_document(std::move(d), std::nullopt);
    return Json{{"document", index}, {"width", w}, {"height", h}};
}

CommandResult run_layer_via_copy(Engine& engine, const Json&) { return layer_via_copy_or_cut(engine, false); }
CommandResult run_layer_via_cut(Engine& engine, const Json&) { return layer_via_copy_or_cut(engine, true); }

}  // namespace lf::commands
