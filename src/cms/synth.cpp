#include "cms/synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cms/builtin.h"
#include "core/parallel.h"

namespace lf::cms {

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Measured-like XYZ of the eight primaries without black (ideal white Y = 1).
constexpr std::array<Xyz, 8> kPrimaries = {{
    {0.8448159327719462, 0.8761832947230308, 0.7456608434685145},     // paper
    {0.1502038132682221, 0.2292984285948583, 0.52847851490426},       // C
    {0.33032975434418177, 0.1679445651728238, 0.1501469225310832},    // M
    {0.05668110849849438, 0.041002091106646446, 0.15668019716588216}, // C+M
    {0.6916513004408217, 0.741641339333306, 0.07035091775179023},     // Y
    {0.08155645580677355, 0.18418651851244416, 0.06741661916480637},  // C+Y
    {0.30197774254867576, 0.16019452929599412, 0.022970684408179922}, // M+Y
    {0.03664265895998196, 0.03800317253679938, 0.0313488170256058},   // C+M+Y
}};
// Black over a primary: the flare (0.6 % of paper) plus the primary's light
// above the flare scaled by solid black's share of the paper's.
constexpr Xyz kFlare = {0.005068895596631678, 0.005257099768338185, 0.004473965060811087};
constexpr Xyz kBlackAboveFlare = {0.01517262312082291, 0.01573597087826479, 0.012843218915571707};
constexpr Xyz kPaperAboveFlare = {0.8397470371753145, 0.8709261949546926, 0.7411868784077034};

double clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

double lab_f(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }

}  // namespace

InkModel::InkModel(const std::array<double, 4>& dot_gain) : gain_(dot_gain), paper_(kPrimaries[0]) {
    for (int m = 0; m < 16; ++m) {
        const Xyz& base = kPrimaries[m & 7];
        for (int j = 0; j < 3; ++j) {
            double v = base[j];
            if (m & 8) v = kFlare[j] + (base[j] - kFlare[j]) * kBlackAboveFlare[j] / kPaperAboveFlare[j];
            sqrt_primaries_[m][j] = std::sqrt(std::max(v, 0.0));
        }
    }
}

Xyz InkModel::xyz(double c, double m, double y, double k) const {
    const double amounts[4] = {c, m, y, k};
    double on[4], off[4];
    for (int i = 0; i < 4; ++i) {
        const double a = clamp01(amounts[i]);
        on[i] = clamp01(a + (1.0 - a) * (4.0 * gain_[i] * a));
        off[i] = 1.0 - on[i];
    }
    // Demichel weights, each the product over C, M, Y, K in that order, built
    // as a tree of partial products (the same roundings as the plain loop).
    double w2[4], w3[8], w4[16];
    for (int mask = 0; mask < 4; ++mask) w2[mask] = (mask & 1 ? on[0] : off[0]) * (mask & 2 ? on[1] : off[1]);
    for (int mask = 0; mask < 8; ++mask) w3[mask] = w2[mask & 3] * (mask & 4 ? on[2] : off[2]);
    for (int mask = 0; mask < 16; ++mask) w4[mask] = w3[mask & 7] * (mask & 8 ? on[3] : off[3]);
    // Yule-Nielsen n = 2: the weighted sum of square roots, squared. A weight
    // of 0 adds nothing.
    double x = 0.0, yy = 0.0, z = 0.0;
    for (int mask = 0; mask < 16; ++mask) {
        x += w4[mask] * sqrt_primaries_[mask][0];
        yy += w4[mask] * sqrt_primaries_[mask][1];
        z += w4[mask] * sqrt_primaries_[mask][2];
    }
    return {x * x, yy * yy, z * z};
}

