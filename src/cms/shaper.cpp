#include "cms/shaper.h"

namespace lf::cms {

Shaper Shaper::build(std::span<const Curve> curves, const stage::Matrix* matrix) {
    Shaper s;
    s.tables8.resize(curves.size());
    s.tables.resize(curves.size());
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const Curve& curve = curves[c];
        for (int j = 0; j < 256; ++j) s.tables8[c][j] = static_cast<float>(curve.eval(j / 255.0));
        for (int j = 0; j < 4096; ++j) s.tables[c][j] = static_cast<float>(curve.eval(j / 4096.0));
        s.tables[c][4096] = static_cast<float>(curve.eval(1.0));
    }
    if (matrix != nullptr) {
        Matrix m;
        m.rows = matrix->rows;
        m.cols = matrix->cols;
        m.coefficients.assign(matrix->coefficients.begin(), matrix->coefficients.end());
        m.offsets.assign(matrix->offsets.begin(), matrix->offsets.end());
        s.matrix = std::move(m);
    }
    return s;
}

}  // namespace lf::cms
