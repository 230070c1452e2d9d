#include "compose/fx_distance.h"

#include <algorithm>
#include <cmath>

#include "compose/fx_ops.h"
#include "core/panic.h"
#include "core/parallel.h"

namespace lf::compose::effects {

namespace {

template <class T>
std::vector<T> transpose(const std::vector<T>& in, std::size_t w, std::size_t h) {
    std::vector<T> out(w * h);
    constexpr std::size_t B = 32;
    // Bands of 32 rows on the pool; each writes its own block columns.
    core::parallel_chunks(h, B, [&](std::size_t, std::size_t by, std::size_t ey) {
        for (std::size_t bx = 0; bx < w; bx += B) {
            const std::size_t ex = std::min(bx + B, w);
            for (std::size_t y = by; y < ey; ++y)
                for (std::size_t x = bx; x < ex; ++x) out[y + h * x] = in[x + w * y];
        }
    });
    return out;
}

inline bool covered(float v) { return v > INSIDE_EPS; }
inline float min1(float v) { return v < 1.0f ? v : 1.0f; }

std::vector<std::uint8_t> seeds_where(const Map& map, bool (*pred)(float)) {
    std::vector<std::uint8_t> s(map.values.size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = pred(map.values[i]) ? 1 : 0;
    return s;
}

}  // namespace

std::optional<EdgeNormal> edge_normal(const Map& map, std::int64_t x, std::int64_t y) {
    const auto w = static_cast<std::int64_t>(map.width), h = static_cast<std::int64_t>(map.height);
    const auto A = [&](std::int64_t i, std::int64_t j) {
        if (i < 0 || j < 0 || i >= w || j >= h) return 0.0f;
        return min1(map.values[static_cast<std::size_t>(i + w * j)]);
    };
    const float gx = (A(x + 1, y - 1) + 2.0f * A(x + 1, y) + A(x + 1, y + 1)) -
                     (A(x - 1, y - 1) + 2.0f * A(x - 1, y) + A(x - 1, y + 1));
    const float gy = (A(x - 1, y + 1) + 2.0f * A(x, y + 1) + A(x + 1, y + 1)) -
                     (A(x - 1, y - 1) + 2.0f * A(x, y - 1) + A(x + 1, y - 1));
    const float m = std::sqrt(gx * gx + gy * gy);
    if (!(m >= 0.001f)) return std::nullopt;
    return EdgeNormal{gx / m, gy / m, m};
}

DistanceResult exact_distance(std::span<const std::uint8_t> seeds, std::size_t w, std::size_t h) {
    DistanceResult out;
    if (w == 0 || h == 0) return out;
    const std::size_t n = w * h;
    check_eq(seeds.size(), n, "seed flags do not match the map size");
    // Column pass on the transposed grid, so that every line is contiguous.
    std::vector<float> ft(n);
    // Every column, then every row, is an independent line: lines go to the
    // pool in fixed chunks, each chunk with its own work arrays, so the result
    // is the same on any number of threads.
    constexpr std::size_t kLines = 64;
    std::vector<std::uint32_t> col_row(n);
    core::parallel_chunks(w, kLines, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<float> d(h), z(h + 1);
        std::vector<std::uint32_t> near(h), v(h);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = begin; x < end; ++x) ft[y + h * x] = seeds[x + w * y] ? 0.0f : FAR_VALUE;
        for (std::size_t x = begin; x < end; ++x) {
            // Each column's squared distances replace its start values.
            const std::span<float> line(ft.data() + h * x, h);
            distance_transform_1d(line, d, near, v, z);
            std::copy_n(d.begin(), h, line.begin());
            std::copy_n(near.begin(), h, col_row.begin() + static_cast<std::ptrdiff_t>(h * x));
        }
    });
    const std::vector<float> rows_sq = transpose(ft, h, w);
    std::vector<float>().swap(ft);
    out.distance.resize(n);
    out.nearest.resize(n);
    core::parallel_chunks(h, kLines, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<float> d(w), z(w + 1);
        std::vector<std::uint32_t> near(w), v(w);
        for (std::size_t y = begin; y < end; ++y) {
            const std::span<const float> line(rows_sq.data() + w * y, w);
            distance_transform_1d(line, d, near, v, z);
            for (std::size_t x = 0; x < w; ++x) {
                const std::size_t c = near[x];
                const std::size_t r = col_row[y + h * c];
                out.distance[x + w * y] = std::sqrt(d[x]);
                out.nearest[x + w * y] = c + w * r;
            }
        }
    });
    return out;
}

