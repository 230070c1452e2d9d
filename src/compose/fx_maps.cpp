#include "compose/fx_maps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "compose/fx_distance.h"
#include "compose/fx_kernel.h"
#include "compose/fx_ops.h"
#include "compose/psblend.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::compose::effects {
namespace {

constexpr float kDegToRad = 0.017453292f;

void add_noise(Map& m, float noise, std::int32_t x0, std::int32_t y0) {
    if (!std::isfinite(noise) || !(noise > 0.0f)) return;
    for (std::size_t y = 0; y < m.height; ++y) {
        for (std::size_t x = 0; x < m.width; ++x) {
            float& v = m.at(x, y);
            if (!(v > 0.0f)) continue;
            const auto px = static_cast<std::int32_t>(static_cast<std::uint32_t>(x0) + static_cast<std::uint32_t>(x));
            const auto py = static_cast<std::int32_t>(static_cast<std::uint32_t>(y0) + static_cast<std::uint32_t>(y));
            const float u = psblend::dissolve_unit(px, py) - 0.5f;
            v = std::clamp(v + 2.0f * u * noise, 0.0f, 1.0f);
        }
    }
}

std::int32_t sat_add(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

bool fill_visible(const doc::ShapeContent& shape) { return shape.fill.has_value(); }

bool is_vector_stroke(const doc::Layer& layer) {
    const auto* shape = layer.content_as<doc::ShapeContent>();
    if (!shape || !shape->stroke || shape->path.inverted) return false;
    return shape->path.has_knots() && !fill_visible(*shape);
}

geom::Rect covered_box(const Map& shape, const geom::Rect& region) {
    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (std::size_t y = 0; y < shape.height; ++y) {
        for (std::size_t x = 0; x < shape.width; ++x) {
            if (!(shape.at(x, y) > INSIDE_EPS)) continue;
            x0 = std::min<std::int64_t>(x0, x);
            x1 = std::max<std::int64_t>(x1, x + 1);
            y0 = std::min<std::int64_t>(y0, y);
            y1 = std::max<std::int64_t>(y1, y + 1);
        }
    }
    if (x0 > x1) return {};
    return {sat_add(region.x0, x0), sat_add(region.y0, y0), sat_add(region.x0, x1), sat_add(region.y0, y1)};
}

std::vector<Map> pair_of(BevelMaps&& b) {
    std::vector<Map> out;
    out.push_back(std::move(b.highlight));
    out.push_back(std::move(b.shadow));
    return out;
}

// Stroke emboss: the bevel lives on the band of the first enabled stroke.
std::pair<std::vector<Map>, std::uint8_t> stroke_emboss(const Map& shape, const doc::Bevel& bevel,
                                                        const doc::StrokeFx* stroke, const FxMaps& fx, float angle,
                                                        float altitude, const TexturePlacement& texture,
                                                        const PatternSource& patterns) {
    if (!stroke) return {{}, static_cast<std::uint8_t>(BevelRegion::StrokeBand)};
    if (stroke->position == doc::StrokePosition::Inside) {
        auto b = bevel_maps(shape, bevel, angle, altitude, texture, patterns);
        const auto region = static_cast<std::uint8_t>(b.region);
        return {pair_of(std::move(b)), region};
    }
    const bool outside = stroke->position == doc::StrokePosition::Outside;
    const float W = outside ? 0.0f : stroke->size / 2.0f;
    const float X = outside ? stroke->size : stroke->size / 2.0f;
    doc::Bevel copy = bevel;
    copy.style = outside ? doc::BevelStyle::OuterBevel : doc::BevelStyle::Emboss;
    auto b = bevel_maps(shape, copy, angle, altitude, texture, patterns);
    const auto& in = *fx.inside;
    const auto& out = *fx.outside;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const float a = shape.values[i];
        const float band = a > INSIDE_EPS ? std::clamp(W + 0.5f - in[i], 0.0f, 1.0f)
                                          : std::clamp(X + 0.5f - out[i], 0.0f, 1.0f);
        const float c = std::max(a, band);
        const float k = c > 1e-6f ? std::min(band / c, 1.0f) : 0.0f;
        b.highlight.values[i] = c > 1e-6f ? b.highlight.values[i] * k : 0.0f;
        b.shadow.values[i] = c > 1e-6f ? b.shadow.values[i] * k : 0.0f;
    }
    return {pair_of(std::move(b)), static_cast<std::uint8_t>(BevelRegion::StrokeBand)};
}

}  // namespace

