#include "ops/lens/lens_profile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include <fmt/format.h>

namespace lf::ops {
namespace {

// The calibrations around f: the nearest at or below and at or above (the
// earlier entry among equals), and the fraction between them.
struct Bracket {
    std::size_t lo = 0;
    std::size_t hi = 0;
    double t = 0.0;
    bool found = false;
};

template <class Get>
Bracket bracket(std::size_t n, double f, Get key) {
    Bracket b;
    if (n == 0) return b;
    std::optional<std::size_t> lo;
    std::optional<std::size_t> hi;
    for (std::size_t i = 0; i < n; ++i) {
        const double k = key(i);
        if (k <= f && (!lo || k > key(*lo))) lo = i;
        if (k >= f && (!hi || k < key(*hi))) hi = i;
    }
    b.found = true;
    if (lo && hi) {
        b.lo = *lo;
        b.hi = *hi;
        const double a = key(*lo), c = key(*hi);
        b.t = c > a ? std::clamp((f - a) / (c - a), 0.0, 1.0) : 0.0;
    } else if (lo || hi) {
        b.lo = b.hi = lo ? *lo : *hi;
    } else {
        b.lo = b.hi = 0;
    }
    return b;
}

template <std::size_t N>
std::array<double, N> lerp(const std::array<double, N>& a, const std::array<double, N>& b, double t) {
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = a[i] + t * (b[i] - a[i]);
    return out;
}

std::optional<DistortionModel> model_of(double stored) {
    const double m = stored == stored ? std::trunc(stored) : 0.0;
    if (m == 0.0) return DistortionModel::Poly3;
    if (m == 1.0) return DistortionModel::Poly5;
    if (m == 2.0) return DistortionModel::PtLens;
    return std::nullopt;
}

}  // namespace

std::optional<LensDistortion> distortion_at_focal(const LensProfile& lens, double focal) {
    const auto& d = lens.distortion;
    const Bracket b = bracket(d.size(), focal, [&](std::size_t i) { return d[i].focal; });
    if (!b.found) return std::nullopt;
    const auto& lo = d[b.lo];
    const auto& hi = d[b.hi];
    const auto mlo = model_of(lo.model);
    const auto mhi = model_of(hi.model);
    if (!mlo || !mhi) return std::nullopt;
    if (*mlo == *mhi) return LensDistortion{*mlo, lerp(lo.k, hi.k, b.t)};
    return b.t < 0.5 ? LensDistortion{*mlo, lo.k} : LensDistortion{*mhi, hi.k};
}

std::optional<std::array<double, 6>> tca_at_focal(const LensProfile& lens, double focal) {
    const auto& c = lens.tca;
    const Bracket b = bracket(c.size(), focal, [&](std::size_t i) { return c[i].focal; });
    if (!b.found) return std::nullopt;
    return lerp(c[b.lo].k, c[b.hi].k, b.t);
}

std::optional<std::array<double, 3>> vignetting_at(const LensProfile& lens, double focal, double aperture) {
    std::optional<double> far;
    for (const auto& v : lens.vignetting) {
        if (v.distance == v.distance && (!far || v.distance > *far)) far = v.distance;
    }
    std::vector<const VignettingCalibration*> kept;
    for (const auto& v : lens.vignetting) {
        if (far && v.distance == *far) kept.push_back(&v);
    }
    const Bracket b = bracket(kept.size(), focal, [&](std::size_t i) { return kept[i]->focal; });
    if (!b.found) return std::nullopt;
    auto at_focal = [&](double fl) -> std::optional<std::array<double, 3>> {
        std::vector<const VignettingCalibration*> same;
        for (const auto* v : kept) {
            if (v->focal == fl) same.push_back(v);
        }
        const Bracket a = bracket(same.size(), aperture, [&](std::size_t i) { return same[i]->aperture; });
        if (!a.found) return std::nullopt;
        return lerp(same[a.lo]->k, same[a.hi]->k, a.t);
    };
    const auto kl = at_focal(kept[b.lo]->focal);
    const auto kh = at_focal(kept[b.hi]->focal);
    if (!kl || !kh) return std::nullopt;
    return lerp(*kl, *kh, b.t);
}

std::string tokenize_lens_name(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    std::string out;
    while (in >> word) {
        for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::string lens_display_name(const LensProfile& lens) {
    if (lens.maker.empty()) return lens.model;
    const std::string maker = tokenize_lens_name(lens.maker);
    const std::string model = tokenize_lens_name(lens.model);
    if (model.starts_with(maker)) return lens.model;
    return lens.maker + " " + lens.model;
}

LensEvaluation lens_profile_at(const LensProfile& lens, double focal, double aperture,
                               std::optional<double> image_crop_factor) {
    LensEvaluation e;
    e.tca = tca_at_focal(lens, focal);
    e.vignetting = vignetting_at(lens, focal, aperture);
    e.name = lens_display_name(lens);
    e.distortion = distortion_at_focal(lens, focal);
    e.calibration_crop_factor = lens.crop_factor > 0.0 ? lens.crop_factor : 1.0;
    e.calibration_aspect_ratio = lens.aspect_ratio > 0.0 ? lens.aspect_ratio : 1.5;
    e.image_crop_factor =
        image_crop_factor && *image_crop_factor > 0.0 ? *image_crop_factor : e.calibration_crop_factor;
    return e;
}

GenericLensProfile generic_lens_profile(double focal) {
    struct Row {
        double focal, k1, k2, q1, q2;
    };
    static constexpr Row kRows[] = {{12, -0.16, 0.04, -0.6, 0.15},  {16, -0.11, 0.025, -0.5, 0.12},
                                    {24, -0.06, 0.012, -0.38, 0.08}, {35, -0.025, 0.004, -0.28, 0.05},
                                    {50, 0, 0, -0.22, 0.04},         {85, 0.012, 0, -0.16, 0.02},
                                    {200, 0.02, 0, -0.1, 0.01}};
    const double fc = focal == focal ? std::clamp(focal, 12.0, 200.0) : 12.0;
    std::size_t i = 0;
    while (i < 5 && fc > kRows[i + 1].focal) ++i;
    const Row& a = kRows[i];
    const Row& b = kRows[i + 1];
    const double u = (std::log(fc) - std::log(a.focal)) / (std::log(b.focal) - std::log(a.focal));
    GenericLensProfile g;
    g.name = fmt::format("Generic Lens ({:.0f} mm equivalent)", focal);
    g.k1 = a.k1 + u * (b.k1 - a.k1);
    g.k2 = a.k2 + u * (b.k2 - a.k2);
    g.q1 = a.q1 + u * (b.q1 - a.q1);
    g.q2 = a.q2 + u * (b.q2 - a.q2);
    return g;
}

}  // namespace lf::ops
