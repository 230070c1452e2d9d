#pragma once
// The synthetic coated CMYK printing profile: a spectral-free ink model
// (Neugebauer primaries with Yule-Nielsen n = 2 and dot gain), a printable
// gamut boundary in L*C*h, and a damped Gauss-Newton inversion with a total
// ink limit and grey-component replacement. The AToB table samples the model;
// the two BToA tables (perceptual with gamut compression, colorimetric without)
// invert it node by node.
//
// Generating takes about 37,000 solver runs. The rows of each BToA table run
// as independent jobs on the shared pool (a warm start passes only along a
// row), so the tables are identical whatever the number of threads.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cms/profile.h"

namespace lf::cms {

struct CmykSynthConfig {
    std::string description = "Kivalo Coated CMYK (synthetic, 300% TAC, medium GCR)";
    double tac = 3.0;             // total area coverage limit (300 %)
    double gcr_start = 0.2;       // grey component below which no black is used
    double gcr_strength = 0.95;   // black at a full grey component
    double gcr_exponent = 1.1;
    std::array<double, 4> dot_gain{0.14, 0.14, 0.14, 0.17};   // C, M, Y, K at 50 %
    unsigned atob_grid = 11;
    unsigned btoa_grid = 21;
};

using Lab = std::array<double, 3>;
using Cmy = std::array<double, 3>;

class InkModel {
public:
    explicit InkModel(const std::array<double, 4>& dot_gain);

    // Ink amounts (clamped to 0..1) to XYZ relative to an ideal white of Y = 1.
    Xyz xyz(double c, double m, double y, double k) const;
    // CIE Lab relative to the paper white (paper -> (100, 0, 0)).
    Lab lab(double c, double m, double y, double k) const;
    const Xyz& paper() const { return paper_; }

private:
    std::array<Xyz, 16> sqrt_primaries_{};   // indexed by ink mask: bit 0 C, 1 M, 2 Y, 3 K
    std::array<double, 4> gain_{};
    Xyz paper_{};
};

// The outer chroma of the printable colours: 41 lightness bins (L* 0..100 in
// steps of 2.5) by 72 hue bins (5 degrees), smoothed.
struct GamutBoundary {
    static constexpr int kLightnessBins = 41;
    static constexpr int kHueBins = 72;
    std::vector<double> max_chroma;   // row-major, row = lightness bin
    double darkest_l = 100.0;

    static GamutBoundary compute(const InkModel& model, double tac);
    // Bilinear in the smoothed table at lightness l (L*) and hue h (radians, 0..2pi), at least 0.001.
    double chroma_at(double l, double h) const;
};

// Four rounds of: clamp to 0..1; stop when C + M + Y is within the limit;
// otherwise take the excess evenly off the inks above 0.
Cmy limit_ink(Cmy cmy, double limit);

struct CmySolution {
    Cmy cmy{};
    double delta_e = 0;   // residual ΔE*ab
};
// Levenberg-Marquardt search for C, M, Y (black fixed) that print `target`,
// trying the start points in order and stopping at the first that reaches a
// squared error below 1e-6.
CmySolution solve_cmy(const InkModel& model, const Lab& target, double k, double limit, std::span<const Cmy> starts);

struct CmykSolution {
    std::array<double, 4> cmyk{};
    double delta_e = 0;
};
// Solves without black, replaces the grey component by black, then solves
// again with black fixed and the ink limit reduced by it.
CmykSolution lab_to_cmyk(const InkModel& model, const CmykSynthConfig& config, const Lab& target,
                         const std::optional<Cmy>& warm_start);

// The profile: class Output, CMYK data, Lab PCS, lut16 tables (AToB0..2 one
// table; BToA0/BToA2 perceptual, BToA1 colorimetric), ICC bytes written.
Profile synthesize_cmyk_profile(const CmykSynthConfig& config);

}  // namespace lf::cms
