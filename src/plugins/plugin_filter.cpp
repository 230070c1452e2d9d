#include "plugins/plugin_filter.h"

#include "core/parallel.h"
#include "plugins/band_plan.h"
#include "plugins/plugin_instance.h"
#include "plugins/plugin_params.h"

#include <fmt/format.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace lf::plugins {

namespace {

using geom::Rect;
using raster::Surface;

Rect join(const Rect& a, const Rect& b) {
    if (a.is_empty()) return b;
    if (b.is_empty()) return a;
    return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

struct ModeInfo {
    std::uint32_t number;
    const char* name;
};

ModeInfo mode_info(color::ColorMode m) {
    switch (m) {
        case color::ColorMode::Bitmap: return {0, "bitmap"};
        case color::ColorMode::Grayscale: return {1, "grayscale"};
        case color::ColorMode::Indexed: return {2, "indexed"};
        case color::ColorMode::Rgb: return {3, "rgb"};
        case color::ColorMode::Cmyk: return {4, "cmyk"};
        case color::ColorMode::Lab: return {9, "lab"};
        case color::ColorMode::Multichannel: return {7, "multichannel"};
        case color::ColorMode::Duotone: return {8, "duotone"};
    }
    return {3, "rgb"};
}

std::uint32_t depth_of(core::SampleType s) {
    return s == core::SampleType::U8 ? 8 : s == core::SampleType::U16 ? 16 : 32;
}

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max() : a * b;
}

struct Job {
    const LoadedPlugin& plugin;
    const Surface& source;
    const nlohmann::json& params;
    Rect read;
    Rect canvas;
    const Surface* mask;
};

using BandResult = std::expected<Surface, PluginError>;

BandResult run_band_inner(const Job& job, const RunGuard& guard, const Rect& band) {
    const LoadedPlugin& plugin = job.plugin;
    const Surface& src = job.source;
    const std::size_t ch = src.channel_count();
    const Rect block = block_of(band, plugin.overlap);
    const std::int64_t bw = block.width(), bh = block.height();
    const std::uint64_t floats = static_cast<std::uint64_t>(bw) * static_cast<std::uint64_t>(bh) * ch;
    if (floats >= (1ull << 29))
        return std::unexpected(PluginError{PluginError::Kind::Exceeded, "memory budget (band too large)"});

    std::vector<float> pixels;
    if (job.read.intersect(block) == block) {
        pixels = src.read_f32(block);
    } else {
        pixels.assign(floats, 0.0f);
        const Rect inside = job.read.intersect(block);
        if (!inside.is_empty()) {
            auto part = src.read_f32(inside);
            const std::size_t row = static_cast<std::size_t>(inside.width()) * ch;
            for (std::int64_t y = 0; y < inside.height(); ++y) {
                std::size_t dst = (static_cast<std::size_t>(inside.y0 - block.y0 + y) * bw + (inside.x0 - block.x0)) * ch;
                std::memcpy(pixels.data() + dst, part.data() + y * row, row * sizeof(float));
            }
        }
    }

    const ModeInfo mode = mode_info(src.format.mode);
    nlohmann::json text = job.params.is_object() ? job.params : nlohmann::json::object();
    text["_image"] = {{"x", std::int64_t{band.x0} - plugin.overlap},
                      {"y", std::int64_t{band.y0} - plugin.overlap},
                      {"width", bw},
                      {"height", bh},
                      {"overlap", plugin.overlap},
                      {"canvasWidth", job.canvas.width()},
                      {"canvasHeight", job.canvas.height()},
                      {"mode", mode.name},
                      {"depth", depth_of(src.format.sample)},
                      {"alpha", src.format.alpha},
                      {"channels", ch}};
    const std::string param_text = text.dump();
    const std::uint64_t block_bytes = floats * 4;
    if (block_bytes + param_text.size() > plugin.limits.max_memory_bytes)
        return std::unexpected(PluginError{PluginError::Kind::Exceeded, "memory budget (band too large)"});
    const std::vector<float> original = pixels;

    auto in = instantiate_plugin(plugin, guard);
    if (!in) return std::unexpected(in.error());
    auto alloc = typed_export(*in, "bl_alloc", ExportSignature::Alloc);
    if (!alloc) return std::unexpected(alloc.error());
    auto filter = typed_export(*in, "bl_filter", ExportSignature::Filter);
    if (!filter) return std::unexpected(filter.error());
    const std::uint64_t pixel_len = block_bytes, text_len = param_text.size();
    auto pixel_at = call_metered(*in, *alloc, std::span(&pixel_len, 1), plugin.limits.base_fuel, guard);
    if (!pixel_at) return std::unexpected(pixel_at.error());
    auto text_at = call_metered(*in, *alloc, std::span(&text_len, 1), plugin.limits.base_fuel, guard);
    if (!text_at) return std::unexpected(text_at.error());
    if (*pixel_at == 0 || *text_at == 0)
        return std::unexpected(PluginError{PluginError::Kind::Failed, "bl_alloc returned 0 (out of memory)"});
    auto& memory = in->instance.memory;
    if (*pixel_at + block_bytes > memory.size() || *text_at + text_len > memory.size())
        return std::unexpected(PluginError{PluginError::Kind::Abi, "bl_alloc returned a block outside memory"});
    if (block_bytes) std::memcpy(memory.data() + *pixel_at, pixels.data(), block_bytes);
    if (text_len) std::memcpy(memory.data() + *text_at, param_text.data(), text_len);

    const std::uint32_t format_word =
        depth_of(src.format.sample) | (src.format.alpha ? 1u << 8 : 0u) | (mode.number << 16);
    const std::uint64_t args[8] = {*pixel_at, block_bytes & 0xFFFFFFFFu, static_cast<std::uint64_t>(bw),
                                   static_cast<std::uint64_t>(bh), ch, format_word, *text_at, text_len};
    const std::uint64_t budget = sat_add(plugin.limits.base_fuel, sat_mul(floats, plugin.limits.fuel_per_sample));
    auto rc = call_metered(*in, *filter, args, budget, guard);
    if (!rc) return std::unexpected(rc.error());
    if (*rc != 0)
        return std::unexpected(PluginError{PluginError::Kind::Failed,
                                           fmt::format("bl_filter returned error code {}",
                                                       static_cast<std::int32_t>(static_cast<std::uint32_t>(*rc)))});
    if (*pixel_at + block_bytes > memory.size())
        return std::unexpected(PluginError{PluginError::Kind::Abi, "pixel buffer no longer in memory"});
    if (block_bytes) std::memcpy(pixels.data(), memory.data() + *pixel_at, block_bytes);

    // Blend the band's own pixels; the overlap margin is context only.
    const std::int64_t w = band.width(), h = band.height();
    std::vector<float> out(static_cast<std::size_t>(w * h) * ch);
    std::vector<float> weights(static_cast<std::size_t>(w), 1.0f);
    const bool is_float = src.format.sample == core::SampleType::F32;
    for (std::int64_t y = 0; y < h; ++y) {
        if (job.mask) {
            auto row = job.mask->read_f32(Rect{band.x0, static_cast<std::int32_t>(band.y0 + y), band.x1,
                                               static_cast<std::int32_t>(band.y0 + y + 1)});
            const std::size_t mc = job.mask->channel_count();
            for (std::int64_t x = 0; x < w; ++x)
                weights[x] = static_cast<std::size_t>(x) * mc < row.size() ? std::clamp(row[x * mc], 0.0f, 1.0f) : 0.0f;
        }
        for (std::int64_t x = 0; x < w; ++x) {
            const std::size_t from = (static_cast<std::size_t>(y + plugin.overlap) * bw + x + plugin.overlap) * ch;
            const std::size_t to = (static_cast<std::size_t>(y) * w + x) * ch;
            for (std::size_t c = 0; c < ch; ++c) {
                BlendKind kind = !is_float ? BlendKind::Integer
                                 : (src.format.alpha && c == ch - 1) ? BlendKind::FloatAlpha
                                                                    : BlendKind::FloatColour;
                out[to + c] = blend_sample(original[from + c], pixels[from + c], weights[x], kind);
            }
        }
    }
    Surface result = Surface::filled(src.format, src.default_pixel_f32());
    const std::int32_t tx0 = band.x0 >= 0 ? band.x0 / TILE : -((-band.x0 + TILE - 1) / TILE);
    const std::int32_t ty0 = band.y0 >= 0 ? band.y0 / TILE : -((-band.y0 + TILE - 1) / TILE);
    const std::int32_t tx1 = (band.x1 - 1) >= 0 ? (band.x1 - 1) / TILE : -((-(band.x1 - 1) + TILE - 1) / TILE);
    const std::int32_t ty1 = (band.y1 - 1) >= 0 ? (band.y1 - 1) / TILE : -((-(band.y1 - 1) + TILE - 1) / TILE);
    for (std::int32_t ty = ty0; ty <= ty1; ++ty)
        for (std::int32_t tx = tx0; tx <= tx1; ++tx) {
            auto dst = result.tile_mut(tx, ty);
            auto it = src.tiles.find(raster::TileKey{tx, ty});
            if (it != src.tiles.end()) std::memcpy(dst.data(), it->second->bytes.data(), dst.size());
        }
    result.write_f32(band, out);
    return result;
}

BandResult run_band(const Job& job, const RunGuard& guard, const Rect& band) {
    auto r = run_band_inner(job, guard, band);
    if (!r) guard.fail(r.error());
    return r;
}

}  // namespace