Lab InkModel::lab(double c, double m, double y, double k) const {
    const Xyz x = xyz(c, m, y, k);
    const double fx = lab_f(x[0] / paper_[0]);
    const double fy = lab_f(x[1] / paper_[1]);
    const double fz = lab_f(x[2] / paper_[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// ---------------------------------------------------------------------------
// Gamut boundary

GamutBoundary GamutBoundary::compute(const InkModel& model, double tac) {
    constexpr int L = kLightnessBins, H = kHueBins;
    GamutBoundary g;
    std::vector<double> raw(L * H, 0.0);
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            for (int l = 0; l <= 20; ++l) {
                for (int kk = 0; kk <= 10; ++kk) {
                    const double c = i / 20.0, m = j / 20.0, y = l / 20.0, k = kk / 10.0;
                    if (c + m + y + k > tac + 1e-9) continue;
                    const Lab lab = model.lab(c, m, y, k);
                    const double chroma = std::hypot(lab[1], lab[2]);
                    double h = std::atan2(lab[2], lab[1]);
                    if (h < 0.0) h += kTwoPi;
                    const int lb = std::clamp(static_cast<int>(std::round(lab[0] / 100.0 * 40.0)), 0, L - 1);
                    int hb = static_cast<int>(std::round(h / kTwoPi * 72.0)) % H;
                    if (hb < 0) hb += H;
                    double& cell = raw[lb * H + hb];
                    if (chroma > cell) cell = chroma;   // a NaN chroma never replaces a value
                    g.darkest_l = std::min(g.darkest_l, lab[0]);
                }
            }
        }
    }
    // Two 3x3 passes, hue wrapping round and lightness clamped at the ends:
    // first the neighbourhood maximum, then its mean.
    auto pass = [&](const std::vector<double>& src, bool maximum) {
        std::vector<double> dst(L * H);
        for (int r = 0; r < L; ++r) {
            const int rows[3] = {std::max(r - 1, 0), r, std::min(r + 1, L - 1)};
            for (int h = 0; h < H; ++h) {
                const int cols[3] = {(h + H - 1) % H, h, (h + 1) % H};
                double acc = 0.0;
                for (int rr : rows) {
                    for (int cc : cols) {
                        const double v = src[rr * H + cc];
                        if (maximum) {
                            acc = std::max(acc, v);
                        } else {
                            acc += v;
                        }
                    }
                }
                dst[r * H + h] = maximum ? acc : acc / 9.0;
            }
        }
        return dst;
    };
    g.max_chroma = pass(pass(raw, true), false);
    return g;
}

double GamutBoundary::chroma_at(double l, double h) const {
    const double lp = clamp01(l / 100.0) * 40.0;
    const double u = h / kTwoPi * 72.0;
    const int l0 = static_cast<int>(std::floor(lp));
    const int l1 = std::min(l0 + 1, kLightnessBins - 1);
    const double u0f = std::floor(u);
    int c0 = static_cast<int>(u0f) % kHueBins;
    if (c0 < 0) c0 += kHueBins;
    const int c1 = (c0 + 1) % kHueBins;
    const double fu = u - u0f, fl = lp - l0;
    auto at = [&](int r, int c) { return max_chroma[r * kHueBins + c]; };
    const double row0 = at(l0, c0) + (at(l0, c1) - at(l0, c0)) * fu;
    const double row1 = at(l1, c0) + (at(l1, c1) - at(l1, c0)) * fu;
    return std::max(row0 + (row1 - row0) * fl, 0.001);
}

// ---------------------------------------------------------------------------
// Solver

Cmy limit_ink(Cmy x, double limit) {
    for (int round = 0; round < 4; ++round) {
        for (double& v : x) v = clamp01(v);
        const double sum = x[0] + x[1] + x[2];
        if (sum <= limit + 1e-12) return x;
        int n = 0;
        for (double v : x) n += v > 0.0 ? 1 : 0;
        const double cut = (sum - limit) / std::max(n, 1);
        for (double& v : x) {
            if (v > 0.0) v -= cut;
        }
    }
    return x;
}

namespace {

double norm2(const Lab& r) { return r[0] * r[0] + r[1] * r[1] + r[2] * r[2]; }

Lab residual(const Lab& lab, const Lab& target) {
    return {lab[0] - target[0], lab[1] - target[1], lab[2] - target[2]};
}

}  // namespace

CmySolution solve_cmy(const InkModel& model, const Lab& target, double k, double limit, std::span<const Cmy> starts) {
    double best_error = std::numeric_limits<double>::infinity();
    Cmy best{};
    for (const Cmy& start : starts) {
        Cmy x = limit_ink(start, limit);
        Lab here = model.lab(x[0], x[1], x[2], k);
        Lab r = residual(here, target);
        double e = norm2(r);
        double lambda = 0.001;
        for (int iter = 0; iter < 60; ++iter) {
            // Forward-difference Jacobian (rows L*, a*, b*; columns C, M, Y).
            constexpr double kStep = 1e-5;
            double J[3][3];
            for (int j = 0; j < 3; ++j) {
                Cmy xs = x;
                xs[j] += kStep;
                const Lab there = model.lab(xs[0], xs[1], xs[2], k);
                for (int row = 0; row < 3; ++row) J[row][j] = (there[row] - here[row]) / kStep;
            }
            double A[3][3], g[3];
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) A[a][b] = J[0][a] * J[0][b] + J[1][a] * J[1][b] + J[2][a] * J[2][b];
                g[a] = J[0][a] * r[0] + J[1][a] * r[1] + J[2][a] * r[2];
            }
            bool improved = false;
            Cmy next{};
            Lab next_lab{}, next_r{};
            double next_e = 0;
            for (int attempt = 0; attempt < 8; ++attempt) {
                double M[3][3];
                for (int a = 0; a < 3; ++a) {
                    for (int b = 0; b < 3; ++b) M[a][b] = A[a][b];
                    M[a][a] = A[a][a] + lambda * (A[a][a] + 1.0);
                }
                const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                                   M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                                   M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
                if (std::isfinite(det) && std::abs(det) >= 1e-12) {
                    double inv[3][3];
                    inv[0][0] = (M[1][1] * M[2][2] - M[1][2] * M[2][1]) / det;
                    inv[0][1] = (M[0][2] * M[2][1] - M[0][1] * M[2][2]) / det;
                    inv[0][2] = (M[0][1] * M[1][2] - M[0][2] * M[1][1]) / det;
                    inv[1][0] = (M[1][2] * M[2][0] - M[1][0] * M[2][2]) / det;
                    inv[1][1] = (M[0][0] * M[2][2] - M[0][2] * M[2][0]) / det;
                    inv[1][2] = (M[0][2] * M[1][0] - M[0][0] * M[1][2]) / det;
                    inv[2][0] = (M[1][0] * M[2][1] - M[1][1] * M[2][0]) / det;
                    inv[2][1] = (M[0][1] * M[2][0] - M[0][0] * M[2][1]) / det;
                    inv[2][2] = (M[0][0] * M[1][1] - M[0][1] * M[1][0]) / det;
                    Cmy trial;
                    for (int a = 0; a < 3; ++a) trial[a] = x[a] - (inv[a][0] * g[0] + inv[a][1] * g[1] + inv[a][2] * g[2]);
                    trial = limit_ink(trial, limit);
                    const Lab tl = model.lab(trial[0], trial[1], trial[2], k);
                    const Lab tr = residual(tl, target);
                    const double te = norm2(tr);
                    if (te < e) {
                        improved = true;
                        next = trial;
                        next_lab = tl;
                        next_r = tr;
                        next_e = te;
                        break;
                    }
                }
                lambda *= 10.0;
            }
            if (!improved) break;
            double step = 0.0;
            for (int a = 0; a < 3; ++a) step = std::max(step, std::abs(next[a] - x[a]));
            x = next;
            here = next_lab;
            r = next_r;
            e = next_e;
            if (step <= 1e-9 || e < 1e-10) break;
            lambda = std::max(0.3 * lambda, 1e-9);
        }
        if (e < best_error) {
            best_error = e;
            best = x;
            if (best_error < 1e-6) break;
        }
    }
    return {best, std::sqrt(best_error)};
}