DistanceResult chamfer_distance(std::vector<float> values, std::size_t w, std::size_t h) {
    DistanceResult out;
    if (w == 0 || h == 0) return out;
    out.distance = std::move(values);
    out.distance.resize(w * h, FAR_VALUE);
    out.nearest.resize(w * h);
    for (std::size_t i = 0; i < w * h; ++i) out.nearest[i] = i;
    struct Step {
        int dx, dy;
        float weight;
    };
    static constexpr Step kSteps[8] = {{-1, 0, 1.0f},       {-1, -1, 1.4142135f}, {0, -1, 1.0f},
                                       {1, -1, 1.4142135f}, {-1, -2, 2.236068f},  {1, -2, 2.236068f},
                                       {-2, -1, 2.236068f}, {2, -1, 2.236068f}};
    auto& d = out.distance;
    auto& nr = out.nearest;
    const auto W = static_cast<std::int64_t>(w), H = static_cast<std::int64_t>(h);
    const auto relax = [&](std::int64_t x, std::int64_t y, int sign) {
        const std::size_t p = static_cast<std::size_t>(x + W * y);
        for (const Step& s : kSteps) {
            const std::int64_t qx = x + sign * s.dx, qy = y + sign * s.dy;
            if (qx < 0 || qy < 0 || qx >= W || qy >= H) continue;
            const std::size_t q = static_cast<std::size_t>(qx + W * qy);
            if (d[p] > d[q] + s.weight) {
                d[p] = d[q] + s.weight;
                nr[p] = nr[q];
            }
        }
    };
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x) relax(x, y, 1);
    for (std::int64_t y = H - 1; y >= 0; --y)
        for (std::int64_t x = W - 1; x >= 0; --x) relax(x, y, -1);
    return out;
}

Map normalize_local_max(const Map& map) {
    Map out = map;
    const auto w = static_cast<std::int64_t>(map.width), h = static_cast<std::int64_t>(map.height);
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const float m = map.values[static_cast<std::size_t>(x + w * y)];
            if (!covered(m)) continue;
            float top = 0.0f;
            for (std::int64_t j = std::max<std::int64_t>(y - 1, 0); j <= std::min(y + 1, h - 1); ++j)
                for (std::int64_t i = std::max<std::int64_t>(x - 1, 0); i <= std::min(x + 1, w - 1); ++i)
                    top = std::max(top, map.values[static_cast<std::size_t>(i + w * j)]);
            out.values[static_cast<std::size_t>(x + w * y)] = std::min(m / top, 1.0f);
        }
    return out;
}

namespace {

// What refinement needs of an edge pixel: its normal and how straight the
// edge is there (0 on corners sharper than about 30 degrees, 1 on edges
// straighter than about 15 degrees).
struct EdgeInfo {
    bool has_normal = false;
    float nx = 0, ny = 0, straightness = 0;
};

EdgeInfo edge_info(const Map& map, std::int64_t ex, std::int64_t ey) {
    EdgeInfo info;
    const auto n = edge_normal(map, ex, ey);
    if (!n) return info;
    float straight = 1.0f;
    const std::int64_t nb[4][2] = {{ex + 1, ey}, {ex - 1, ey}, {ex, ey + 1}, {ex, ey - 1}};
    for (const auto& q : nb) {
        const auto m = edge_normal(map, q[0], q[1]);
        if (!m || !(m->magnitude >= 0.5f * n->magnitude)) continue;
        const float dot = m->nx * n->nx + m->ny * n->ny;
        if (dot == dot) straight = std::min(straight, dot);
    }
    info.has_normal = true;
    info.nx = n->nx;
    info.ny = n->ny;
    info.straightness = std::clamp((straight - 0.866f) / 0.1f, 0.0f, 1.0f);
    return info;
}

float refine_with(const EdgeInfo& e, std::int64_t px, std::int64_t py, std::int64_t ex, std::int64_t ey, float d,
                  float sign, float offset) {
    const float fallback = d - offset;
    if (!e.has_normal) return fallback;
    const float vx = static_cast<float>(px - ex), vy = static_cast<float>(py - ey);
    if (std::sqrt(vx * vx + vy * vy) < 0.001f) return fallback;
    const float delta = sign * (vx * e.nx + vy * e.ny) - d;
    if (std::fabs(delta) > 1.0f) return fallback;
    return fallback + e.straightness * delta;
}

// Edge information computed once per edge pixel that some pixel refers to.
class EdgeCache {
public:
    explicit EdgeCache(const Map& map) : map_(map), slot_(map.values.size(), -1) {}
    const EdgeInfo& at(std::size_t e) {
        std::int32_t& s = slot_[e];
        if (s < 0) {
            s = static_cast<std::int32_t>(infos_.size());
            infos_.push_back(edge_info(map_, static_cast<std::int64_t>(e % map_.width),
                                       static_cast<std::int64_t>(e / map_.width)));
        }
        return infos_[static_cast<std::size_t>(s)];
    }

private:
    const Map& map_;
    std::vector<std::int32_t> slot_;
    std::vector<EdgeInfo> infos_;
};

}  // namespace