std::uint64_t FxMaps::byte_estimate() const {
    std::uint64_t planes = 1;
    for (const auto& list : maps) planes += list.size();
    planes += (inside ? 1 : 0) + (outside ? 1 : 0) + (outline ? 1 : 0);
    return 4u * static_cast<std::uint64_t>(shape.size()) * planes;
}

std::pair<std::int32_t, std::int32_t> light_offset(float angle_deg, float distance) {
    const float a = angle_deg * kDegToRad;
    return {saturating_cast<std::int32_t>(std::round(-std::cos(a) * distance)),
            saturating_cast<std::int32_t>(std::round(std::sin(a) * distance))};
}

Map shifted(const Map& map, float dx, float dy, float fill) {
    Map out(map.width, map.height, fill);
    if (map.empty() || !std::isfinite(dx) || !std::isfinite(dy)) return out;
    const float fx0 = std::floor(dx), fy0 = std::floor(dy);
    const float fx = dx - fx0, fy = dy - fy0;
    const auto ix = static_cast<std::int64_t>(std::clamp(fx0, -1e9f, 1e9f));
    const auto iy = static_cast<std::int64_t>(std::clamp(fy0, -1e9f, 1e9f));
    const auto w = static_cast<std::int64_t>(map.width), h = static_cast<std::int64_t>(map.height);
    const auto P = [&](std::int64_t x, std::int64_t y) {
        return (x < 0 || y < 0 || x >= w || y >= h) ? fill : map.values[static_cast<std::size_t>(x + w * y)];
    };
    const bool whole = fx == 0.0f && fy == 0.0f;
    for (std::int64_t y = 0; y < h; ++y) {
        for (std::int64_t x = 0; x < w; ++x) {
            float v;
            if (whole) {
                v = P(x - ix, y - iy);
            } else {
                v = ((1 - fx) * P(x - ix, y - iy) + fx * P(x - ix - 1, y - iy)) * (1 - fy) +
                    ((1 - fx) * P(x - ix, y - iy - 1) + fx * P(x - ix - 1, y - iy - 1)) * fy;
            }
            out.values[static_cast<std::size_t>(x + w * y)] = v;
        }
    }
    return out;
}

std::vector<float> crop(const geom::Rect& region, std::span<const float> values, const geom::Rect& target,
                        float fill) {
    std::vector<float> out(static_cast<std::size_t>(target.area()), fill);
    const geom::Rect o = region.intersect(target);
    if (o.is_empty()) return out;
    const std::int64_t rw = region.width(), tw = target.width();
    for (std::int64_t y = o.y0; y < o.y1; ++y) {
        const std::int64_t src = (y - region.y0) * rw + (o.x0 - region.x0);
        const std::int64_t dst = (y - target.y0) * tw + (o.x0 - target.x0);
        const std::int64_t n = o.width();
        if (src < 0 || static_cast<std::size_t>(src + n) > values.size()) continue;
        std::copy_n(values.begin() + src, n, out.begin() + dst);
    }
    return out;
}

Map shadow_map(const Map& shape, const doc::Shadow& shadow, float light_angle, bool inner, std::int32_t x0,
               std::int32_t y0) {
    const float angle = shadow.use_global_light ? light_angle : shadow.angle;
    const auto [dx, dy] = light_offset(angle, shadow.distance);
    Map src = shape;
    if (inner) {
        for (float& v : src.values) v = 1.0f - v;
    }
    Map m = shifted(src, static_cast<float>(dx), static_cast<float>(dy), inner ? 1.0f : 0.0f);
    m = dilate(m, std::round(shadow.size * shadow.spread));
    const float b = shadow.size * (1.0f - shadow.spread);
    if (std::isfinite(b)) blur(m, b);
    m = apply_contour_curve(m, shadow.contour);
    add_noise(m, shadow.noise, x0, y0);
    if (inner) {
        for (std::size_t i = 0; i < m.size(); ++i) m.values[i] *= shape.values[i];
    }
    return m;
}

Map satin_map(const Map& shape, const doc::Satin& satin) {
    const auto [dx, dy] = light_offset(satin.angle, satin.distance);
    Map a = shifted(shape, static_cast<float>(dx), static_cast<float>(dy), 0.0f);
    Map b = shifted(shape, static_cast<float>(-dx), static_cast<float>(-dy), 0.0f);
    blur(a, satin.size);
    blur(b, satin.size);
    a = apply_contour_curve(a, satin.contour);
    b = apply_contour_curve(b, satin.contour);
    for (std::size_t i = 0; i < a.size(); ++i) {
        float m = std::abs(a.values[i] - b.values[i]);
        if (satin.invert) m = 1.0f - m;
        a.values[i] = m * shape.values[i];
    }
    return a;
}