CmykSolution lab_to_cmyk(const InkModel& model, const CmykSynthConfig& config, const Lab& target,
                         const std::optional<Cmy>& warm_start) {
    static constexpr Cmy kStarts[] = {
        {0.3, 0.3, 0.3}, {0.05, 0.05, 0.05}, {0.8, 0.8, 0.8}, {0.9, 0.2, 0.2}, {0.2, 0.9, 0.9}};
    std::vector<Cmy> starts;
    starts.reserve(8);
    if (warm_start) starts.push_back(*warm_start);
    starts.insert(starts.end(), std::begin(kStarts), std::end(kStarts));
    const CmySolution first = solve_cmy(model, target, 0.0, 3.0, starts);
    const Cmy& c = first.cmy;

    const double grey = std::min({c[0], c[1], c[2]});
    double k = 0.0;
    if (grey > config.gcr_start) {
        k = config.gcr_strength * std::pow((grey - config.gcr_start) / (1.0 - config.gcr_start), config.gcr_exponent);
    }
    std::vector<Cmy> second;
    second.reserve(starts.size() + 2);
    second.push_back({std::max(c[0] - k, 0.0), std::max(c[1] - k, 0.0), std::max(c[2] - k, 0.0)});
    second.push_back(c);
    second.insert(second.end(), starts.begin(), starts.end());
    const CmySolution s = solve_cmy(model, target, k, std::max(config.tac - k, 0.0), second);
    return {{s.cmy[0], s.cmy[1], s.cmy[2], k}, s.delta_e};
}

// ---------------------------------------------------------------------------
// The profile

namespace {

Curve two_point() { return Curve::sampled({0.0f, 1.0f}); }

LutTag lut16_tag(std::size_t in, std::size_t out, std::size_t grid, std::vector<float> values) {
    LutTag t;
    t.kind = LutKind::Lut16;
    t.in_channels = static_cast<unsigned>(in);
    t.out_channels = static_cast<unsigned>(out);
    t.stages.push_back(stage::Curves{std::vector<Curve>(in, two_point())});
    t.stages.push_back(stage::Clut(Clut(std::vector<std::size_t>(in, grid), out, std::move(values))));
    t.stages.push_back(stage::Curves{std::vector<Curve>(out, two_point())});
    return t;
}

float grid_coordinate(std::size_t i, std::size_t n) {
    return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
}

float clamp01f(double v) { return static_cast<float>(std::min(std::max(v, 0.0), 1.0)); }

}  // namespace

