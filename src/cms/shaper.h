#pragma once
// The precomputed form of a transform front end made of one curve per channel
// and an optional matrix: each curve sampled into a 256-entry table for 8-bit
// input (the curve at j/255) and a 4097-entry table for other input (the curve
// at j/4096, the last entry the curve at 1), and the matrix in f32. A shaper
// with neither curves nor matrix is the identity.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "cms/curve.h"
#include "cms/pipeline.h"

namespace lf::cms {

struct Shaper {
    struct Matrix {
        std::vector<float> coefficients;  // row-major, rows x cols
        std::size_t rows = 0;
        std::size_t cols = 0;
        std::vector<float> offsets;  // one per row
    };
    std::vector<std::array<float, 256>> tables8;
    std::vector<std::array<float, 4097>> tables;
    std::optional<Matrix> matrix;

    bool has_curves() const { return !tables.empty(); }

    static Shaper build(std::span<const Curve> curves, const stage::Matrix* matrix);
};

}  // namespace lf::cms