bool has_active_effects(const doc::Layer& layer) { return layer.effects.any_enabled(); }

FxMaps build_maps(const doc::Layer& layer, Map shape, const geom::Rect& region, float light_angle,
                  float light_altitude, const TexturePlacement& texture, const PatternSource& patterns) {
    FxMaps fx;
    fx.region = region;
    fx.shape = std::move(shape);
    const Map& s = fx.shape;

    std::vector<const doc::Effect*> enabled;
    for (const auto& e : layer.effects.items) {
        if (doc::effect_enabled(e)) enabled.push_back(&e);
    }
    const doc::StrokeFx* first_stroke = nullptr;
    for (const auto* e : enabled) {
        if (const auto* st = std::get_if<doc::Stroke>(e)) {
            first_stroke = &st->stroke;
            break;
        }
    }
    fx.vector_stroke = is_vector_stroke(layer);
    const bool want_outline = first_stroke && !fx.vector_stroke && layer.content_as<doc::ShapeContent>();

    // The distance fields first (stroke emboss reads them), then every
    // effect's maps; each is a task of its own on the pool, writing only its
    // own slot, so the result does not depend on the threads.
    std::vector<std::function<void()>> fields;
    if (first_stroke) {
        fields.emplace_back([&] { fx.inside = inside_distance(s, true).values; });
        fields.emplace_back([&] { fx.outside = outside_distance(s, true).values; });
    }
    if (want_outline) {
        fields.emplace_back([&] { fx.outline = distance_field(DistanceKind::OutsideFastNormalized, s).values; });
    }
    core::parallel_for(fields.size(), [&](std::size_t i) { fields[i](); });

    fx.maps.resize(enabled.size());
    fx.kinds.assign(enabled.size(), 0);
    core::parallel_for(enabled.size(), [&](std::size_t idx) {
        std::vector<Map>& maps = fx.maps[idx];
        std::uint8_t& kind = fx.kinds[idx];
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, doc::DropShadow>) {
                    maps.push_back(shadow_map(s, v.shadow, light_angle, false, region.x0, region.y0));
                } else if constexpr (std::is_same_v<T, doc::InnerShadow>) {
                    maps.push_back(shadow_map(s, v.shadow, light_angle, true, region.x0, region.y0));
                } else if constexpr (std::is_same_v<T, doc::OuterGlow>) {
                    maps.push_back(glow_map(s, v.glow, false, region.x0, region.y0));
                } else if constexpr (std::is_same_v<T, doc::InnerGlow>) {
                    maps.push_back(glow_map(s, v.glow, true, region.x0, region.y0));
                } else if constexpr (std::is_same_v<T, doc::Satin>) {
                    maps.push_back(satin_map(s, v));
                } else if constexpr (std::is_same_v<T, doc::BevelEmboss>) {
                    if (v.bevel.style == doc::BevelStyle::StrokeEmboss) {
                        auto [m, k] = stroke_emboss(s, v.bevel, first_stroke, fx, light_angle, light_altitude,
                                                    texture, patterns);
                        maps = std::move(m);
                        kind = k;
                    } else {
                        auto b = bevel_maps(s, v.bevel, light_angle, light_altitude, texture, patterns);
                        kind = static_cast<std::uint8_t>(b.region);
                        maps = pair_of(std::move(b));
                    }
                }
            },
            *enabled[idx]);
    });

    std::optional<geom::Rect> box;
    for (const auto* e : enabled) {
        const auto* st = std::get_if<doc::Stroke>(e);
        if (!st || !std::holds_alternative<doc::Gradient>(st->stroke.paint)) continue;
        const float w = doc::band_outside(st->stroke);
        const bool seen = std::any_of(fx.stroke_frames.begin(), fx.stroke_frames.end(), [&](const auto& f) {
            return std::bit_cast<std::uint32_t>(f.first) == std::bit_cast<std::uint32_t>(w);
        });
        if (seen) continue;
        if (!box) box = covered_box(s, region);
        geom::Rect frame = region;
        if (!box->is_empty()) {
            const std::int64_t m =
                std::isfinite(w) ? std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(std::min(w, 512.0f))) - 1, 0)
                                 : 0;
            frame = {sat_add(box->x0, -m), sat_add(box->y0, -m), sat_add(box->x1, m), sat_add(box->y1, m)};
        }
        fx.stroke_frames.emplace_back(w, frame);
    }
    return fx;
}

}  // namespace lf::compose::effects