Profile synthesize_cmyk_profile(const CmykSynthConfig& config) {
    const InkModel model(config.dot_gain);

    // AToB: C slowest, K fastest; Lab in the legacy 16-bit encoding.
    const std::size_t na = config.atob_grid;
    std::vector<float> atob;
    atob.reserve(na * na * na * na * 3);
    for (std::size_t c = 0; c < na; ++c) {
        for (std::size_t m = 0; m < na; ++m) {
            for (std::size_t y = 0; y < na; ++y) {
                for (std::size_t k = 0; k < na; ++k) {
                    const Lab lab = model.lab(grid_coordinate(c, na), grid_coordinate(m, na), grid_coordinate(y, na),
                                              grid_coordinate(k, na));
                    atob.push_back(clamp01f(lab[0] / 100.390625));
                    atob.push_back(clamp01f((lab[1] + 128.0) * 256.0 / 65535.0));
                    atob.push_back(clamp01f((lab[2] + 128.0) * 256.0 / 65535.0));
                }
            }
        }
    }

    const GamutBoundary boundary = GamutBoundary::compute(model, config.tac);

    // BToA: rows (L index, a index), each solved along b with a warm start,
    // one row per job; the perceptual rows first, then the colorimetric ones.
    const std::size_t n = config.btoa_grid;
    const std::size_t rows = n * n;
    const double last = n > 1 ? static_cast<double>(n - 1) : 1.0;
    std::vector<float> perceptual(rows * n * 4), colorimetric(rows * n * 4);
    core::parallel_for(2 * rows, [&](std::size_t job) {
        const bool is_perceptual = job < rows;
        const std::size_t row = is_perceptual ? job : job - rows;
        const std::size_t il = row / n, ia = row % n;
        float* out = (is_perceptual ? perceptual : colorimetric).data() + row * n * 4;
        std::optional<Cmy> warm;
        for (std::size_t ib = 0; ib < n; ++ib) {
            const double l = static_cast<double>(il) / last * 100.0 * 65535.0 / 65280.0;
            const double a = static_cast<double>(ia) / last * 65535.0 / 256.0 - 128.0;
            const double b = static_cast<double>(ib) / last * 65535.0 / 256.0 - 128.0;
            Lab target{l, a, b};
            if (is_perceptual) {
                const double lp = (100.0 - boundary.darkest_l) * std::min(l, 100.0) / 100.0 + boundary.darkest_l;
                double chroma = std::hypot(a, b);
                if (chroma < 1e-9) {
                    target = {lp, 0.0, 0.0};
                } else {
                    const double h = std::atan2(b, a);
                    const double hp = h < 0.0 ? h + kTwoPi : h;
                    const double cmax = boundary.chroma_at(lp, hp);
                    const double knee = 0.8 * cmax;
                    if (chroma > knee) chroma = knee + (cmax - knee) * std::tanh((chroma - knee) / (cmax - knee));
                    target = {lp, chroma * std::cos(h), chroma * std::sin(h)};
                }
            }
            const CmykSolution s = lab_to_cmyk(model, config, target, warm);
            for (int j = 0; j < 4; ++j) out[ib * 4 + j] = static_cast<float>(s.cmyk[j]);
            warm = Cmy{s.cmyk[0], s.cmyk[1], s.cmyk[2]};
        }
    });

    Profile p;
    p.profile_class = ProfileClass::Output;
    p.color_space = ColorSpace::Cmyk;
    p.pcs_is_lab = true;
    p.version_major = 4;
    p.version_minor = 0x30;
    p.rendering_intent = 0;
    p.description = config.description;
    p.copyright = std::string(kBuiltinCopyright);
    const Xyz& paper = model.paper();
    p.white_point = {round_s15fixed16(paper[0]), round_s15fixed16(paper[1]), round_s15fixed16(paper[2])};
    const LutTag a2b = lut16_tag(4, 3, na, std::move(atob));
    const LutTag perc = lut16_tag(3, 4, n, std::move(perceptual));
    const LutTag colo = lut16_tag(3, 4, n, std::move(colorimetric));
    p.a_to_b = {a2b, a2b, a2b};
    p.b_to_a = {perc, colo, perc};
    return std::move(p).refresh_icc_bytes();
}

}  // namespace lf::cms