float refine_edge_distance(const Map& map, std::int64_t px, std::int64_t py, std::int64_t ex, std::int64_t ey,
                           float d, float sign, float offset) {
    return refine_with(edge_info(map, ex, ey), px, py, ex, ey, d, sign, offset);
}

Map inside_distance(const Map& map, bool fast) {
    const std::size_t w = map.width, h = map.height;
    Map out(w, h);
    if (out.values.empty()) return out;
    if (fast) {
        const Map norm = normalize_local_max(map);
        std::vector<float> start(w * h);
        for (std::size_t i = 0; i < start.size(); ++i) {
            const float v = map.values[i];
            start[i] = !covered(v) ? 0.0f : (norm.values[i] < OPAQUE_THRESHOLD ? norm.values[i] : FAR_VALUE);
        }
        const DistanceResult r = chamfer_distance(std::move(start), w, h);
        for (std::size_t i = 0; i < out.values.size(); ++i)
            out.values[i] = covered(map.values[i]) ? r.distance[i] - 0.5f : -0.5f;
        return out;
    }
    const DistanceResult e1 = exact_distance(seeds_where(map, [](float v) { return !covered(v); }), w, h);
    const DistanceResult e2 = exact_distance(seeds_where(map, [](float v) { return v < OPAQUE_THRESHOLD; }), w, h);
    EdgeCache edges(map);
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        const float v = map.values[i];
        if (!covered(v)) {
            out.values[i] = -0.5f;
        } else if (v < OPAQUE_THRESHOLD) {
            out.values[i] = e1.distance[i] - 0.5f;
        } else {
            const std::size_t e = static_cast<std::size_t>(e2.nearest[i]);
            const float refined = refine_with(
                edges.at(e), static_cast<std::int64_t>(i % w), static_cast<std::int64_t>(i / w),
                static_cast<std::int64_t>(e % w), static_cast<std::int64_t>(e / w), e2.distance[i], 1.0f,
                0.5f - min1(map.values[e]));
            out.values[i] = std::max(0.0f, refined);
        }
    }
    return out;
}

Map outside_distance(const Map& map, bool fast) {
    const std::size_t w = map.width, h = map.height;
    Map out(w, h);
    if (out.values.empty()) return out;
    if (fast) {
        std::vector<float> start(w * h);
        for (std::size_t i = 0; i < start.size(); ++i) {
            const float v = map.values[i];
            start[i] = covered(v) ? 1.0f - min1(v) : FAR_VALUE;
        }
        const DistanceResult r = chamfer_distance(std::move(start), w, h);
        for (std::size_t i = 0; i < out.values.size(); ++i)
            out.values[i] = covered(map.values[i]) ? -0.5f : r.distance[i] - 0.5f;
        return out;
    }
    const DistanceResult e = exact_distance(seeds_where(map, covered), w, h);
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        if (covered(map.values[i])) {
            out.values[i] = -0.5f;
        } else {
            const float at_seed = map.values[static_cast<std::size_t>(e.nearest[i])];
            out.values[i] = e.distance[i] - 0.5f + (1.0f - min1(at_seed));
        }
    }
    return out;
}

Map outside_distance_refined(const Map& map) {
    const std::size_t w = map.width, h = map.height;
    Map out(w, h);
    if (out.values.empty()) return out;
    const DistanceResult e = exact_distance(seeds_where(map, covered), w, h);
    EdgeCache edges(map);
    for (std::size_t i = 0; i < out.values.size(); ++i) {
        if (covered(map.values[i])) {
            out.values[i] = -0.5f;
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(e.nearest[i]);
        out.values[i] = refine_with(edges.at(s), static_cast<std::int64_t>(i % w), static_cast<std::int64_t>(i / w),
                                             static_cast<std::int64_t>(s % w), static_cast<std::int64_t>(s / w),
                                             e.distance[i], -1.0f, min1(map.values[s]) - 0.5f);
    }
    return out;
}

Map distance_field(DistanceKind kind, const Map& map) {
    switch (kind) {
        case DistanceKind::OutsidePrecise: return outside_distance(map, false);
        case DistanceKind::OutsideRefined: return outside_distance_refined(map);
        case DistanceKind::InsidePrecise: return inside_distance(map, false);
        case DistanceKind::OutsideFast: return outside_distance(map, true);
        case DistanceKind::OutsideFastInverted: {
            Map inv = map;
            for (float& v : inv.values) v = 1.0f - v;
            return outside_distance(inv, true);
        }
        case DistanceKind::InsideFast: return inside_distance(map, true);
        case DistanceKind::OutsideFastNormalized: return outside_distance(normalize_local_max(map), true);
    }
    return outside_distance(map, false);
}

}  // namespace lf::compose::effects
