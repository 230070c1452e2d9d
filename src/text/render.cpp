#include "text/render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <tuple>

#include "color/color.h"
#include "color/convert.h"
#include "core/saturate.h"
#include "text/glyph_transform.h"

namespace lf::text {

int hint_mode_of(AntiAlias aa) {
    switch (aa) {
        case AntiAlias::None: return 1;
        case AntiAlias::Sharp:
        case AntiAlias::WindowsLcd: return 2;
        default: return 0;
    }
}

namespace {

using geom::Affine;
using geom::Point;

constexpr float kFauxOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0.7f, 0.7f}, {-0.7f, -0.7f}, {0.7f, -0.7f}, {-0.7f, 0.7f}};
constexpr std::uint64_t kMaxPixels = 268435456;  // 2^28

bool linear_is_identity(const Affine& t) {
    return std::fabs(t.m[0] - 1) < 1e-9 && std::fabs(t.m[1]) < 1e-9 && std::fabs(t.m[2]) < 1e-9 &&
           std::fabs(t.m[3] - 1) < 1e-9;
}

int curve_steps(Point p0, Point p1, Point p2) {
    const double ddx = p0.x - 2 * p1.x + p2.x, ddy = p0.y - 2 * p1.y + p2.y;
    const double v = std::ceil(std::sqrt(0.75 * std::sqrt(ddx * ddx + ddy * ddy) / 0.03));
    if (!(v >= 1)) return 1;  // NaN too
    return v > 100 ? 100 : static_cast<int>(v);
}