geom::Rect plugin_work_rect(const LoadedPlugin& plugin, const Surface& source, const Rect& canvas, const Surface* mask) {
    const Rect content = source.content_bounds();
    const Rect all = join(canvas, content);
    Rect work;
    if (plugin.area == PluginArea::Canvas) {
        work = canvas;
    } else if (!content.is_empty()) {
        work = block_of(content, plugin.overlap).intersect(all);
    }
    if (mask) work = work.intersect(mask->content_bounds());
    return work.is_empty() ? Rect{} : work;
}

std::size_t wave_size(std::size_t threads, std::uint64_t available_bytes, std::uint64_t instance_bytes,
                      std::uint64_t block_bytes) {
    const std::uint64_t per_band = sat_add(instance_bytes, sat_mul(block_bytes, 2));
    const std::uint64_t fit = per_band == 0 ? threads : available_bytes / per_band;
    return std::max<std::size_t>(1, std::min<std::uint64_t>(threads, fit));
}

std::expected<Surface, PluginError> run_plugin_filter(const LoadedPlugin& plugin, const Surface& source,
                                                      const Rect& canvas, const Surface* mask,
                                                      const nlohmann::json& params, const std::atomic<bool>* cancel) {
    auto checked = validate_plugin_params(plugin.params, params);
    if (!checked) return std::unexpected(checked.error());
    const Rect work = plugin_work_rect(plugin, source, canvas, mask);
    Surface result = source;
    if (work.is_empty()) return result;
    Job job{plugin, source, *checked, join(canvas, source.content_bounds()), canvas, mask};
    const std::uint32_t channels = static_cast<std::uint32_t>(source.channel_count());
    auto tiles = band_width_tiles(plugin.limits, channels, plugin.overlap);
    if (!tiles) return std::unexpected(tiles.error());
    const auto bands = plan_bands(work, *tiles);

    RunGuard guard = RunGuard::with_time_limit(plugin.limits.time_limit_ms);
    guard.cancel = cancel;
    const std::size_t threads = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    const std::uint64_t largest_block = std::uint64_t(channels) * 4 * (2ull * plugin.overlap + TILE) *
                                        (2ull * plugin.overlap + std::uint64_t(TILE) * *tiles);
    const long pages = ::sysconf(_SC_AVPHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t available = pages > 0 && page > 0 ? std::uint64_t(pages) * std::uint64_t(page)
                                                          : std::numeric_limits<std::uint64_t>::max();
    const std::size_t wave = wave_size(threads, available, plugin.limits.max_memory_bytes, largest_block);

    for (std::size_t first = 0; first < bands.size(); first += wave) {
        const std::size_t count = std::min(wave, bands.size() - first);
        std::vector<std::optional<BandResult>> results(count);
        core::parallel_for(count, [&](std::size_t i) { results[i] = run_band(job, guard, bands[first + i]); });
        for (auto& r : results) {
            if (!*r) {
                // Report the cause, not a band that stopped because of it.
                if (auto cause = guard.first_failure()) return std::unexpected(*cause);
                return std::unexpected(r->error());
            }
        }
        for (auto& r : results) {
            for (const auto& [key, tile] : (*r)->tiles) {
                auto dst = result.tile_mut(key.tx, key.ty);
                std::memcpy(dst.data(), tile->bytes.data(), dst.size());
            }
        }
    }
    result.prune_default_tiles();
    return result;
}

}  // namespace lf::plugins
