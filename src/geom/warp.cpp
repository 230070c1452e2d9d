#include "geom/warp.h"

#include <cmath>
#include <numbers>
#include <string>

namespace lf::geom {
namespace {

struct StyleNames {
    std::string_view short_name;
    std::string_view descriptor;
};

constexpr StyleNames kNames[kWarpStyleCount] = {
    {"none", "warpNone"},         {"custom", "warpCustom"},        {"arc", "warpArc"},
    {"arcLower", "warpArcLower"}, {"arcUpper", "warpArcUpper"},    {"arch", "warpArch"},
    {"bulge", "warpBulge"},       {"shellLower", "warpShellLower"}, {"shellUpper", "warpShellUpper"},
    {"flag", "warpFlag"},         {"wave", "warpWave"},            {"fish", "warpFish"},
    {"rise", "warpRise"},         {"fisheye", "warpFisheye"},      {"inflate", "warpInflate"},
    {"squeeze", "warpSqueeze"},   {"twist", "warpTwist"},
};

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Removes white space (decoded as UTF-8; malformed bytes are kept as they are)
// and lowers ASCII capitals.
std::string fold_name(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        char32_t cp = b0;
        if (b0 >= 0xC0 && b0 < 0xE0) len = 2, cp = b0 & 0x1F;
        else if (b0 >= 0xE0 && b0 < 0xF0) len = 3, cp = b0 & 0x0F;
        else if (b0 >= 0xF0 && b0 < 0xF8) len = 4, cp = b0 & 0x07;
        bool valid = len == 1 ? b0 < 0x80 : i + len <= text.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) valid = false;
            else cp = (cp << 6) | (b & 0x3F);
        }
        if (!valid) {
            out += text[i];
            ++i;
            continue;
        }
        if (!is_unicode_white_space(cp)) {
            if (len == 1) out += static_cast<char>(b0 >= 'A' && b0 <= 'Z' ? b0 - 'A' + 'a' : b0);
            else out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

bool equals_ascii_lower(std::string_view folded, std::string_view name) {
    if (folded.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (folded[i] != c) return false;
    }
    return true;
}

double normalise_amount(double v) {
    if (!std::isfinite(v)) return 0.0;
    v /= 100.0;
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// The circular-arc quantities shared by the arc-shaped presets (b != 0).
struct ArcParams {
    double s, co, k, r, hl, sg;
};

ArcParams arc_params(double b, double width) {
    const double theta = std::abs(b) * std::numbers::pi / 2.0;
    ArcParams a{};
    a.s = std::sin(theta);
    a.co = std::cos(theta);
    a.k = (4.0 / 3.0) * std::tan(theta / 2.0);
    a.r = (width / 2.0) / a.s;
    a.hl = a.k * a.r;
    a.sg = b > 0 ? 1.0 : -1.0;
    return a;
}

void set_row(std::vector<Point>& g, std::size_t columns, std::size_t row, const std::array<Point, 4>& pts) {
    for (std::size_t c = 0; c < 4; ++c) g[row * columns + c] = pts[c];
}

// An edge row at height y bowed by direction d (+1 downwards), or straight
// when b is 0.
std::array<Point, 4> edge_curve(double b, double width, double y, double d) {
    if (b == 0.0) return {Point{0, y}, Point{width / 3.0, y}, Point{2.0 * width / 3.0, y}, Point{width, y}};
    const ArcParams a = arc_params(b, width);
    const double dy = d * a.hl * a.s;
    return {Point{0, y}, Point{a.hl * a.co, y + dy}, Point{width - a.hl * a.co, y + dy}, Point{width, y}};
}

// A row of the Arc preset of radius r about (W/2, yc) (b != 0).
std::array<Point, 4> arc_row(double b, double width, double height, double r) {
    const ArcParams a = arc_params(b, width);
    const double cx = width / 2.0;
    if (b > 0) {
        const double yc = height + a.r * a.co;
        const double y = yc - r * a.co;
        return {Point{cx - r * a.s, y}, Point{cx - r * a.s + a.k * r * a.co, y - a.k * r * a.s},
                Point{cx + r * a.s - a.k * r * a.co, y - a.k * r * a.s}, Point{cx + r * a.s, y}};
    }
    const double yc = -a.r * a.co;
    const double y = yc + r * a.co;
    return {Point{cx - r * a.s, y}, Point{cx - r * a.s + a.k * r * a.co, y + a.k * r * a.s},
            Point{cx + r * a.s - a.k * r * a.co, y + a.k * r * a.s}, Point{cx + r * a.s, y}};
}

ControlGrid shell_upper(double b, double w, double h) {
    ControlGrid g{4, 4, uniform_grid(4, 4, w, h)};
    if (b == 0.0) return g;
    const ArcParams a = arc_params(b, w);
    set_row(g.points, 4, 0, arc_row(b, w, h, b > 0 ? h + a.r : a.r));
    Point bl{0, h}, br{w, h};
    if (b < 0) {
        const double r = h + a.r;
        bl = {w / 2.0 - r * a.s, h * a.co};
        br = {w / 2.0 + r * a.s, h * a.co};
    }
    auto& p = g.points;
    p[4] = p[0] + (bl - p[0]) * (1.0 / 3.0);
    p[7] = p[3] + (br - p[3]) * (1.0 / 3.0);
    return g;
}

// Applies the horizontal and vertical distortion to a grid normalised to the
// unit box.
void distort(ControlGrid& grid, double dh, double dv) {
    const std::size_t cols = grid.columns, rows = grid.rows;
    auto unit = [&](std::size_t r, std::size_t c) {
        return Point{static_cast<double>(c) / static_cast<double>(cols - 1),
                     static_cast<double>(r) / static_cast<double>(rows - 1)};
    };
    std::vector<Point> e(cols * rows);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) e[r * cols + c] = grid.points[r * cols + c] - unit(r, c);
    for (std::size_t c = 0; c < cols; ++c) {
        const Point k = (e[c] + e[(rows - 1) * cols + c]) * 0.5;
        const double f = 1.0 + dh * (2.0 * static_cast<double>(c) / static_cast<double>(cols - 1) - 1.0);
        for (std::size_t r = 0; r < rows; ++r) e[r * cols + c] = k + (e[r * cols + c] - k) * f;
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const Point n = (e[r * cols] + e[r * cols + cols - 1]) * 0.5;
        for (std::size_t c = 0; c < cols; ++c) {
            const Point u = unit(r, c);
            const double y = 0.5 + (u.y - 0.5) * (1.0 + dh * (2.0 * u.x - 1.0));
            const double g = 1.0 - dv * (1.0 - 2.0 * y);
            const double x = 0.5 + (u.x - 0.5) * g;
            grid.points[r * cols + c] = Point{x, y} + n + (e[r * cols + c] - n) * g;
        }
    }
}

}  // namespace

std::string_view name(WarpStyle style) {
    const auto i = static_cast<std::size_t>(style);
    return i < kWarpStyleCount ? kNames[i].short_name : std::string_view{};
}

std::string_view descriptor_name(WarpStyle style) {
    const auto i = static_cast<std::size_t>(style);
    return i < kWarpStyleCount ? kNames[i].descriptor : std::string_view{};
}

std::optional<WarpStyle> warp_style_from_name(std::string_view text) {
    const std::string folded = fold_name(text);
    if (folded.empty()) return std::nullopt;
    for (std::size_t i = 0; i < kWarpStyleCount; ++i) {
        if (equals_ascii_lower(folded, kNames[i].short_name) || equals_ascii_lower(folded, kNames[i].descriptor))
            return static_cast<WarpStyle>(i);
    }
    return std::nullopt;
}

std::vector<Point> uniform_grid(std::size_t columns, std::size_t rows, double width, double height) {
    std::vector<Point> out;
    if (columns == 0 || rows == 0) return out;
    out.reserve(columns * rows);
    // A single column or row sits at 0 (0 / 0 would be NaN).
    const double sx = columns > 1 ? width / static_cast<double>(columns - 1) : 0.0;
    const double sy = rows > 1 ? height / static_cast<double>(rows - 1) : 0.0;
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            out.push_back({static_cast<double>(c) * sx, static_cast<double>(r) * sy});
    return out;
}

ControlGrid preset_control_grid(WarpStyle style, double b, double w, double h) {
    using S = WarpStyle;
    switch (style) {
        case S::None:
        case S::Custom: return {};
        case S::ArcLower:
        case S::ArcUpper:
        case S::Arch:
        case S::Bulge: {
            const double sg = b > 0 ? 1.0 : -1.0;
            ControlGrid g{4, 2, std::vector<Point>(8)};
            const auto straight = [&](double y) { return edge_curve(0.0, w, y, 1.0); };
            std::array<Point, 4> top, bottom;
            if (style == S::ArcLower) top = straight(0), bottom = edge_curve(b, w, h, sg);
            else if (style == S::ArcUpper) top = edge_curve(b, w, 0, -sg), bottom = straight(h);
            else if (style == S::Arch) top = edge_curve(b, w, 0, -sg), bottom = edge_curve(b, w, h, -sg);
            else top = edge_curve(b, w, 0, -sg), bottom = edge_curve(b, w, h, sg);
            set_row(g.points, 4, 0, top);
            set_row(g.points, 4, 1, bottom);
            return g;
        }
        case S::Arc: {
            ControlGrid g{4, 2, uniform_grid(4, 2, w, h)};
            if (b == 0.0) return g;
            const double r = arc_params(b, w).r;
            set_row(g.points, 4, 0, arc_row(b, w, h, b > 0 ? h + r : r));
            set_row(g.points, 4, 1, arc_row(b, w, h, b > 0 ? r : h + r));
            return g;
        }
        case S::ShellUpper: return shell_upper(b, w, h);
        case S::ShellLower: {
            const ControlGrid up = shell_upper(b, w, h);
            ControlGrid g = up;
            for (std::size_t r = 0; r < 4; ++r)
                for (std::size_t c = 0; c < 4; ++c) {
                    const Point o = up.points[(3 - r) * 4 + c];
                    g.points[r * 4 + c] = {o.x, h - o.y};
                }
            return g;
        }
        case S::Flag:
        case S::Fish: {
            const double o = 2.0 * b * h;
            const double sign = style == S::Flag ? 1.0 : -1.0;
            return {4, 2,
                    {{0, 0}, {w / 3.0, -o}, {2.0 * w / 3.0, o}, {w, 0},
                     {0, h}, {w / 3.0, h - sign * o}, {2.0 * w / 3.0, h + sign * o}, {w, h}}};
        }
        case S::Rise: {
            const double o = 2.0 * b * h;
            return {4, 2,
                    {{0, o}, {w / 3.0, o}, {2.0 * w / 3.0, 0}, {w, 0},
                     {0, h + o}, {w / 3.0, h + o}, {2.0 * w / 3.0, h}, {w, h}}};
        }
        case S::Wave: {
            ControlGrid g{4, 3, uniform_grid(4, 3, w, h)};
            g.points[5] = {w / 3.0, h / 2.0 + 2.0 * b * h};
            g.points[6] = {2.0 * w / 3.0, h / 2.0 - 2.0 * b * h};
            return g;
        }
        case S::Fisheye: {
            ControlGrid g{4, 4, uniform_grid(4, 4, w, h)};
            auto& p = g.points;
            const double f = 2.0 * b;
            p[5] = p[5] + (Point{0, 0} - p[5]) * f;
            p[6] = p[6] + (Point{w, 0} - p[6]) * f;
            p[9] = p[9] + (Point{0, h} - p[9]) * f;
            p[10] = p[10] + (Point{w, h} - p[10]) * f;
            return g;
        }
        case S::Inflate:
        case S::Squeeze: {
            ControlGrid g{3, 3, uniform_grid(3, 3, w, h)};
            auto& p = g.points;
            p[1] = {w / 2.0, -b * h / 2.0};
            p[7] = {w / 2.0, h + b * h / 2.0};
            if (style == S::Inflate) {
                p[3] = {-b * w / 2.0, h / 2.0};
                p[5] = {w + b * w / 2.0, h / 2.0};
            } else {
                p[3] = {b * w / 2.0, h / 2.0};
                p[5] = {w - b * w / 2.0, h / 2.0};
            }
            return g;
        }
        case S::Twist: {
            ControlGrid g{4, 4, uniform_grid(4, 4, w, h)};
            auto& p = g.points;
            const double a = std::abs(b);
            if (b > 0) {
                p[5] = p[5] + Point{a * w, 0};
                p[6] = p[6] + Point{0, a * h};
                p[10] = p[10] + Point{-a * w, 0};
                p[9] = p[9] + Point{0, -a * h};
            } else if (b < 0) {
                p[5] = p[5] + Point{0, a * h};
                p[9] = p[9] + Point{a * w, 0};
                p[10] = p[10] + Point{0, -a * h};
                p[6] = p[6] + Point{-a * w, 0};
            }
            return g;
        }
    }
    return {};
}

std::optional<WarpPatch> warp_style_mesh(WarpStyle style, double bend, double h_distort, double v_distort,
                                         bool vertical, const Bounds& bounds) {
    if (style == WarpStyle::None || style == WarpStyle::Custom) return std::nullopt;
    const double x0 = bounds[0], y0 = bounds[1];
    const double w = bounds[2] - bounds[0], h = bounds[3] - bounds[1];
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h) && std::isfinite(x0) && std::isfinite(y0)))
        return std::nullopt;
    const double b = normalise_amount(bend), dh = normalise_amount(h_distort), dv = normalise_amount(v_distort);
    if (b == 0.0 && dh == 0.0 && dv == 0.0) return std::nullopt;

    ControlGrid grid;
    if (vertical && style != WarpStyle::Twist) {
        const ControlGrid g = preset_control_grid(style, b, h, w);
        grid.columns = g.rows;
        grid.rows = g.columns;
        grid.points.resize(g.points.size());
        for (std::size_t i = 0; i < grid.rows; ++i)
            for (std::size_t j = 0; j < grid.columns; ++j) {
                const Point o = g.points[j * g.columns + i];
                grid.points[i * grid.columns + j] = {o.y, o.x};
            }
    } else {
        grid = preset_control_grid(style, b, w, h);
    }
    for (Point& p : grid.points) p = {p.x / w, p.y / h};
    if (dh != 0.0 || dv != 0.0) distort(grid, dh, dv);
    for (Point& p : grid.points) p = {x0 + p.x * w, y0 + p.y * h};

    const auto mesh = BezierMesh::from_control_grid(grid.columns, grid.rows, grid.points);
    if (!mesh) return std::nullopt;
    WarpPatch patch;
    for (std::size_t i = 0; i < 16; ++i) patch.points[i] = mesh->points[i];
    patch.origin = {x0, y0};
    patch.size = {w, h};
    return patch;
}

