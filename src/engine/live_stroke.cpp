#include "engine/live_stroke.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lf::engine {

namespace {

bool within_limits(const geom::Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= kMaxSymmetryCoordinate &&
           std::abs(p.y) <= kMaxSymmetryCoordinate;
}

geom::Point bezier(const doc::CubicSegment& s, double t) {
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    return {a * s[0].x + b * s[1].x + c * s[2].x + d * s[3].x, a * s[0].y + b * s[1].y + c * s[2].y + d * s[3].y};
}

}  // namespace

std::expected<SymmetryPath, CommandError> validate_symmetry_path(std::string name,
                                                                 const std::vector<doc::Subpath>& subpaths) {
    SymmetryPath out{std::move(name), {}};
    for (const auto& sub : subpaths) {
        for (const auto& seg : sub.segments()) {
            const bool straight = seg[1] == seg[0] && seg[2] == seg[3];
            const int count = straight ? 1 : 12;
            geom::Point prev = seg[0];
            for (int j = 1; j <= count; ++j) {
                if (out.pieces.size() >= kMaxSymmetryPieces) {
                    return std::unexpected(CommandError::failed("symmetry path is too complex"));
                }
                const geom::Point next = bezier(seg, static_cast<double>(j) / count);
                if (!within_limits(prev) || !within_limits(next)) {
                    return std::unexpected(
                        CommandError::failed("symmetry path coordinates must be finite and within canvas limits"));
                }
                if (next.x != prev.x || next.y != prev.y) out.pieces.push_back({prev.x, prev.y, next.x, next.y});
                prev = next;
            }
        }
    }
    if (out.pieces.empty()) {
        return std::unexpected(CommandError::failed("symmetry path needs at least one nonzero segment"));
    }
    return out;
}

StrokePoint mirror_point(const SymmetryPath& path, const StrokePoint& point) {
    constexpr double kMinLength = 0x1p-52;
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    double nx = 0, ny = 0, bdx = 0, bdy = 0;
    for (const auto& p : path.pieces) {
        const double dx = p[2] - p[0];
        const double dy = p[3] - p[1];
        const double len = dx * dx + dy * dy;
        if (!(len > kMinLength)) continue;
        const double t = std::clamp(((point.x - p[0]) * dx + (point.y - p[1]) * dy) / len, 0.0, 1.0);
        const double cx = p[0] + t * dx;
        const double cy = p[1] + t * dy;
        const double dist = (point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy);
        if (!found || dist < best) {
            found = true;
            best = dist;
            nx = cx;
            ny = cy;
            bdx = dx;
            bdy = dy;
        }
    }
    if (!found) return point;
    const double h = ((point.x - nx) * bdx + (point.y - ny) * bdy) / (bdx * bdx + bdy * bdy);
    const double fx = nx + h * bdx;
    const double fy = ny + h * bdy;
    StrokePoint out = point;
    out.x = 2 * fx - point.x;
    out.y = 2 * fy - point.y;
    return out;
}

}  // namespace lf::engine
