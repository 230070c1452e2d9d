#include "commands/filter/direct_pixel_edits.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "color/convert.h"
#include "engine/clear_pixels.h"
#include "engine/commit.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/layer_param.h"
#include "compose/layer_pixels.h"
#include "engine/targets.h"

namespace lf::commands {

namespace {

int bin_of(float v) { return static_cast<int>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

using Compute = std::function<std::vector<Rgba>(const geom::Rect& area, std::span<const Rgba>, std::span<const float>)>;

// The shared frame: target, area, locks, read, compute, weighted write-back, commit.
CommandResult direct_pixel_edit(Engine& engine, std::string label, const Compute& compute) {
    auto id = layer_param_or_active(engine, Json::object());
    if (!id) return std::unexpected(std::move(id.error()));
    DocState* state = engine.active();
    if (!state) return std::unexpected(CommandError::no_active_document());
    doc::Document copy = state->doc();
    const geom::Rect area = selection_area(copy);
    // An existing, unlocked pixel layer (its pixels, not its mask).
    if (auto target = resolve_layer_target(copy, *id, Json::object()); !target) {
        return std::unexpected(std::move(target.error()));
    }
    const auto path = copy.layer_path(*id);
    if (!area.is_empty()) {
        // Editing a layer leaves the document's selection where it is.
        const raster::Surface* selection = copy.selection ? &*copy.selection : nullptr;
        const bool keep_alpha = copy.inherited_locks(*path).transparency;
        copy.edit_layer_at(*path, [&](doc::Layer& l) {
            raster::Surface& s = l.content_as<doc::RasterContent>()->surface;
            std::vector<float> samples = s.read_f32(area);
            const std::size_t n = s.channel_count();
            const std::size_t count = samples.size() / n;
            std::vector<Rgba> pixels(count);
            for (std::size_t i = 0; i < count; ++i) {
                pixels[i] = color::pixel_to_srgb(s.format, std::span<const float>(&samples[i * n], n));
            }
            const std::vector<float> coverage =
                selection ? compose::first_channel_values(*selection, area.x0, area.y0, static_cast<std::size_t>(area.width()), 0, count)
                          : std::vector<float>(count, 1.0f);
            const std::vector<Rgba> computed = compute(area, pixels, coverage);
            for (std::size_t i = 0; i < count; ++i) {
                const float c = coverage[i];
                if (!(c > 0)) continue;
                const Rgba& o = pixels[i];
                const Rgba& v = computed[i];
                const Rgba mixed{o[0] + c * (v[0] - o[0]), o[1] + c * (v[1] - o[1]), o[2] + c * (v[2] - o[2]),
                                 keep_alpha ? o[3] : o[3] + (v[3] - o[3]) * c};
                const std::vector<float> back = compose::color_to_mode_components(s.format, mixed);
                std::copy_n(back.begin(), std::min(back.size(), n), &samples[i * n]);
            }
            s.write_f32(area, samples);
            s.prune_default_tiles();
        });
    }
    commit_document_edit(engine, *state, std::move(copy), state->active_layer, std::move(label));
    return Json(nullptr);
}

std::uint32_t seed_param(const Json& params) {
    const auto v = json_index(json_member(params, "seed"));
    return v ? static_cast<std::uint32_t>(*v) : 0u;
}

float lattice(std::int32_t i, std::int32_t j, std::uint32_t h) {
    const std::uint32_t c = (static_cast<std::uint32_t>(j) * 0xD8163841u) ^ h ^ (static_cast<std::uint32_t>(i) * 0x8DA6B343u);
    const std::uint32_t m = (c ^ (c >> 13)) * 0x5BD1E995u;
    return static_cast<float>((m & 0xFFFFFFu) ^ (m >> 15)) / 16777215.0f;
}

std::int32_t floor_i32(float v) {
    if (std::isnan(v)) return 0;
    const float f = std::floor(v);
    if (f <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (f >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

CommandResult clouds(Engine& engine, const Json& params, bool difference) {
    const std::uint32_t seed = seed_param(params);
    const Rgba f = engine.tools.foreground, b = engine.tools.background;
    const DocState* state = engine.active();
    const std::int32_t longer = state ? std::max(state->doc().size.width, state->doc().size.height) : 0;
    return direct_pixel_edit(engine, difference ? "Difference Clouds" : "Clouds",
                             [&](const geom::Rect& area, std::span<const Rgba> pixels, std::span<const float>) {
                                 std::vector<Rgba> out(pixels.size());
                                 const std::size_t w = static_cast<std::size_t>(area.width());
                                 for (std::size_t i = 0; i < pixels.size(); ++i) {
                                     const auto x = static_cast<std::int32_t>(area.x0 + static_cast<std::int64_t>(i % w));
                                     const auto y = static_cast<std::int32_t>(area.y0 + static_cast<std::int64_t>(i / w));
                                     const float n = cloud_noise(x, y, seed, longer);
                                     Rgba p{f[0] + n * (b[0] - f[0]), f[1] + n * (b[1] - f[1]), f[2] + n * (b[2] - f[2]), 1};
                                     if (difference) {
                                         const Rgba& o = pixels[i];
                                         p = {std::abs(o[0] - p[0]), std::abs(o[1] - p[1]), std::abs(o[2] - p[2]), o[3]};
                                     }
                                     out[i] = p;
                                 }
                                 return out;
                             });
}

}  // namespace

std::vector<Rgba> equalized(std::span<const Rgba> pixels, std::span<const float> coverage) {
    std::array<double, 256> bins{};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!(coverage[i] > 0) || !(pixels[i][3] > 0)) continue;
        for (int k = 0; k < 3; ++k) bins[static_cast<std::size_t>(bin_of(pixels[i][static_cast<std::size_t>(k)]))] += 1;
    }
    double total = 0;
    for (double v : bins) total += v;
    std::vector<Rgba> out(pixels.begin(), pixels.end());
    if (total == 0) return out;
    double m = 0;
    for (double v : bins) {
        if (v > 0) {
            m = v;
            break;
        }
    }
    std::array<float, 256> table{};
    double running = 0;
    for (std::size_t j = 0; j < 256; ++j) {
        running += bins[j];
        table[j] = total > m ? static_cast<float>(std::clamp((running - m) / (total - m), 0.0, 1.0))
                             : static_cast<float>(j) / 255.0f;
    }
    for (Rgba& p : out) {
        for (int k = 0; k < 3; ++k) p[static_cast<std::size_t>(k)] = table[static_cast<std::size_t>(bin_of(p[static_cast<std::size_t>(k)]))];
    }
    return out;
}

std::vector<Rgba> averaged(std::span<const Rgba> pixels, std::span<const float> coverage) {
    double wsum = 0, ssum = 0;
    std::array<double, 3> csum{};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const double s = coverage[i];
        const double w = static_cast<double>(pixels[i][3]) * s;
        wsum += w;
        ssum += s;
        for (std::size_t k = 0; k < 3; ++k) csum[k] += w * pixels[i][k];
    }
    if (!(wsum > 0)) return {pixels.begin(), pixels.end()};
    const Rgba mean{static_cast<float>(csum[0] / wsum), static_cast<float>(csum[1] / wsum), static_cast<float>(csum[2] / wsum),
                    static_cast<float>(wsum / std::max(ssum, 1e-9))};
    return std::vector<Rgba>(pixels.size(), mean);
}

float cloud_noise(std::int32_t x, std::int32_t y, std::uint32_t seed, std::int32_t longer_side) {
    const float period = std::clamp(static_cast<float>(longer_side) * 0.25f, 16.0f, 512.0f);
    std::uint32_t h = seed * 0xCB1AB31Fu;
    float sum = 0, total = 0, a = 1, f = 1.0f / period;
    for (int octave = 0; octave < 8; ++octave) {
        const float fx = f * static_cast<float>(x), fy = f * static_cast<float>(y);
        const std::int32_t ix = floor_i32(fx), iy = floor_i32(fy);
        const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
        const float sx = (3 - 2 * tx) * tx * tx, sy = (3 - 2 * ty) * ty * ty;
        const std::int32_t ix1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(ix) + 1u);
        const std::int32_t iy1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(iy) + 1u);
        const float l00 = lattice(ix, iy, h), l10 = lattice(ix1, iy, h);
        const float l01 = lattice(ix, iy1, h), l11 = lattice(ix1, iy1, h);
        const float top = l00 + sx * (l10 - l00);
        const float bottom = l01 + sx * (l11 - l01);
        const float v = top + sy * (bottom - top);
        sum += v * a;
        total += a;
        a *= 0.5f;
        f *= 2.0f;
        h -= 1091904527u;
    }
    return std::clamp((sum / total - 0.5f) * 2.2f + 0.5f, 0.0f, 1.0f);
}

CommandResult run_equalize(Engine& engine, const Json&) {
    return direct_pixel_edit(engine, "Equalize", [](const geom::Rect&, std::span<const Rgba> p, std::span<const float> c) {
        return equalized(p, c);
    });
}

CommandResult run_average(Engine& engine, const Json&) {
    return direct_pixel_edit(engine, "Average", [](const geom::Rect&, std::span<const Rgba> p, std::span<const float> c) {
        return averaged(p, c);
    });
}

CommandResult run_clouds(Engine& engine, const Json& params) { return clouds(engine, params, false); }
CommandResult run_difference_clouds(Engine& engine, const Json& params) { return clouds(engine, params, true); }

}  // namespace lf::commands