Point bezier_patch_eval(const WarpPatch& patch, Point p) {
    const double u = (p.x - patch.origin.x) / patch.size.x;
    const double v = (p.y - patch.origin.y) / patch.size.y;
    const auto bu = bernstein3(u), bv = bernstein3(v);
    Point out{};
    for (int r = 0; r < 4; ++r) {
        Point row{};
        for (int c = 0; c < 4; ++c) row = row + patch.points[4 * r + c] * bu[c];
        out = out + row * bv[r];
    }
    return out;
}

Point Warp::map_point(Point p) const {
    if (style == WarpStyle::None) return p;
    if (style == WarpStyle::Custom) {
        const double w = bounds[2] - bounds[0], h = bounds[3] - bounds[1];
        if (!mesh || !(w > 0 && h > 0)) return p;
        return mesh->eval((p.x - bounds[0]) / w, (p.y - bounds[1]) / h);
    }
    const auto patch = warp_style_mesh(style, bend, h_distort, v_distort, vertical, bounds);
    return patch ? bezier_patch_eval(*patch, p) : p;
}

bool Warp::is_identity() const {
    if (style == WarpStyle::None) return true;
    if (style != WarpStyle::Custom) return !warp_style_mesh(style, bend, h_distort, v_distort, vertical, bounds);
    if (!mesh || mesh->points.empty()) return true;
    const double x0 = bounds[0], y0 = bounds[1], w = bounds[2] - bounds[0], h = bounds[3] - bounds[1];
    const BezierMesh ident =
        BezierMesh::fit(mesh->us, mesh->vs, [&](double u, double v) { return Point{x0 + u * w, y0 + v * h}; });
    const std::size_t n = std::min(ident.points.size(), mesh->points.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = ident.points[i], b = mesh->points[i];
        if (!(std::abs(a.x - b.x) < 1e-9) || !(std::abs(a.y - b.y) < 1e-9)) return false;
    }
    return true;
}

BezierMesh Warp::to_mesh(std::uint32_t columns, std::uint32_t rows) const {
    if (style == WarpStyle::Custom && mesh) return *mesh;
    const double x0 = bounds[0], y0 = bounds[1], w = bounds[2] - bounds[0], h = bounds[3] - bounds[1];
    // The preset patch is built once for all samples; the result is the same as
    // mapping each sample through map_point.
    std::optional<WarpPatch> patch;
    if (style != WarpStyle::None && style != WarpStyle::Custom)
        patch = warp_style_mesh(style, bend, h_distort, v_distort, vertical, bounds);
    return BezierMesh::fit(BezierMesh::uniform_knots(columns), BezierMesh::uniform_knots(rows), [&](double u, double v) {
        const Point p{x0 + u * w, y0 + v * h};
        return patch ? bezier_patch_eval(*patch, p) : p;
    });
}

}  // namespace lf::geom
