#include "vector/coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "core/panic.h"
#include "core/parallel.h"
#include "vector/sort.h"

namespace lf::vector {
namespace {

constexpr std::int64_t kBandRows = 32;
constexpr std::int64_t kMaxSplitDepth = 24;

struct Crossing {
    double xa;
    double xb;
    double key;
    std::uint32_t edge;
};

// Fills n floats with v in wide stores (the fills of whole row spans dominate
// the scan of large shapes).
void fill_floats(float* out, std::size_t n, float v) {
    if (v == 0.0f && !std::signbit(v)) {
        std::memset(out, 0, n * sizeof(float));
        return;
    }
    float block[16];
    std::fill(std::begin(block), std::end(block), v);
    for (; n >= 16; n -= 16, out += 16) std::memcpy(out, block, sizeof block);
    std::copy_n(block, n, out);
}

// One scan over a run of rows: its own scratch, reused from row to row.
class BandScanner {
public:
    BandScanner(const EdgeList& list, std::int32_t x0, std::size_t width)
        : list_(list), x0_(x0), width_(width), accumulation_(width + 1), winding_(list.groups.size()),
          group_inside_(list.groups.size()) {}

    // Scans rows [y_begin, y_end) into `out` (width values per row).
    void scan(std::int64_t y_begin, std::int64_t y_end, float* out) {
        const auto& edges = list_.edges;
        const double top = static_cast<double>(y_begin);
        // The first edge starting at or below the band's top; earlier edges that
        // reach into the band start active.
        std::size_t cursor = static_cast<std::size_t>(
            std::partition_point(edges.begin(), edges.end(), [&](const Edge& e) { return total_less(e.y_top, top); }) -
            edges.begin());
        active_.clear();
        for (std::size_t i = 0; i < cursor; ++i)
            if (edges[i].y_bottom > top) active_.push_back(static_cast<std::uint32_t>(i));

        const float empty_value = list_.inverted ? 1.0f : 0.0f;
        for (std::int64_t r = y_begin; r < y_end; ++r, out += width_) {
            const double t = static_cast<double>(r), b = t + 1.0;
            std::erase_if(active_, [&](std::uint32_t i) { return edges[i].y_bottom <= t; });
            while (cursor < edges.size() && edges[cursor].y_top < b) {
                if (edges[cursor].y_bottom > t) active_.push_back(static_cast<std::uint32_t>(cursor));
                ++cursor;
            }
            if (active_.empty()) {
                fill_floats(out, width_, empty_value);
                continue;
            }

            splits_.clear();
            splits_.push_back(t);
            splits_.push_back(b);
            for (std::uint32_t i : active_) {
                const Edge& e = edges[i];
                if (e.y_top > t && e.y_top < b) splits_.push_back(e.y_top);
                if (e.y_bottom > t && e.y_bottom < b) splits_.push_back(e.y_bottom);
            }
            stable_sort_by(splits_, [](double v) { return v; });
            splits_.erase(std::unique(splits_.begin(), splits_.end(),
                                      [](double p, double q) { return total_order_key(p) == total_order_key(q); }),
                          splits_.end());
            touched_lo_ = width_ + 1;
            touched_hi_ = 0;
            for (std::size_t k = 0; k + 1 < splits_.size(); ++k) process_strip(splits_[k], splits_[k + 1], 0);
            resolve_row(out);
        }
    }

private:
    // The running sum of the accumulation cells, clamped, is the coverage. Only
    // the cells the row touched are visited one by one; runs of untouched or
    // zero cells repeat the running value (adding +0 changes nothing), and the
    // touched cells are cleared for the next row.
    void resolve_row(float* out) {
        if (touched_lo_ > touched_hi_) {
            fill_floats(out, width_, 0.0f);
            return;
        }
        const std::size_t lo = std::min(touched_lo_, width_);
        const std::size_t hi = std::min(touched_hi_ + 1, width_);  // exclusive
        fill_floats(out, lo, 0.0f);
        float sum = 0.0f;
        const float* acc = accumulation_.data();
        std::size_t k = lo;
        while (k < hi) {
            std::size_t j = k;
            while (j + 4 <= hi) {
                std::uint64_t w[2];
                std::memcpy(w, acc + j, sizeof w);
                if ((w[0] | w[1]) != 0) break;
                j += 4;
            }
            while (j < hi && acc[j] == 0.0f) ++j;
            fill_floats(out + k, j - k, std::clamp(sum, 0.0f, 1.0f));
            if (j == hi) break;
            sum += acc[j];
            out[j] = std::clamp(sum, 0.0f, 1.0f);
            k = j + 1;
        }
        fill_floats(out + hi, width_ - hi, std::clamp(sum, 0.0f, 1.0f));
        std::fill(accumulation_.begin() + static_cast<std::ptrdiff_t>(touched_lo_),
                  accumulation_.begin() + static_cast<std::ptrdiff_t>(touched_hi_ + 1), 0.0f);
    }

private:
    void collect_crossings(double a, double b) {
        const double m = (a + b) / 2.0;
        crossings_.clear();
        for (std::uint32_t i : active_) {
            const Edge& e = list_.edges[i];
            if (!(e.y_top <= m && m <= e.y_bottom)) continue;
            const double xa = e.x_top + (a - e.y_top) * e.slope;
            const double xb = e.x_top + (b - e.y_top) * e.slope;
            crossings_.push_back({xa, xb, (xa + xb) / 2.0, i});
        }
    }

