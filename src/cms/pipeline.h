#pragma once
// Transform pipelines: an ordered list of stages, each mapping the current
// channel values (up to 16 single-precision values) to new ones.
//
// Stage kinds, in this order: per-channel curves, their inverses, a matrix
// with offsets (evaluated in f64), a colour lookup table, the Lab<->XYZ
// conversions (D50 white), the ICC version 4 and legacy 16-bit Lab encodings,
// the ICC XYZ number encoding, and a clamp to 0..1. The four conversion pairs
// are each other's inverses, which `Pipeline::simplify` relies on.
//
// Within a pipeline PCS values are in real units (Lab L 0..100, a/b around
// -128..127; XYZ with the D50 white at Y = 1); device values are 0..1.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "cms/clut.h"
#include "cms/curve.h"

namespace lf::cms {

inline constexpr double kD50X = 0.9642;
inline constexpr double kD50Y = 1.0;
inline constexpr double kD50Z = 0.8249;

namespace stage {

struct Curves {
    std::vector<Curve> curves;
    bool operator==(const Curves&) const = default;
};
struct InverseCurves {
    std::vector<Curve> curves;
    bool operator==(const InverseCurves&) const = default;
};
// value j <- sum_k coefficients[j*cols + k] * value k + offsets[j].
struct Matrix {
    std::vector<double> coefficients;
    std::vector<double> offsets;
    std::size_t rows = 0;
    std::size_t cols = 0;

    // A 3x3 matrix (row-major) with zero offsets.
    static Matrix from_3x3(const std::array<double, 9>& m);
    bool operator==(const Matrix&) const = default;
};
// Colour lookup tables can be large; stages share them read-only.
// `trilinear` asks for trilinear instead of tetrahedral interpolation of a
// three-input table: tables indexed by Lab are interpolated that way, since a
// tetrahedral split along L = a = b does not follow their neutral axis.
struct Clut {
    std::shared_ptr<const cms::Clut> table;
    bool trilinear = false;

    explicit Clut(std::shared_ptr<const cms::Clut> t) : table(std::move(t)) {}
    explicit Clut(cms::Clut t) : table(std::make_shared<const cms::Clut>(std::move(t))) {}
    bool operator==(const Clut& o) const {
        return trilinear == o.trilinear && (table == o.table || (table && o.table && *table == *o.table));
    }
};
struct LabToXyz {
    bool operator==(const LabToXyz&) const = default;
};
struct XyzToLab {
    bool operator==(const XyzToLab&) const = default;
};
struct LabFromV4 {
    bool operator==(const LabFromV4&) const = default;
};
struct LabToV4 {
    bool operator==(const LabToV4&) const = default;
};
struct LabFromV2 {
    bool operator==(const LabFromV2&) const = default;
};
struct LabToV2 {
    bool operator==(const LabToV2&) const = default;
};
struct XyzFromIcc {
    bool operator==(const XyzFromIcc&) const = default;
};
struct XyzToIcc {
    bool operator==(const XyzToIcc&) const = default;
};
struct Clamp {
    bool operator==(const Clamp&) const = default;
};

}  // namespace stage

// The 13 stage kinds, numbered in this order.
using Stage = std::variant<stage::Curves, stage::InverseCurves, stage::Matrix, stage::Clut, stage::LabToXyz,
                           stage::XyzToLab, stage::LabFromV4, stage::LabToV4, stage::LabFromV2, stage::LabToV2,
                           stage::XyzFromIcc, stage::XyzToIcc, stage::Clamp>;

inline constexpr std::size_t kMaxPipelineChannels = 16;

// Applies `stages` to `values` (16 working values; `n` is the current channel
// count, updated). The building block of `Pipeline::eval`.
void eval_stages(std::span<const Stage> stages, float (&values)[kMaxPipelineChannels], std::size_t& n);

// Channel count after a stage list fed with `in` channels: the rows of the last
// matrix or the outputs of the last lookup table, else `in`.
std::size_t stages_out_channels(std::span<const Stage> stages, std::size_t in);

struct Pipeline {
    std::vector<Stage> stages;
    std::size_t in_channels = 0;
    std::size_t out_channels = 0;

    // Reads in_channels values, writes out_channels values. More than 16
    // channels or arrays shorter than the counts stop the program.
    void eval(std::span<const float> input, std::span<float> output) const;

    // Drops identity stages, cancels neighbouring inverse PCS conversions and
    // merges consecutive 3x3 matrices. Channel counts are unchanged.
    void simplify();

    bool operator==(const Pipeline&) const = default;
};

// The simplification pass on a bare stage list.
std::vector<Stage> simplify_stages(std::vector<Stage> stages);

}  // namespace lf::cms