// Walks outline elements with every point mapped by `m`, flattening curves
// (tolerance 0.03 in the mapped space), and hands each straight line to `line`.
template <class Line>
void draw_elements(const std::vector<OutlineElement>& els, const Affine& m, Line&& line) {
    Point start{}, cur{};
    bool any = false;
    for (const auto& e : els) {
        const auto& c = e.c;
        switch (e.tag) {
            case 0: {
                if (any && (cur.x != start.x || cur.y != start.y)) line(cur, start);
                start = cur = m.apply({c[0], c[1]});
                any = true;
                break;
            }
            case 1: {
                const Point p = m.apply({c[0], c[1]});
                line(cur, p);
                cur = p;
                break;
            }
            case 2: {
                const Point p0 = cur, p1 = m.apply({c[0], c[1]}), p2 = m.apply({c[2], c[3]});
                const int n = curve_steps(p0, p1, p2);
                Point prev = p0;
                for (int i = 1; i <= n; ++i) {
                    const double t = static_cast<double>(i) / n, u = 1 - t;
                    const Point q{u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
                    line(prev, q);
                    prev = q;
                }
                cur = prev;
                break;
            }
            case 3: {
                const Point p0 = cur, p1 = m.apply({c[0], c[1]}), p2 = m.apply({c[2], c[3]}), p3 = m.apply({c[4], c[5]});
                const int n = std::max(curve_steps(p0, p1, p2), curve_steps(p1, p2, p3));
                Point prev = p0;
                for (int i = 1; i <= n; ++i) {
                    const double t = static_cast<double>(i) / n, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
                    const Point q{a * p0.x + b * p1.x + cc * p2.x + d * p3.x, a * p0.y + b * p1.y + cc * p2.y + d * p3.y};
                    line(prev, q);
                    prev = q;
                }
                cur = prev;
                break;
            }
            default:
                if (cur.x != start.x || cur.y != start.y) line(cur, start);
                cur = start;
                break;
        }
    }
    if (any && (cur.x != start.x || cur.y != start.y)) line(cur, start);
}

// The warped-line step: a layout-space line cut into pieces, each end mapped
// through the patch and then the transform.
template <class Line>
void warped_line(const geom::WarpPatch& patch, const Affine& t, Point p0, Point p1, Line&& line) {
    const double W = patch.size.x;
    const double H = std::isnan(patch.size.y) ? W : patch.size.y;
    const double s = std::max(std::min(W, H) / 32.0, 0.5);
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
    double nd = std::ceil(len / s);
    if (!(nd >= 1)) nd = 1;
    const int n = nd > 256 ? 256 : static_cast<int>(nd);
    Point prev = t.apply(geom::bezier_patch_eval(patch, p0));
    for (int i = 1; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        const Point q = t.apply(geom::bezier_patch_eval(patch, {p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f}));
        line(prev, q);
        prev = q;
    }
}

// Fonts and unhinted outlines (font units) of one call.
struct OutlineSource {
    const TextLayout& layout;
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::unique_ptr<FontHandle>> fonts;
    // Unhinted outlines by font, face, variation and glyph: shared by every run of that font.
    std::map<std::tuple<std::uint64_t, std::uint32_t, std::vector<std::int16_t>, std::uint32_t>,
             std::optional<std::vector<OutlineElement>>>
        outlines;
    std::unordered_map<std::uint32_t, float> unit_scale;  // run -> pixels per font unit

    FontHandle* font_of(const GlyphRun& run) {
        auto fit = fonts.find({run.font.id, run.font_index});
        if (fit == fonts.end())
            fit = fonts.emplace(std::make_pair(run.font.id, run.font_index), FontHandle::open(run.font, run.font_index)).first;
        return fit->second.get();
    }

    const std::vector<OutlineElement>* outline(std::uint32_t run_index, std::uint32_t glyph) {
        const auto& run = layout.runs[run_index];
        if (!unit_scale.contains(run_index)) {
            FontHandle* h = font_of(run);
            unit_scale[run_index] = h ? run.font_size / h->metrics().units_per_em : 0.0f;
        }
        const auto key = std::make_tuple(run.font.id, run.font_index, run.coords, glyph);
        auto it = outlines.find(key);
        if (it != outlines.end()) return it->second ? &*it->second : nullptr;
        std::optional<std::vector<OutlineElement>> result;
        if (FontHandle* h = font_of(run)) {
            h->set_coords(run.coords);
            std::vector<OutlineElement> els;
            if (h->outline(glyph, els)) result = std::move(els);
        }
        it = outlines.emplace(key, std::move(result)).first;
        return it->second ? &*it->second : nullptr;
    }
};

struct DrawContext {
    const TextLayout& layout;
    const std::optional<geom::WarpPatch>& warp;
    int hint = 0;
    HintedOutlineCache& cache;
    OutlineSource source;
};

// How one glyph is drawn: its outline elements, the matrix from their space
// to layout space, and the faux-bold copies.
struct GlyphPlan {
    const std::vector<OutlineElement>* elements = nullptr;
    Affine to_layout;
    int copies = 1;
    float radius = 0;
    bool hinted = false;
    Point offset(int i) const {
        if (copies == 1) return {0, 0};
        return {static_cast<double>(kFauxOffsets[i][0] * radius), static_cast<double>(kFauxOffsets[i][1] * radius)};
    }
};

std::optional<GlyphPlan> plan_glyph(DrawContext& ctx, const PlacedGlyph& g, const Affine& t) {
    const auto& layout = ctx.layout;
    if (g.run >= layout.runs.size()) return std::nullopt;
    const auto& run = layout.runs[g.run];
    const auto* unhinted = ctx.source.outline(g.run, g.glyph_id);
    if (unhinted == nullptr) return std::nullopt;
    Affine G = glyph_transform(layout, g, run.skew);
    const std::vector<OutlineElement>* hinted = nullptr;
    if (ctx.hint != 0 && g.kind == GlyphKind::Horizontal) {
        const auto& m = t.m;
        double& X = G.m[4];
        double& Y = G.m[5];
        const double dev_y = m[1] * X + m[3] * Y + m[5];
        Y += std::round(dev_y) - dev_y;
        if (ctx.hint == 2 && run.font_size >= 31) {
            const double dev_x = m[0] * X + m[2] * Y + m[4];
            X += std::round(dev_x) - dev_x;
        }
        hinted = hinted_glyph_outline(ctx.cache, ctx.hint, g.run, run, g.glyph_id);
    }
    GlyphPlan plan;
    if (g.style < layout.styles.size() && layout.styles[g.style].faux_bold) {
        plan.copies = 8;
        plan.radius = std::max(0.003f * run.font_size, 0.2f);
    } else if (run.embolden) {
        plan.copies = 8;
        plan.radius = 0.018f * run.font_size;
    }
    plan.hinted = hinted != nullptr;
    plan.elements = hinted ? hinted : unhinted;
    const double k = ctx.source.unit_scale[g.run];
    plan.to_layout = hinted ? G : Affine::scale(k, k).then(G);
    return plan;
}

// Every line of one glyph (faux-bold copies included) in the space of `t`.
template <class Line>
void draw_plan(DrawContext& ctx, const GlyphPlan& plan, const Affine& t, Line&& line) {
    for (int i = 0; i < plan.copies; ++i) {
        const Point o = plan.offset(i);
        const Affine local = plan.to_layout.then(Affine::translate(o.x, o.y));
        if (ctx.warp) {
            draw_elements(*plan.elements, local, [&](Point a, Point b) { warped_line(*ctx.warp, t, a, b, line); });
        } else {
            draw_elements(*plan.elements, local.then(t), line);
        }
    }
}

// Identifies a glyph outline drawn with a matrix's linear part: the same font,
// size, variation and glyph in any run of the text (hinted outlines by their
// hinting instance).
using ShapeKey = std::tuple<std::uint64_t, std::uint32_t, float, std::vector<std::int16_t>, std::uint32_t, std::int64_t,
                            double, double, double, double>;

ShapeKey shape_key(const TextLayout& layout, const HintedOutlineCache& cache, const PlacedGlyph& g,
                   const GlyphPlan& plan) {
    const auto& run = layout.runs[g.run];
    const auto& m = plan.to_layout.m;
    std::int64_t hinted = -1;
    if (plan.hinted) hinted = static_cast<std::int64_t>(cache.run_instance.at(g.run));
    return {run.font.id, run.font_index, run.font_size, run.coords, g.glyph_id, hinted, m[0], m[1], m[2], m[3]};
}

template <class Line>
void glyph_lines(DrawContext& ctx, const PlacedGlyph& g, const Affine& t, Line&& line) {
    if (const auto plan = plan_glyph(ctx, g, t)) draw_plan(ctx, *plan, t, line);
}

template <class Line>
void decoration_lines(DrawContext& ctx, const Decoration& d, const Affine& t, Line&& line) {
    const Point c[4] = {{d.x0, d.y0}, {d.x1, d.y0}, {d.x1, d.y1}, {d.x0, d.y1}};
    for (int i = 0; i < 4; ++i) {
        const Point a = c[i], b = c[(i + 1) % 4];
        if (ctx.warp) warped_line(*ctx.warp, t, a, b, line);
        else line(t.apply(a), t.apply(b));
    }
}

struct Box {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    void add(Point p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
};

std::int32_t to_i32(double v) { return saturating_cast<std::int32_t>(v); }

// The rectangle, with each glyph's and decoration's vertical extent in the
// transform's space (for banding).
geom::Rect bounds_with_extents(DrawContext& ctx, const Affine& transform, std::vector<std::pair<double, double>>* glyph_y,
                               std::vector<std::pair<double, double>>* deco_y) {
    Box total;
    // Under a plain translation a glyph's flattened box moves with it: boxes
    // are measured once per glyph outline and matrix and then moved.
    const bool translate_only = !ctx.warp && linear_is_identity(transform);
    std::map<ShapeKey, Box> local_boxes;
    for (const auto& g : ctx.layout.glyphs) {
        Box b;
        const auto plan = plan_glyph(ctx, g, transform);
        if (plan && translate_only) {
            const auto& m = plan->to_layout.m;
            const auto key = shape_key(ctx.layout, ctx.cache, g, *plan);
            auto it = local_boxes.find(key);
            if (it == local_boxes.end()) {
                Box local;
                const Affine lin{{m[0], m[1], m[2], m[3], 0, 0}};
                draw_elements(*plan->elements, lin, [&](Point p, Point q) {
                    local.add(p);
                    local.add(q);
                });
                it = local_boxes.emplace(key, local).first;
            }
            if (it->second.any) {
                for (int i = 0; i < plan->copies; ++i) {
                    const Point o = plan->offset(i);
                    const double dx = m[4] + o.x + transform.m[4], dy = m[5] + o.y + transform.m[5];
                    b.add({it->second.x0 + dx, it->second.y0 + dy});
                    b.add({it->second.x1 + dx, it->second.y1 + dy});
                }
            }
        } else if (plan) {
            draw_plan(ctx, *plan, transform, [&](Point p, Point q) {
                b.add(p);
                b.add(q);
            });
        }
        if (b.any) {
            total.add({b.x0, b.y0});
            total.add({b.x1, b.y1});
        }
        if (glyph_y) glyph_y->emplace_back(b.any ? b.y0 : 1.0, b.any ? b.y1 : 0.0);
    }
    for (const auto& d : ctx.layout.decorations) {
        Box b;
        decoration_lines(ctx, d, transform, [&](Point p, Point q) {
            b.add(p);
            b.add(q);
        });
        if (b.any) {
            total.add({b.x0, b.y0});
            total.add({b.x1, b.y1});
        }
        if (deco_y) deco_y->emplace_back(b.any ? b.y0 : 1.0, b.any ? b.y1 : 0.0);
    }
    if (!total.any) return {};
    const geom::Rect r{to_i32(std::floor(total.x0) - 1), to_i32(std::floor(total.y0) - 1), to_i32(std::ceil(total.x1) + 1),
                       to_i32(std::ceil(total.y1) + 1)};
    const std::int64_t w = std::int64_t{r.x1} - r.x0, h = std::int64_t{r.y1} - r.y0;
    if (w <= 0 || h <= 0 || w > static_cast<std::int64_t>(kMaxPixels) || h > static_cast<std::int64_t>(kMaxPixels)) return {};
    return r;
}

bool colour_equal(const color::Color& a, const color::Color& b) {
    return a.mode == b.mode && a.c[0] == b.c[0] && a.c[1] == b.c[1] && a.c[2] == b.c[2] && a.c[3] == b.c[3] &&
           a.alpha == b.alpha;
}


// Composites one colour over a row of premultiplied pixels, with the coverage
// of the row's running cell sum from column a to b.
template <int NC, int MODE>
void composite_span(const float* cells, std::uint64_t a, std::uint64_t b, float* row, const float* cv, float q) {
    float sum = 0;
    for (std::uint64_t x = a; x < b; ++x) {
        sum += cells[x];
        const float v = Rasterizer::coverage_of(sum);
        float vp;
        if constexpr (MODE == 0) vp = (v >= 0.5f ? 1.0f : 0.0f) * q;
        else if constexpr (MODE == 1) vp = std::pow(std::max(v, 0.0f), 0.58f) * q;
        else vp = v * q;
        if (!(vp > 0)) continue;
        float* px = row + x * (NC + 1);
        for (int c = 0; c < NC; ++c) px[c] = cv[c] * vp + px[c] * (1 - vp);
        px[NC] = vp + px[NC] * (1 - vp);
    }
}

template <int MODE>
void composite_mode(std::size_t nc, const float* cells, std::uint64_t a, std::uint64_t b, float* row, const float* cv,
                    float q) {
    switch (nc) {
        case 1: composite_span<1, MODE>(cells, a, b, row, cv, q); break;
        case 3: composite_span<3, MODE>(cells, a, b, row, cv, q); break;
        default: composite_span<4, MODE>(cells, a, b, row, cv, q); break;
    }
}

void composite_row(AntiAlias aa, std::size_t nc, const float* cells, std::uint64_t a, std::uint64_t b, float* row,
                   const std::array<float, 8>& cv, float q) {
    if (aa == AntiAlias::None) composite_mode<0>(nc, cells, a, b, row, cv.data(), q);
    else if (aa == AntiAlias::Strong) composite_mode<1>(nc, cells, a, b, row, cv.data(), q);
    else composite_mode<2>(nc, cells, a, b, row, cv.data(), q);
}

}  // namespace

geom::Rect text_raster_bounds(const TextLayout& layout, const geom::Affine& transform,
                              const std::optional<geom::WarpPatch>& warp, int hint_mode, HintedOutlineCache& cache) {
    const int hint = (!warp && linear_is_identity(transform)) ? hint_mode : 0;
    DrawContext ctx{layout, warp, hint, cache, OutlineSource{layout, {}, {}, {}}};
    return bounds_with_extents(ctx, transform, nullptr, nullptr);
}

RenderedText render_text(const TextLayout& layout, const geom::Affine& transform, color::PixelFormat format,
                         AntiAlias aa, const std::optional<geom::WarpPatch>& warp, RenderOptions options) {
    format.alpha = true;
    RenderedText result{{}, raster::Surface(format)};
    HintedOutlineCache cache;
    const int hint = (!warp && linear_is_identity(transform)) ? hint_mode_of(aa) : 0;
    DrawContext ctx{layout, warp, hint, cache, OutlineSource{layout, {}, {}, {}}};
    std::vector<std::pair<double, double>> glyph_y, deco_y;
    const geom::Rect rect = bounds_with_extents(ctx, transform, &glyph_y, &deco_y);
    const std::uint64_t w = rect.x1 > rect.x0 ? static_cast<std::uint64_t>(std::int64_t{rect.x1} - rect.x0) : 0;
    const std::uint64_t h = rect.y1 > rect.y0 ? static_cast<std::uint64_t>(std::int64_t{rect.y1} - rect.y0) : 0;
    if (w == 0 || h == 0 || w * h > kMaxPixels) return result;
    result.bounds = rect;
    Affine tp = transform;
    tp.m[4] -= rect.x0;
    tp.m[5] -= rect.y0;

    // Distinct colours in order of first use.
    std::vector<color::Color> colours;
    std::vector<std::uint32_t> colour_of_style;
    for (const auto& st : layout.styles) {
        std::uint32_t idx = static_cast<std::uint32_t>(colours.size());
        for (std::uint32_t i = 0; i < colours.size(); ++i)
            if (colour_equal(colours[i], st.color)) idx = i;
        if (idx == colours.size()) colours.push_back(st.color);
        colour_of_style.push_back(idx);
    }
    const std::size_t nc = format.color_channels();
    const std::size_t stride = nc + 1;
    std::vector<std::array<float, 8>> channel_values;
    for (const auto& c : colours) {
        std::array<float, 8> v{};
        if (c.mode == format.mode) {
            for (std::size_t i = 0; i < nc && i < 4; ++i) v[i] = c.c[i];
        } else {
            const auto rgb = c.to_srgb();
            std::span<float, 8> out(v.data(), 8);
            color::srgb_to_channels(false, format.mode, {rgb[0], rgb[1], rgb[2], 1.0f}, out);
        }
        for (auto& x : v)
            if (x != x) x = 0;  // NaN components write 0
        channel_values.push_back(v);
    }

    const std::uint64_t band_rows = std::clamp<std::uint64_t>(options.band_pixels / w, 1, h);
    std::vector<float> pixels;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ink;  // per band row: the columns colours touched
    const auto style_colour = [&](std::uint32_t style) -> std::int64_t {
        return style < colour_of_style.size() ? colour_of_style[style] : -1;
    };
    Rasterizer ras(w, h, 0, std::min(h, band_rows));
    const bool translate_only = !warp && linear_is_identity(transform);
    std::map<ShapeKey, std::vector<std::array<double, 4>>> local_lines;
    for (std::uint64_t by0 = 0; by0 < h; by0 += band_rows) {
        const std::uint64_t by1 = std::min(h, by0 + band_rows);
        const double band_top = static_cast<double>(rect.y0) + static_cast<double>(by0) - 2;
        const double band_bottom = static_cast<double>(rect.y0) + static_cast<double>(by1) + 2;
        const auto overlaps = [&](const std::pair<double, double>& y) { return y.first <= band_bottom && y.second >= band_top; };
        // The buffer is all zero here: cleared where ink went after each band.
        if (pixels.size() < (by1 - by0) * w * stride) pixels.assign((by1 - by0) * w * stride, 0.0f);
        ink.assign(by1 - by0, {w, 0});
        for (std::size_t ci = 0; ci < colours.size(); ++ci) {
            ras.reset(by0, by1);
            bool drew = false;
            const auto line = [&](Point a, Point b) { ras.draw_line(a.x, a.y, b.x, b.y); };
            for (std::size_t gi = 0; gi < layout.glyphs.size(); ++gi) {
                const auto& g = layout.glyphs[gi];
                if (style_colour(g.style) != static_cast<std::int64_t>(ci) || !overlaps(glyph_y[gi])) continue;
                const auto plan = plan_glyph(ctx, g, tp);
                if (!plan) continue;
                drew = true;
                if (!translate_only) {
                    draw_plan(ctx, *plan, tp, line);
                    continue;
                }
                // Under a plain translation a glyph's flattened lines move with
                // it: they are flattened once per outline and matrix.
                const auto& m = plan->to_layout.m;
                const auto key = shape_key(layout, cache, g, *plan);
                auto it = local_lines.find(key);
                if (it == local_lines.end()) {
                    std::vector<std::array<double, 4>> lines;
                    draw_elements(*plan->elements, Affine{{m[0], m[1], m[2], m[3], 0, 0}},
                                  [&](Point p, Point q) { lines.push_back({p.x, p.y, q.x, q.y}); });
                    it = local_lines.emplace(key, std::move(lines)).first;
                }
                for (int i = 0; i < plan->copies; ++i) {
                    const Point o = plan->offset(i);
                    const double dx = m[4] + o.x + tp.m[4], dy = m[5] + o.y + tp.m[5];
                    for (const auto& l : it->second) ras.draw_line(l[0] + dx, l[1] + dy, l[2] + dx, l[3] + dy);
                }
            }
            for (std::size_t di = 0; di < layout.decorations.size(); ++di) {
                const auto& d = layout.decorations[di];
                if (style_colour(d.style) != static_cast<std::int64_t>(ci) || !overlaps(deco_y[di])) continue;
                decoration_lines(ctx, d, tp, line);
                drew = true;
            }
            if (!drew) continue;
            const auto& cv = channel_values[ci];
            float q = colours[ci].alpha;
            q = q != q ? 0.0f : std::clamp(q, 0.0f, 1.0f);
            for (std::uint64_t r = 0; r < ras.rows(); ++r) {
                // Coverage is 0 outside the cells segments reached.
                const auto [a, b] = ras.row_span(r);
                if (a < b) {
                    ink[r].first = std::min(ink[r].first, a);
                    ink[r].second = std::max(ink[r].second, b);
                }
                composite_row(aa, nc, ras.row_cells(r), a, b, pixels.data() + r * w * stride, cv, q);
            }
        }
        for (std::uint64_t r = 0; r < by1 - by0; ++r) {
            const auto [ia, ib] = ink[r];
            if (ia >= ib) continue;
            float* row = pixels.data() + r * w * stride;
            // The pixels with some alpha lie from a to b; un-premultiply them.
            std::uint64_t a = ia, b = ib;
            while (a < b && !(row[a * stride + nc] > 0)) ++a;
            while (b > a && !(row[(b - 1) * stride + nc] > 0)) --b;
            for (std::uint64_t x = a; x < b; ++x) {
                float* px = row + x * stride;
                const float al = px[nc];
                if (!(al > 0)) continue;
                for (std::size_t c = 0; c < nc; ++c) px[c] = std::clamp(px[c] / al, 0.0f, 1.0f);
            }
            // Only pixels with some alpha are written: the rest equal the empty
            // surface's default pixel, so no tile is made for empty space.
            if (a < b) {
                const auto y = static_cast<std::int32_t>(rect.y0 + static_cast<std::int64_t>(by0 + r));
                const geom::Rect span{static_cast<std::int32_t>(rect.x0 + static_cast<std::int64_t>(a)), y,
                                      static_cast<std::int32_t>(rect.x0 + static_cast<std::int64_t>(b)), y + 1};
                result.surface.write_f32(span, std::span<const float>(row + a * stride, (b - a) * stride));
            }
            std::fill(row + ia * stride, row + ib * stride, 0.0f);
        }
    }
    result.surface.prune_default_tiles();
    return result;
}

}  // namespace lf::text