    void process_strip(double a, double b, std::int64_t depth) {
        for (;;) {
            const double c = b - a;
            if (c <= 1e-12) return;
            collect_crossings(a, b);
            if (crossings_.empty()) {
                if (list_.inverted) add(0, c);
                return;
            }
            stable_sort_by(crossings_, [](const Crossing& x) { return x.key; });
            if (depth < kMaxSplitDepth) {
                std::size_t pair = crossings_.size();
                for (std::size_t i = 0; i + 1 < crossings_.size(); ++i) {
                    if (crossings_[i].xa - crossings_[i + 1].xa > 1e-9 || crossings_[i].xb - crossings_[i + 1].xb > 1e-9) {
                        pair = i;
                        break;
                    }
                }
                if (pair < crossings_.size()) {
                    const double d0 = crossings_[pair].xa - crossings_[pair + 1].xa;
                    const double d1 = crossings_[pair].xb - crossings_[pair + 1].xb;
                    double h = std::abs(d0 - d1) > 1e-15 ? d0 / (d0 - d1) : 0.5;
                    h = std::clamp(h, 0.0, 1.0);
                    double s = a + c * h;
                    if (!(s > a + 1e-9 && s < b - 1e-9)) s = (a + b) / 2.0;
                    ++depth;
                    process_strip(a, s, depth);
                    a = s;
                    continue;
                }
            }
            accumulate(c);
            return;
        }
    }

    bool fold_inside() const {
        bool inside = group_inside_[0];
        for (std::size_t g = 1; g < group_inside_.size(); ++g) {
            const bool f = group_inside_[g];
            switch (list_.groups[g].op) {
                case doc::PathOp::Subtract: inside = inside && !f; break;
                case doc::PathOp::Intersect: inside = inside && f; break;
                case doc::PathOp::Exclude: inside = inside != f; break;
                default: inside = inside || f; break;
            }
        }
        return inside;
    }

    void add(std::size_t cell, double value) {
        accumulation_[cell] += static_cast<float>(value);
        touched_lo_ = std::min(touched_lo_, cell);
        touched_hi_ = std::max(touched_hi_, cell);
    }

    void accumulate(double c) {
        std::fill(winding_.begin(), winding_.end(), 0);
        std::fill(group_inside_.begin(), group_inside_.end(), 0);
        const bool inverted = list_.inverted;
        if (inverted) add(0, c);
        bool state = inverted;
        std::int64_t inside_groups = 0;
        const double width = static_cast<double>(width_);
        for (const Crossing& x : crossings_) {
            const Edge& e = list_.edges[x.edge];
            const std::uint32_t g = e.group;
            winding_[g] += e.direction;
            const bool was = group_inside_[g] != 0;
            const bool now = list_.groups[g].fill_rule == doc::FillRule::EvenOdd ? (winding_[g] & 1) != 0
                                                                                 : winding_[g] != 0;
            group_inside_[g] = now;
            bool inside;
            if (list_.all_union) {
                inside_groups += static_cast<int>(now) - static_cast<int>(was);
                inside = inside_groups > 0;
            } else {
                inside = fold_inside();
            }
            const bool next = inside != inverted;
            if (next == state) continue;
            const double sign = next ? 1.0 : -1.0;
            state = next;

            double xl = std::min(x.xa, x.xb) - x0_;
            double xr = std::max(x.xa, x.xb) - x0_;
            const double dx = xr - xl;
            if (xl < 0.0) {
                add(0, sign * (dx <= 1e-12 ? c : (std::min(xr, 0.0) - xl) * c / dx));
                // A vertical piece left of the rectangle has given all it has.
                if (xr <= 0.0 || dx <= 1e-12) continue;
                xl = 0.0;
            }
            if (!(xl < width)) continue;
            if (dx <= 1e-12) {
                const double i = std::floor(xl);
                const double f = xl - i;
                const auto cell = static_cast<std::size_t>(i);
                add(cell, sign * c * (1.0 - f));
                add(cell + 1, sign * c * f);
                continue;
            }
            xr = std::min(xr, width);
            while (xr > xl) {
                const double i = std::floor(xl);
                const double xn = std::min(i + 1.0, xr);
                const double f = (xl + xn) / 2.0 - i;
                const double part = sign * (xn - xl) * c / dx;
                const auto cell = static_cast<std::size_t>(i);
                add(cell, (1.0 - f) * part);
                add(cell + 1, f * part);
                xl = xn;
            }
        }
    }

