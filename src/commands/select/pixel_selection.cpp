#include "commands/select/pixel_selection.h"

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "engine/commit.h"
#include "engine/engine.h"

namespace lf::commands {

namespace sel = ops::select;

ops::select::SelectionMode parse_selection_mode(const Json& params) {
    if (!params.is_object()) return sel::SelectionMode::Replace;
    const auto it = params.find("mode");
    if (it == params.end() || !it->is_string()) return sel::SelectionMode::Replace;
    return sel::selection_mode_from_word(it->get_ref<const std::string&>());
}

float narrow_to_f32(double value) {
    if (std::isnan(value)) return std::nanf("");
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

std::array<float, 3> parse_color_param(const Json& params) {
    std::array<float, 3> rgb{0, 0, 0};
    if (!params.is_object()) return rgb;
    const auto it = params.find("color");
    if (it == params.end()) return rgb;
    if (it->is_string()) {
        std::string_view text = it->get_ref<const std::string&>();
        while (!text.empty() && text.front() == '#') text.remove_prefix(1);
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        for (std::size_t k = 0; k < 3; ++k) {
            if (text.size() < 2 * k + 2) break;
            const int hi = hex(text[2 * k]), lo = hex(text[2 * k + 1]);
            if (hi >= 0 && lo >= 0) rgb[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
    } else if (it->is_array() && it->size() >= 3) {
        for (std::size_t k = 0; k < 3; ++k)
            if ((*it)[k].is_number()) rgb[k] = narrow_to_f32((*it)[k].get<double>());
    }
    return rgb;
}

namespace {

// MemAvailable of /proc/meminfo (free memory plus what the kernel can reclaim);
// the free pages when that is not readable.
double available_memory() {
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        double kib = -1;
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long v = 0;
            if (std::sscanf(line, "MemAvailable: %llu kB", &v) == 1) {
                kib = static_cast<double>(v);
                break;
            }
        }
        std::fclose(f);
        if (kib >= 0) return kib * 1024.0;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return -1;
    return static_cast<double>(pages) * static_cast<double>(page);
}

}  // namespace

std::expected<void, CommandError> check_selection_memory(const geom::Rect& area, std::size_t bytes_per_pixel) {
    const double available = available_memory();
    if (available < 0) return {};
    const double needed = static_cast<double>(area.area()) * static_cast<double>(bytes_per_pixel);
    if (needed <= available) return {};
    return std::unexpected(CommandError::failed(
        fmt::format("not enough memory for a selection of {} × {} pixels", area.width(), area.height())));
}

std::optional<raster::Surface> merged_selection(const doc::Document& doc, const geom::Rect& rect,
                                                std::span<const float> coverage, sel::SelectionMode mode) {
    const geom::Rect canvas = doc.canvas_rect();
    const geom::Rect area = rect.intersect(canvas);
    std::optional<raster::Surface> current = doc.selection;
    // Nothing outside the canvas survives a merge.
    if (current && !canvas.contains(current->content_bounds())) {
        raster::Surface clipped = sel::empty_selection_surface();
        const geom::Rect keep = current->content_bounds().intersect(canvas);
        if (!keep.is_empty()) clipped.copy_rect_from(*current, keep);
        current = std::move(clipped);
    }
    // The coverage restricted to the canvas part of `rect`.
    std::vector<float> inside;
    std::span<const float> values = coverage;
    if (area != rect) {
        const std::size_t w = static_cast<std::size_t>(area.width()), h = static_cast<std::size_t>(area.height());
        const std::size_t rw = static_cast<std::size_t>(rect.width());
        inside.assign(w * h, 0.0f);
        for (std::size_t j = 0; j < h; ++j)
            for (std::size_t i = 0; i < w; ++i) {
                const std::size_t k = (j + static_cast<std::size_t>(area.y0 - rect.y0)) * rw + i +
                                      static_cast<std::size_t>(area.x0 - rect.x0);
                inside[j * w + i] = k < coverage.size() ? coverage[k] : 0.0f;
            }
        values = inside;
    }
    switch (mode) {
        case sel::SelectionMode::Add:
        case sel::SelectionMode::Subtract: {
            if (!current) {
                return mode == sel::SelectionMode::Add ? sel::combine_selection_mask(std::nullopt, values, area, mode)
                                                       : std::nullopt;
            }
            const sel::MaskRegion region = sel::coverage_to_region(values, area);
            return sel::combine_selection_bytes(current, &region, mode);
        }
        default: return sel::combine_selection_mask(current, values, area, mode);
    }
}

CommandResult apply_selection_mask(Engine& engine, std::string label, const geom::Rect& rect,
                                   std::span<const float> coverage, sel::SelectionMode mode) {
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    copy.selection = merged_selection(copy, rect, coverage, mode);
    const bool selected = copy.selection.has_value();
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, std::move(label));
    state->dirty_region = geom::Rect{};
    return Json{{"selected", selected}};
}

}  // namespace lf::commands
