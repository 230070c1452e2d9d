#pragma once
// n-dimensional colour lookup tables (1..15 inputs, 1..15 outputs).
//
// Node values are stored in the ICC order: the first input varies slowest and
// the outputs of one node are contiguous, so output k of node (i0, .., in-1)
// is data[i0*stride0 + .. + in-1*striden-1 + k] with the last stride equal to
// `outputs`. A grid size of 0 counts as 1. Three inputs are interpolated
// tetrahedrally, four inputs as two tetrahedral passes mixed along the first
// input, one input linearly and every other count multilinearly. Inputs are
// clamped to 0..1. An axis of fewer than two points is constant: evaluation
// never steps along it, so it never reads past the table. Evaluation is single
// precision and allocates nothing.

#include <cstddef>
#include <span>
#include <vector>

namespace lf::cms {

// The tetrahedron of a grid cell that holds the fractions (fx, fy, fz), for
// strides sx, sy, sz: the offsets of its second and third corners from the
// cell's first (the fourth is sx + sy + sz) and the weights along its edges,
// largest fraction first.
struct Tetrahedron {
    std::size_t b, c;
    float w1, w2, w3;
};

inline Tetrahedron tetrahedron(std::size_t sx, std::size_t sy, std::size_t sz, float fx, float fy, float fz) {
    if (fx >= fy) {
        if (fy >= fz) return {sx, sx + sy, fx, fy, fz};
        if (fx >= fz) return {sx, sx + sz, fx, fz, fy};
        return {sz, sx + sz, fz, fx, fy};
    }
    if (fx >= fz) return {sy, sx + sy, fy, fx, fz};
    if (fy >= fz) return {sy, sy + sz, fy, fz, fx};
    return {sz, sy + sz, fz, fy, fx};
}

// Tetrahedral interpolation of `n` outputs of the cell at `d + base`, as the
// weighted sum of the four corners: exact at every corner, so an input on a
// grid node (white, black) gives that node's values unchanged.
inline void interpolate_tetrahedral(const float* d, std::size_t base, std::size_t sx, std::size_t sy, std::size_t sz,
                                    float fx, float fy, float fz, std::size_t n, float* out) {
    const Tetrahedron t = tetrahedron(sx, sy, sz, fx, fy, fz);
    const float* pa = d + base;
    const float* pb = pa + t.b;
    const float* pc = pa + t.c;
    const float* pd = pa + sx + sy + sz;
    const float wa = 1.0f - t.w1, wb = t.w1 - t.w2, wc = t.w2 - t.w3, wd = t.w3;
    for (std::size_t k = 0; k < n; ++k) out[k] = ((pa[k] * wa + pb[k] * wb) + pc[k] * wc) + pd[k] * wd;
}

class Clut {
public:
    static constexpr std::size_t kMaxChannels = 15;

    // Takes ownership of grid and data. Impossible dimensions (no inputs, more
    // than 15 inputs or outputs, no outputs) stop with "bad CLUT dimensions";
    // a data length other than outputs * prod(max(grid, 1)) stops with
    // "CLUT data length".
    Clut(std::vector<std::size_t> grid, std::size_t outputs, std::vector<float> data);

    const std::vector<std::size_t>& grid() const { return grid_; }
    const std::vector<float>& data() const { return data_; }
    const std::vector<std::size_t>& strides() const { return strides_; }
    // The offset step to the next node along each input: its stride, or 0
    // along an axis of fewer than two points (which has no next node).
    const std::vector<std::size_t>& steps() const { return steps_; }
    std::size_t inputs() const { return grid_.size(); }
    std::size_t outputs() const { return outputs_; }

    // Writes `outputs()` values from `inputs()` input values.
    void eval(std::span<const float> input, std::span<float> output) const;
    // The one-input case.
    void eval_1d(float x, std::span<float> output) const;
    // Tetrahedral kernel over three inputs at a base offset (writes outputs()).
    void eval_tetrahedral(std::size_t base, std::size_t sx, std::size_t sy, std::size_t sz, float fx, float fy,
                          float fz, float* output) const;
    // Trilinear interpolation of a three-input table (nested linear steps
    // along the first, second and third input); other counts multilinearly.
    void eval_trilinear(std::span<const float> input, std::span<float> output) const;
    // Multilinear interpolation for any input count.
    void eval_multilinear(std::span<const float> input, std::span<float> output) const;

    // For builders that fix up a node after sampling, before the table is shared.
    std::vector<float>& mutable_data() { return data_; }

    bool operator==(const Clut& o) const {
        return grid_ == o.grid_ && outputs_ == o.outputs_ && data_ == o.data_;
    }

private:
    std::vector<std::size_t> grid_;
    std::vector<float> data_;
    std::vector<std::size_t> strides_;
    std::vector<std::size_t> steps_;
    std::size_t outputs_ = 0;
};

}  // namespace lf::cms
