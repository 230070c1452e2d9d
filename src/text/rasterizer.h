#pragma once
// Signed-area coverage rasteriser for glyph outlines: every straight segment
// adds its exact area contribution to one cell per pixel, and a running sum
// along each row gives the pixel's coverage. Each row keeps its own sum and
// has spill cells past its right edge, so rounding never carries from one row
// into the next; what remains of a row's sum past its last crossing (below
// 2^-18, rounding residue) reads as 0, so pixels no outline covers stay exactly 0.
//
// A rasteriser may cover only a band of rows [row_begin, row_end) of a taller
// buffer: segments are stepped in the coordinates of the whole buffer and
// only the band's rows are written, so a banded rendering gives the same
// values as a single buffer.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace lf::text {

class Rasterizer {
public:
    // The whole buffer: width x height.
    Rasterizer(std::uint64_t width, std::uint64_t height) : Rasterizer(width, height, 0, height) {}
    // Rows [row_begin, row_end) of a width x height buffer.
    Rasterizer(std::uint64_t width, std::uint64_t height, std::uint64_t row_begin, std::uint64_t row_end);

    // Adds the segment (pixel space of the whole buffer, y down). Non-finite
    // and horizontal segments are ignored; x is clamped to the buffer's edges.
    void draw_line(double x0, double y0, double x1, double y1);
    // Coverage of the band's rows, row-major, each in 0..1, into `out` (resized).
    void accumulate(std::vector<float>& out) const;
    std::vector<float> accumulate() const {
        std::vector<float> out;
        accumulate(out);
        return out;
    }

    std::uint64_t width() const { return width_; }
    std::uint64_t rows() const { return row_end_ - row_begin_; }

    // Band row r (0-based): the cells that segments reached, [begin, end)
    // (empty when none did); coverage outside them is 0.
    std::pair<std::uint64_t, std::uint64_t> row_span(std::uint64_t r) const {
        return {spans_[r].first, std::min(spans_[r].second, width_)};
    }
    const float* row_cells(std::uint64_t r) const { return cells_.data() + r * stride_; }
    // The coverage of one cell sum (absolute value, residue to 0, capped at 1).
    static float coverage_of(float sum) {
        const float a = sum < 0 ? -sum : sum;
        // What is left of a row's sum after its last outline crossing is
        // rounding residue (below 2^-18): far below any visible or 16-bit step.
        if (a < 1.0f / 262144.0f) return 0.0f;
        return a < 1.0f ? a : 1.0f;  // a NaN sum gives 1
    }

    // Starts over on rows [row_begin, row_end) of the same buffer, reusing the
    // cells (only those reached are cleared).
    void reset(std::uint64_t row_begin, std::uint64_t row_end);

private:
    void touch(std::uint64_t r, std::uint64_t a, std::uint64_t b) {
        auto& s = spans_[r];
        if (a < s.first) s.first = a;
        if (b > s.second) s.second = b;
    }

    std::uint64_t width_, height_, row_begin_, row_end_, stride_;
    std::vector<float> cells_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_;
};

}  // namespace lf::text
