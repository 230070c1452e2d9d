#pragma once
// Runs a loaded filter plug-in over a surface, band by band, each band in a
// fresh instance on the shared worker pool, blending the plug-in's output
// through the selection mask. A failed or cancelled run returns an error and
// changes nothing.

#include "geom/rect.h"
#include "plugins/loaded_plugin.h"
#include "plugins/plugin_error.h"
#include "raster/surface.h"

#include <atomic>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>

namespace lf::plugins {

// The rectangle a run processes (possibly empty).
geom::Rect plugin_work_rect(const LoadedPlugin& plugin, const raster::Surface& source, const geom::Rect& canvas,
                            const raster::Surface* mask);

// How many bands run at once: the pool's threads, fewer when the memory the
// bands would use (each instance's limit plus its block and the block's copy)
// is more than `available_bytes`, never fewer than one.
std::size_t wave_size(std::size_t threads, std::uint64_t available_bytes, std::uint64_t instance_bytes,
                      std::uint64_t block_bytes);

// `params` is checked against the plug-in's declared parameters before any
// plug-in code runs. `cancel`, when given, stops the run at the next slice
// boundary or band start.
std::expected<raster::Surface, PluginError> run_plugin_filter(const LoadedPlugin& plugin,
                                                              const raster::Surface& source,
                                                              const geom::Rect& canvas, const raster::Surface* mask,
                                                              const nlohmann::json& params,
                                                              const std::atomic<bool>* cancel = nullptr);

}  // namespace lf::plugins