    const EdgeList& list_;
    double x0_;
    std::size_t width_;
    std::vector<float> accumulation_;
    std::vector<std::int32_t> winding_;
    std::vector<std::uint8_t> group_inside_;
    std::vector<std::uint32_t> active_;
    std::vector<double> splits_;
    std::vector<Crossing> crossings_;
    std::size_t touched_lo_ = 0;
    std::size_t touched_hi_ = 0;
};

}  // namespace

std::size_t coverage_len(const geom::Rect& rect) {
    const auto w = static_cast<std::size_t>(rect.width());
    const auto h = static_cast<std::size_t>(rect.height());
    // A buffer whose size in bytes does not fit fails like any allocation.
    if (h != 0 && w > std::numeric_limits<std::size_t>::max() / sizeof(float) / h) throw std::bad_alloc();
    return w * h;
}

void coverage_from_polygons_into(const EdgeList& edges, const geom::Rect& rect, std::span<float> out) {
    lf::check_eq(out.size(), coverage_len(rect), "coverage buffer length mismatch");
    const auto width = static_cast<std::size_t>(rect.width());
    const auto height = rect.height();
    if (width == 0 || height == 0) return;
    if (height < kBandRows + 1 || width * static_cast<std::size_t>(height) <= 65536) {
        BandScanner(edges, rect.x0, width).scan(rect.y0, std::int64_t{rect.y0} + height, out.data());
        return;
    }
    core::parallel_chunks(static_cast<std::size_t>(height), kBandRows,
                          [&](std::size_t, std::size_t begin, std::size_t end) {
                              BandScanner scanner(edges, rect.x0, width);
                              scanner.scan(rect.y0 + static_cast<std::int64_t>(begin),
                                           rect.y0 + static_cast<std::int64_t>(end), out.data() + begin * width);
                          });
}

std::vector<float> coverage_from_polygons(const EdgeList& edges, const geom::Rect& rect) {
    std::vector<float> out(coverage_len(rect));
    coverage_from_polygons_into(edges, rect, out);
    return out;
}

std::vector<float> path_coverage(const doc::Path& path, const geom::Rect& rect) {
    return coverage_from_polygons(flatten_path(path, kFillTolerance), rect);
}

MaskSource vector_mask_source(const doc::VectorMask& mask) {
    MaskSource source;
    if (mask.enabled && mask.path.has_knots()) {
        source.kind = std::make_shared<const EdgeList>(flatten_path(mask.path, kFillTolerance));
    } else if (!mask.enabled) {
        source.kind = 1.0f;
    } else {
        source.kind = mask.path.inverted ? 0.0f : 1.0f;
    }
    source.apply_density = mask.enabled && mask.density < 1.0f;
    source.density = std::max(mask.density, 0.0f);
    return source;
}

void mask_source_coverage_into(const MaskSource& source, const geom::Rect& rect, std::span<float> out) {
    lf::check_eq(out.size(), coverage_len(rect), "coverage buffer length mismatch");
    if (const auto* constant = std::get_if<float>(&source.kind)) {
        std::fill(out.begin(), out.end(), *constant);
    } else if (const auto& edges = std::get<std::shared_ptr<const EdgeList>>(source.kind)) {
        coverage_from_polygons_into(*edges, rect, out);
    } else {
        std::fill(out.begin(), out.end(), 0.0f);
    }
    if (source.apply_density) {
        const float density = source.density;
        for (float& v : out) v = 1.0f - (1.0f - v) * density;
    }
}

std::vector<float> mask_source_coverage(const MaskSource& source, const geom::Rect& rect) {
    std::vector<float> out(coverage_len(rect));
    mask_source_coverage_into(source, rect, out);
    return out;
}

std::vector<float> vector_mask_coverage(const doc::VectorMask& mask, const geom::Rect& rect) {
    return mask_source_coverage(vector_mask_source(mask), rect);
}

}  // namespace lf::vector
