#include "commands/session/session_commands.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "compose/composite.h"
#include "engine/engine.h"
#include "engine/inspect.h"
#include "engine/json_util.h"
#include "compose/layer_pixels.h"
#include "engine/params.h"
#include "engine/registry.h"

namespace lf::commands {

color::PixelFormat layer_pixel_format(color::ColorMode mode, color::SampleType depth) {
    using color::ColorMode;
    ColorMode working = mode;
    if (mode == ColorMode::Bitmap || mode == ColorMode::Duotone) working = ColorMode::Grayscale;
    if (mode == ColorMode::Indexed || mode == ColorMode::Multichannel) working = ColorMode::Rgb;
    return color::PixelFormat{working, depth, true};
}

doc::Document new_document_with_background(std::string name, std::int32_t width, std::int32_t height,
                                           color::ColorMode mode, color::SampleType depth,
                                           const std::array<float, 4>& rgba) {
    doc::Document d = doc::Document::new_empty(std::move(name), width, height, mode, depth);
    const color::PixelFormat format = layer_pixel_format(mode, depth);
    const std::vector<float> pixel = compose::color_to_mode_components(format, rgba);
    doc::Layer background = doc::Layer::create("Background", doc::RasterContent{raster::Surface::filled(format, pixel)});
    background.locks.transparency = true;
    background.locks.position = true;
    d.layers.push_back(std::move(background));
    return d;
}

namespace {

// An index of an open document from `document`, else the active one.
std::optional<std::size_t> document_or_active(const Engine& engine, const Json& params) {
    if (const auto i = json_index(json_member(params, "document"))) return static_cast<std::size_t>(*i);
    return engine.active_document;
}

// width / height of file.new: numbers rounded half away from zero and
// clamped to 1..300000; anything else the default.
std::int32_t canvas_extent(const Json& v, std::int32_t fallback) {
    constexpr double kMax = 300000;
    if (v.is_number_unsigned()) return static_cast<std::int32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(v.get<std::uint64_t>(), 1), 300000));
    if (v.is_number_integer()) return static_cast<std::int32_t>(std::clamp<std::int64_t>(v.get<std::int64_t>(), 1, 300000));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isnan(d)) return 1;
        return static_cast<std::int32_t>(std::clamp(std::round(d), 1.0, kMax));
    }
    return fallback;
}

}  // namespace

CommandResult run_file_new(Engine& engine, const Json& params) {
    const std::int32_t width = canvas_extent(json_member(params, "width"), 1920);
    const std::int32_t height = canvas_extent(json_member(params, "height"), 1080);
    color::ColorMode mode = color::ColorMode::Rgb;
    if (const Json& m = json_member(params, "mode"); m.is_string()) {
        const auto& s = m.get_ref<const std::string&>();
        if (s == "gray" || s == "grayscale") mode = color::ColorMode::Grayscale;
        else if (s == "cmyk") mode = color::ColorMode::Cmyk;
        else if (s == "lab") mode = color::ColorMode::Lab;
    }
    color::SampleType depth = color::SampleType::U8;
    if (const auto bits = json_index(json_member(params, "depth"))) {
        if (*bits == 32) depth = color::SampleType::F32;
        else if (*bits == 16) depth = color::SampleType::U16;
    }
    float resolution = 72;
    if (const Json& r = json_member(params, "resolution"); r.is_number()) {
        const double v = r.get<double>();
        resolution = std::isnan(v) ? 1.0f : static_cast<float>(std::clamp(v, 1.0, 30000.0));
    }
    const Json& name_value = json_member(params, "name");
    std::string name = name_value.is_string() ? name_value.get<std::string>() : std::string("Untitled");
    const Json& bg = json_member(params, "background");
    const std::string background = bg.is_string() ? bg.get<std::string>() : std::string("white");
    doc::Document document;
    if (background == "transparent") {
        document = doc::Document::new_empty(std::move(name), width, height, mode, depth);
        document.layers.push_back(
            doc::Layer::create("Layer 1", doc::RasterContent{raster::Surface(layer_pixel_format(mode, depth))}));
    } else {
        std::array<float, 4> color{1, 1, 1, 1};
        if (background == "backgroundColor") {
            color = engine.tools.background;
            color[3] = 1;
        } else if (background == "black") {
            color = {0, 0, 0, 1};
        } else if (const auto hex = parse_hex_rgba(background)) {
            color = *hex;
        }
        document = new_document_with_background(std::move(name), width, height, mode, depth, color);
    }
    document.resolution_dpi = resolution;
    const std::size_t index = engine.add_document(std::move(document), std::nullopt);
    return Json{{"document", index}};
}

