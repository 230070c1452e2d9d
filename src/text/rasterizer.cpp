#include "text/rasterizer.h"

#include <algorithm>
#include <cmath>

namespace lf::text {


Rasterizer::Rasterizer(std::uint64_t width, std::uint64_t height, std::uint64_t row_begin, std::uint64_t row_end)
    : width_(width), height_(height), row_begin_(std::min(row_begin, height)),
      row_end_(std::clamp(row_end, std::min(row_begin, height), height)), stride_(width + 2),
      cells_((row_end_ - row_begin_) * stride_, 0.0f),
      spans_(row_end_ - row_begin_, {~std::uint64_t{0}, 0}) {}

void Rasterizer::reset(std::uint64_t row_begin, std::uint64_t row_end) {
    for (std::uint64_t r = 0; r < spans_.size(); ++r) {
        const auto [a, b] = spans_[r];
        if (a < b) std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(r * stride_ + a),
                             cells_.begin() + static_cast<std::ptrdiff_t>(r * stride_ + b), 0.0f);
    }
    row_begin_ = std::min(row_begin, height_);
    row_end_ = std::clamp(row_end, row_begin_, height_);
    const std::uint64_t rows = row_end_ - row_begin_;
    if (cells_.size() < rows * stride_) cells_.resize(rows * stride_, 0.0f);
    spans_.assign(rows, {~std::uint64_t{0}, 0});
}



void Rasterizer::draw_line(double dx0, double dy0, double dx1, double dy1) {
    if (!std::isfinite(dx0) || !std::isfinite(dy0) || !std::isfinite(dx1) || !std::isfinite(dy1)) return;
    const float x0in = static_cast<float>(dx0), y0in = static_cast<float>(dy0);
    const float x1in = static_cast<float>(dx1), y1in = static_cast<float>(dy1);
    if (y0in == y1in) return;
    const float dir = y0in < y1in ? 1.0f : -1.0f;
    const float xt = y0in < y1in ? x0in : x1in, yt = y0in < y1in ? y0in : y1in;
    const float xb = y0in < y1in ? x1in : x0in, yb = y0in < y1in ? y1in : y0in;
    const float height = static_cast<float>(height_);
    const float width = static_cast<float>(width_);
    if (yb <= 0 || yt >= height) return;
    const float ystart = std::max(yt, 0.0f);
    const float yend = std::min(height, yb);
    if (!(ystart < yend)) return;
    // Rows of this band the segment can reach.
    if (yend <= static_cast<float>(row_begin_) || ystart >= static_cast<float>(row_end_)) return;
    const float dxdy = (xb - xt) / (yb - yt);
    float x = xt;
    if (yt < 0) x = xt - yt * dxdy;
    // Values here are never negative: truncation is floor.
    const auto first_row = static_cast<std::uint64_t>(ystart);
    float top = ystart;
    for (auto y = first_row;; ++y) {
        const float yf = static_cast<float>(y);
        if (y != first_row) top = yf;
        const float bottom = std::min(yend, yf + 1.0f);
        const float dy = bottom - top;
        const float d = dy * dir;
        const float xnext = x + dy * dxdy;
        if (y >= row_end_) break;
        if (y >= row_begin_ && y < height_) {
            const float x0 = std::clamp(std::min(x, xnext), 0.0f, width);
            const float x1 = std::clamp(std::max(x, xnext), 0.0f, width);
            const auto x0i = static_cast<std::uint64_t>(x0);
            auto x1i = static_cast<std::uint64_t>(x1);
            if (static_cast<float>(x1i) < x1) ++x1i;
            float* row = cells_.data() + (y - row_begin_) * stride_;
            const std::uint64_t r = y - row_begin_;
            touch(r, x0i, std::max(x1i, x0i + 1) + 1);
            if (x1i <= x0i + 1) {
                const float xmf = 0.5f * (x0 + x1) - static_cast<float>(x0i);
                row[x0i] += d - d * xmf;
                row[x0i + 1] += d * xmf;
            } else {
                const float s = 1.0f / (x1 - x0);
                const float x0f = x0 - static_cast<float>(x0i);
                const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
                const float x1f = x1 - static_cast<float>(x1i) + 1.0f;
                const float am = 0.5f * s * x1f * x1f;
                row[x0i] += d * a0;
                if (x1i == x0i + 2) {
                    row[x0i + 1] += d * (1.0f - a0 - am);
                } else {
                    const float a1 = s * (1.5f - x0f);
                    row[x0i + 1] += d * (a1 - a0);
                    const float ds = d * s;
                    for (std::uint64_t xi = x0i + 2; xi + 1 < x1i; ++xi) row[xi] += ds;
                    const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                    row[x1i - 1] += d * (1.0f - a2 - am);
                }
                row[x1i] += d * am;
            }
        }
        if (bottom >= yend) break;
        x = xnext;
    }
}

void Rasterizer::accumulate(std::vector<float>& out) const {
    const std::uint64_t rows = row_end_ - row_begin_;
    out.assign(rows * width_, 0.0f);
    for (std::uint64_t r = 0; r < rows; ++r) {
        const float* row = cells_.data() + r * stride_;
        float* dst = out.data() + r * width_;
        float sum = 0;
        const auto [a, b] = row_span(r);
        for (std::uint64_t x = a; x < b; ++x) {
            sum += row[x];
            dst[x] = coverage_of(sum);
        }
    }
}

}  // namespace lf::text
