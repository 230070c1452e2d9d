#include "ops/vector_transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lf::ops {

namespace {

geom::Point map_point(const geom::Affine& t, double x, double y) { return t.apply({x, y}); }

std::array<double, 2> map_array(const geom::Affine& t, const std::array<double, 2>& p) {
    const geom::Point q = map_point(t, p[0], p[1]);
    return {q.x, q.y};
}

std::int32_t round_clamp(double v) {
    constexpr double lo = -1073741824.0, hi = 1073741823.0;
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(v), lo, hi));
}

void map_gradient(doc::GradientFill& g, const geom::Affine& t) {
    g.angle = transform_angle(g.angle, t);
    const double ox = g.offset[0], oy = g.offset[1];
    g.offset = {static_cast<float>(t.m[0] * ox + t.m[2] * oy), static_cast<float>(t.m[1] * ox + t.m[3] * oy)};
}

void map_fill(doc::Fill& fill, const geom::Affine& t) {
    if (auto* g = std::get_if<doc::GradientFill>(&fill)) map_gradient(*g, t);
}

void transform_layer_at(doc::Layer& layer, const geom::Affine& t, bool full, std::size_t level) {
    if (layer.vector_mask && (full || !layer.vector_mask->linked)) {
        layer.vector_mask->path = layer.vector_mask->path.transformed(t);
    }
    if (layer.fill_cache) {
        if (!full) layer.fill_cache.reset();
        else map_fill(layer.fill_cache->fill, t);
    }
    if (auto* g = layer.content_as<doc::GroupContent>()) {
        if (g->artboard) g->artboard->rect = transform_rect_bounds(g->artboard->rect, t);
        if (level < doc::kMaxWalkLevel) {
            for (std::size_t i = 0; i < g->children.size(); ++i) {
                g->children.edit(i, [&](doc::Layer& child) { transform_layer_at(child, t, full, level + 1); });
            }
        }
    } else if (auto* f = layer.content_as<doc::FillContent>()) {
        map_fill(f->fill, t);
    } else if (auto* s = layer.content_as<doc::ShapeContent>()) {
        if (s->fill) map_fill(*s->fill, t);
        if (full) s->path = s->path.transformed(t);
    } else if (auto* text = layer.content_as<doc::TextContent>()) {
        if (full) text->transform = text->transform.then(t);
    } else if (auto* smart = layer.content_as<doc::SmartContent>()) {
        if (full) smart->transform = smart->transform.then(t);
    }
}

}  // namespace

geom::Rect transform_rect_bounds(const geom::Rect& r, const geom::Affine& t) {
    if (r.is_empty()) return r;
    const geom::Point c[4] = {map_point(t, r.x0, r.y0), map_point(t, r.x1, r.y0), map_point(t, r.x1, r.y1),
                              map_point(t, r.x0, r.y1)};
    double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const geom::Point& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {round_clamp(x0), round_clamp(y0), round_clamp(x1), round_clamp(y1)};
}

float transform_angle(float degrees, const geom::Affine& t) {
    const double a = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = -std::sin(a);
    const double u = t.m[0] * dx + t.m[2] * dy;
    const double v = t.m[1] * dx + t.m[3] * dy;
    if (std::abs(u) < 1e-9 && std::abs(v) < 1e-9) return degrees;
    double out = std::atan2(-v, u) * 180.0 / std::numbers::pi;
    if (const double whole = std::round(out); std::abs(out - whole) < 1e-6) out = whole;
    if (out <= -180.0) out += 360.0;
    return static_cast<float>(out);
}

void transform_all_paths(doc::Document& d, const geom::Affine& t) {
    for (doc::NamedPath& p : d.paths) p.path = p.path.transformed(t);
    if (d.work_path) d.work_path = d.work_path->transformed(t);
    for (doc::Note& note : d.notes) {
        note.position = map_array(t, note.position);
        const auto& r = note.popup;
        const geom::Point c[4] = {map_point(t, r[0], r[1]), map_point(t, r[2], r[1]), map_point(t, r[2], r[3]),
                                  map_point(t, r[0], r[3])};
        std::array<double, 4> box{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const geom::Point& p : c) {
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
        note.popup = box;
    }
    for (doc::CountGroup& g : d.measurement.count_groups) {
        for (auto& p : g.points) p = map_array(t, p);
    }
    if (d.measurement.ruler) {
        doc::Ruler& r = *d.measurement.ruler;
        r.start = map_array(t, r.start);
        r.end = map_array(t, r.end);
        if (r.protractor) r.protractor = map_array(t, *r.protractor);
    }
    for (doc::Slice& s : d.slices.list) s.rect = transform_rect_bounds(s.rect, t);

    const auto& m = t.m;
    doc::Guides& g = d.guides;
    if (std::abs(m[1]) < 1e-9 && std::abs(m[2]) < 1e-9) {
        for (float& y : g.horizontal) y = static_cast<float>(m[3] * y + m[5]);
        for (float& x : g.vertical) x = static_cast<float>(m[0] * x + m[4]);
    } else if (std::abs(m[0]) < 1e-9 && std::abs(m[3]) < 1e-9) {
        std::vector<float> vertical, horizontal;
        for (float y : g.horizontal) vertical.push_back(static_cast<float>(m[2] * y + m[4]));
        for (float x : g.vertical) horizontal.push_back(static_cast<float>(m[1] * x + m[5]));
        g.vertical = std::move(vertical);
        g.horizontal = std::move(horizontal);
    } else {
        g.horizontal.clear();
        g.vertical.clear();
    }
}

void transform_vector_content(doc::Layer& layer, const geom::Affine& t, bool full) {
    transform_layer_at(layer, t, full, 0);
}

}  // namespace lf::ops