CommandResult run_file_close(Engine& engine, const Json& params) {
    const auto index = document_or_active(engine, params);
    if (!index || *index >= engine.documents.size()) return std::unexpected(CommandError::no_active_document());
    auto closed = engine.close_document(*index);
    if (!closed) return std::unexpected(std::move(closed.error()));
    if (!*closed) return std::unexpected(CommandError::no_active_document());
    return Json(nullptr);
}

CommandResult run_edit_undo(Engine& engine, const Json&) { return Json(engine.undo()); }
CommandResult run_edit_redo(Engine& engine, const Json&) { return Json(engine.redo()); }

CommandResult run_session_inspect(Engine& engine, const Json&) { return inspect_session(engine); }

CommandResult run_document_inspect(Engine& engine, const Json& params) {
    const auto index = document_or_active(engine, params);
    if (!index || *index >= engine.documents.size()) return std::unexpected(CommandError::no_active_document());
    return inspect_document(engine, engine.documents[*index]);
}

CommandResult run_document_activate(Engine& engine, const Json& params) {
    const auto index = json_index(json_member(params, "document"));
    if (!index) return std::unexpected(CommandError::invalid_params("document.activate", "missing `document`"));
    if (*index >= engine.documents.size()) return std::unexpected(CommandError::no_active_document());
    engine.active_document = static_cast<std::size_t>(*index);
    return Json(nullptr);
}

CommandResult run_document_move(Engine& engine, const Json& params) {
    std::size_t from = 0;
    const Json& d = json_member(params, "document");
    if (!d.is_null()) {
        const auto i = json_index(d);
        if (!i) return std::unexpected(CommandError::invalid_params("document.move", "`document` must be a tab index"));
        from = static_cast<std::size_t>(*i);
    } else if (engine.active_document) {
        from = *engine.active_document;
    } else {
        return std::unexpected(CommandError::no_active_document());
    }
    const Json& t = json_member(params, "to");
    if (t.is_null()) return std::unexpected(CommandError::invalid_params("document.move", "missing `to`"));
    const auto to = json_index(t);
    if (!to) return std::unexpected(CommandError::invalid_params("document.move", "`to` must be a tab index"));
    const std::size_t to_index =
        *to > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(*to);
    const auto moved = engine.move_document(from, to_index);
    if (!moved) return std::unexpected(CommandError::no_active_document());
    return Json{{"document", *moved}};
}

CommandResult run_command_list(Engine& engine, const Json&) {
    Json out = Json::array();
    for (const auto& d : command_registry()) {
        Json menu = Json::array();
        for (auto m : d.menu_path) menu.push_back(std::string(m));
        const bool enabled = !d.precondition || d.precondition(engine).has_value();
        out.push_back(Json{{"id", std::string(d.id)},
                           {"label", std::string(d.title)},
                           {"menu", std::move(menu)},
                           {"shortcut", d.shortcut ? Json(std::string(*d.shortcut)) : Json(nullptr)},
                           {"params", std::string(d.params_schema)},
                           {"enabled", enabled}});
    }
    return out;
}

CommandResult run_document_pixel(Engine& engine, const Json& params) {
    auto x = coordinate_param_i32("document.pixel", params, "x");
    if (!x) return std::unexpected(std::move(x.error()));
    auto y = coordinate_param_i32("document.pixel", params, "y");
    if (!y) return std::unexpected(std::move(y.error()));
    const DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    const auto upper = [](std::int32_t v) {
        return v == std::numeric_limits<std::int32_t>::max() ? v : v + 1;
    };
    const geom::Rect r{*x, *y, upper(*x), upper(*y)};
    const compose::RgbaF32Buffer buffer = compose::composite_document(d->doc(), r, 256);
    std::array<float, 4> px{0, 0, 0, 0};
    if (!buffer.pixels.empty()) px = buffer.pixels[0];
    return rgba_json(px);
}

CommandResult run_jobs_list(Engine& engine, const Json&) {
    Json jobs = Json::array();
    for (const auto& s : engine.job_snapshots()) jobs.push_back(s.to_json());
    return Json{{"jobs", std::move(jobs)}};
}

CommandResult run_jobs_cancel(Engine& engine, const Json& params) {
    const Json& job = json_member(params, "job");
    if (const auto id = json_index(job)) {
        if (engine.remove_job(*id)) return Json{{"cancelled", 1}};
        return std::unexpected(CommandError::failed(fmt::format("no running job {}", *id)));
    }
    if (!job.is_null()) return std::unexpected(CommandError::invalid_params("jobs.cancel", "`job` must be a job id"));
    const std::size_t count = engine.jobs.size();
    engine.cancel_all_jobs();
    return Json{{"cancelled", count}};
}

CommandResult run_symmetry_disable(Engine& engine, const Json&) {
    DocState* d = engine.active();
    if (!d) return std::unexpected(CommandError::no_active_document());
    d->symmetry.reset();
    return Json{{"enabled", false}};
}

}  // namespace lf::commands
