// Building colour transforms: profile sides, the PCS joint (absolute
// colorimetric scaling, black-point compensation), precomputation and the
// white node.

#include "cms/transform.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/panic.h"
#include "core/parallel.h"

namespace lf::cms {

namespace {

// AToB/BToA tag index by intent: perceptual 0, relative 1, saturation 2, absolute 1.
std::size_t tag_index(RenderingIntent intent) {
    switch (intent) {
        case RenderingIntent::Perceptual: return 0;
        case RenderingIntent::RelativeColorimetric: return 1;
        case RenderingIntent::Saturation: return 2;
        case RenderingIntent::AbsoluteColorimetric: return 1;
    }
    return 1;
}

const LutTag* choose_tag(const std::array<std::optional<LutTag>, 3>& tags, RenderingIntent intent) {
    const std::size_t i = tag_index(intent);
    if (tags[i]) return &*tags[i];
    if (tags[0]) return &*tags[0];
    return nullptr;
}

bool has_any(const std::array<std::optional<LutTag>, 3>& tags) { return tags[0] || tags[1] || tags[2]; }

bool is_link_like(const Profile& p) {
    const auto k = p.profile_class.kind;
    return k == ProfileClass::Kind::DeviceLink || k == ProfileClass::Kind::Abstract ||
           k == ProfileClass::Kind::NamedColor;
}

stage::Matrix diagonal(double sx, double sy, double sz, std::array<double, 3> offsets) {
    stage::Matrix m = stage::Matrix::from_3x3({sx, 0, 0, 0, sy, 0, 0, 0, sz});
    m.offsets.assign(offsets.begin(), offsets.end());
    return m;
}

// Inverse of a 3x3 matrix by the adjugate; nothing when singular.
std::optional<std::array<double, 9>> invert3(const std::array<double, 9>& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    const double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    return std::array<double, 9>{A / det, D / det, G / det, B / det, E / det, H / det, C / det, F / det, I / det};
}

// The white used for absolute colorimetric scaling.
Xyz adaptation_white(const Profile& p) {
    if (p.version_major < 4 && p.profile_class == ProfileClass::Display) return kD50;
    return p.white_point;
}

double lab_l_to_y(double L) {
    const double g = (L + 16.0) / 116.0;
    const double g3 = g * g * g;
    return g3 > 216.0 / 24389.0 ? g3 : (116.0 * g - 16.0) / (24389.0 / 27.0);
}

// Marks the three-input lookup tables of a table indexed by Lab for
// trilinear interpolation (the stages share the tables; only the flag differs).
void interpolate_lab_indexed(std::span<Stage> stages) {
    for (Stage& s : stages) {
        if (auto* c = std::get_if<stage::Clut>(&s); c && c->table && c->table->inputs() == 3) c->trilinear = true;
    }
}

// Number of channels a stage list leaves, as ColorTransform::create counts it.
std::size_t out_count(const std::vector<Stage>& stages, std::size_t in) { return stages_out_channels(stages, in); }

}  // namespace

RenderingIntent intent_from_flags(std::uint32_t flags) {
    const std::uint32_t v = (flags >> 16) & 0xff;
    return v <= 3 ? static_cast<RenderingIntent>(v) : RenderingIntent::RelativeColorimetric;
}

std::vector<float> device_white(const ColorSpace& cs) {
    switch (cs.kind) {
        case ColorSpace::Kind::Lab: return {1.0f, 0.5f, 0.5f};
        case ColorSpace::Kind::Rgb: return {1.0f, 1.0f, 1.0f};
        case ColorSpace::Kind::Gray: return {1.0f};
        case ColorSpace::Kind::Cmyk: return {0.0f, 0.0f, 0.0f, 0.0f};
        case ColorSpace::Kind::Cmy: return {0.0f, 0.0f, 0.0f};
        default: return {};
    }
}

IccResult<ProfileSide> device_to_pcs(const Profile& p, RenderingIntent intent) {
    ProfileSide side;
    if (const LutTag* tag = choose_tag(p.a_to_b, intent)) {
        // Lab data enters a lut16 table in the legacy 16-bit encoding.
        const bool lab_data = p.color_space.kind == ColorSpace::Kind::Lab;
        if (lab_data && tag->kind == LutKind::Lut16) {
            side.stages.emplace_back(stage::LabFromV4{});
            side.stages.emplace_back(stage::LabToV2{});
        }
        const std::size_t first = side.stages.size();
        side.stages.insert(side.stages.end(), tag->stages.begin(), tag->stages.end());
        if (lab_data) interpolate_lab_indexed(std::span<Stage>(side.stages).subspan(first));
        side.pcs_is_lab = p.pcs_is_lab;
        if (p.pcs_is_lab) {
            if (tag->kind == LutKind::Lut16) {
                side.stages.emplace_back(stage::LabFromV2{});
            } else {
                side.stages.emplace_back(stage::LabFromV4{});
            }
        } else {
            side.stages.emplace_back(stage::XyzFromIcc{});
        }
        return side;
    }
    switch (p.color_space.kind) {
        case ColorSpace::Kind::Xyz:
            side.stages.emplace_back(stage::XyzFromIcc{});
            side.pcs_is_lab = false;
            return side;
        case ColorSpace::Kind::Lab:
            side.stages.emplace_back(stage::LabFromV4{});
            side.pcs_is_lab = true;
            return side;
        case ColorSpace::Kind::Rgb:
            if (!p.colorant_matrix || !p.rgb_trc) {
                return fail(IccError::unsupported("RGB profile without matrix/TRC or AToB tags"));
            }
            side.stages.emplace_back(stage::Curves{{(*p.rgb_trc)[0], (*p.rgb_trc)[1], (*p.rgb_trc)[2]}});
            side.stages.emplace_back(stage::Matrix::from_3x3(*p.colorant_matrix));
            side.pcs_is_lab = false;
            return side;
        case ColorSpace::Kind::Gray:
            if (!p.gray_trc) return fail(IccError::unsupported("gray profile without kTRC"));
            side.stages.emplace_back(stage::Curves{{*p.gray_trc}});
            if (p.pcs_is_lab) {
                side.stages.emplace_back(stage::Matrix{{100.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 3, 1});
            } else {
                side.stages.emplace_back(stage::Matrix{{kD50X, kD50Y, kD50Z}, {0.0, 0.0, 0.0}, 3, 1});
            }
            side.pcs_is_lab = p.pcs_is_lab;
            return side;
        default:
            return fail(IccError::unsupported(p.color_space.name() + " profile without AToB tags"));
    }
}

IccResult<ProfileSide> pcs_to_device(const Profile& p, RenderingIntent intent) {
    ProfileSide side;
    if (const LutTag* tag = choose_tag(p.b_to_a, intent)) {
        side.pcs_is_lab = p.pcs_is_lab;
        if (p.pcs_is_lab) {
            if (tag->kind == LutKind::Lut16) {
                side.stages.emplace_back(stage::LabToV2{});
            } else {
                side.stages.emplace_back(stage::LabToV4{});
            }
        } else {
            side.stages.emplace_back(stage::XyzToIcc{});
        }
        std::vector<Stage> own = tag->stages;
        if (p.pcs_is_lab) interpolate_lab_indexed(own);
        side.stages.insert(side.stages.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
        // Lab data leaves a lut16 table in the legacy 16-bit encoding.
        if (p.color_space.kind == ColorSpace::Kind::Lab && tag->kind == LutKind::Lut16) {
            side.stages.emplace_back(stage::LabFromV2{});
            side.stages.emplace_back(stage::LabToV4{});
        }
        return side;
    }
    switch (p.color_space.kind) {
        case ColorSpace::Kind::Xyz:
            side.stages.emplace_back(stage::XyzToIcc{});
            side.pcs_is_lab = false;
            return side;
        case ColorSpace::Kind::Lab:
            side.stages.emplace_back(stage::LabToV4{});
            side.pcs_is_lab = true;
            return side;
        case ColorSpace::Kind::Rgb: {
            if (!p.colorant_matrix || !p.rgb_trc) {
                return fail(IccError::unsupported("RGB profile without matrix/TRC or BToA tags"));
            }
            const auto inv = invert3(*p.colorant_matrix);
            if (!inv) return fail(IccError::invalid("singular colorant matrix"));
            side.stages.emplace_back(stage::Matrix::from_3x3(*inv));
            side.stages.emplace_back(stage::InverseCurves{{(*p.rgb_trc)[0], (*p.rgb_trc)[1], (*p.rgb_trc)[2]}});
            side.pcs_is_lab = false;
            return side;
        }
        case ColorSpace::Kind::Gray:
            if (!p.gray_trc) return fail(IccError::unsupported("gray profile without kTRC"));
            if (p.pcs_is_lab) {
                side.stages.emplace_back(stage::Matrix{{0.01, 0.0, 0.0}, {0.0}, 1, 3});
            } else {
                side.stages.emplace_back(stage::Matrix{{0.0, 1.0, 0.0}, {0.0}, 1, 3});
            }
            side.stages.emplace_back(stage::InverseCurves{{*p.gray_trc}});
            side.pcs_is_lab = p.pcs_is_lab;
            return side;
        default:
            return fail(IccError::unsupported(p.color_space.name() + " profile without BToA tags"));
    }
}

double black_point_luminance(const ProfileSide& side, std::span<const float> device) {
    float v[kMaxPipelineChannels] = {};
    const std::size_t n_in = std::min(device.size(), kMaxPipelineChannels);
    for (std::size_t i = 0; i < n_in; ++i) v[i] = device[i];
    std::size_t n = n_in;
    eval_stages(side.stages, v, n);
    double y = side.pcs_is_lab ? lab_l_to_y(static_cast<double>(v[0])) : static_cast<double>(v[1]);
    if (!(y > 0.0)) y = 0.0;  // NaN reads as 0
    return y < 0.5 ? y : 0.5;
}

namespace {

bool perceptual_like(RenderingIntent intent) {
    return intent == RenderingIntent::Perceptual || intent == RenderingIntent::Saturation;
}

// A version-2 profile whose conversions for this intent are lookup tables in
// both directions, on device data a black point can be found for.
bool v2_table_profile(const Profile& p, RenderingIntent intent) {
    const auto cs = p.color_space.kind;
    const bool device = cs == ColorSpace::Kind::Rgb || cs == ColorSpace::Kind::Cmyk || cs == ColorSpace::Kind::Gray ||
                        cs == ColorSpace::Kind::Cmy;
    const std::size_t i = tag_index(intent);
    return device && p.version_major < 4 && p.a_to_b[i] && p.b_to_a[i];
}

// The darkest colour the device can be asked for.
std::vector<float> device_black(const ColorSpace& cs) {
    std::vector<float> v = device_white(cs);
    for (float& x : v) x = 1.0f - x;
    return v;
}

// Lab (real units) through the PCS-to-device and back through the
// device-to-PCS tables of one intent: the round trip of a profile's gamut.
struct RoundTrip {
    std::vector<Stage> stages;

    static IccResult<RoundTrip> make(const Profile& p, RenderingIntent intent) {
        auto back = pcs_to_device(p, intent);
        if (!back) return fail(std::move(back.error()));
        auto forth = device_to_pcs(p, intent);
        if (!forth) return fail(std::move(forth.error()));
        RoundTrip r;
        if (!back->pcs_is_lab) r.stages.emplace_back(stage::LabToXyz{});
        r.stages.insert(r.stages.end(), back->stages.begin(), back->stages.end());
        r.stages.insert(r.stages.end(), forth->stages.begin(), forth->stages.end());
        if (!forth->pcs_is_lab) r.stages.emplace_back(stage::XyzToLab{});
        return r;
    }

    double lightness(double L, double a, double b) const {
        float v[kMaxPipelineChannels] = {static_cast<float>(L), static_cast<float>(a), static_cast<float>(b)};
        std::size_t n = 3;
        eval_stages(stages, v, n);
        return static_cast<double>(v[0]);
    }
};

double clamp_black_y(double y) {
    if (!(y > 0.0)) return 0.0;  // NaN reads as 0
    return y < 0.5 ? y : 0.5;
}

// The lightness where the least-squares quadratic through (x, y) reaches 0,
// limited to 0..50; 0 when there is no such root.
double quadratic_root(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = x.size();
    if (n < 4) return 0.0;
    double sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, syx = 0, syx2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = x[i], yi = y[i];
        sx += xi;
        sx2 += xi * xi;
        sx3 += xi * xi * xi;
        sx4 += xi * xi * xi * xi;
        sy += yi;
        syx += yi * xi;
        syx2 += yi * xi * xi;
    }
    // Normal equations for y = c + b x + a x^2, solved by Cramer's rule.
    const double m[9] = {static_cast<double>(n), sx, sx2, sx, sx2, sx3, sx2, sx3, sx4};
    const double v[3] = {sy, syx, syx2};
    auto det3 = [](const double* k) {
        return k[0] * (k[4] * k[8] - k[5] * k[7]) - k[1] * (k[3] * k[8] - k[5] * k[6]) +
               k[2] * (k[3] * k[7] - k[4] * k[6]);
    };
    const double d = det3(m);
    if (!std::isfinite(d) || std::fabs(d) < 1e-300) return 0.0;
    double sol[3];
    for (int c = 0; c < 3; ++c) {
        double k[9];
        for (int e = 0; e < 9; ++e) k[e] = (e % 3 == c) ? v[e / 3] : m[e];
        sol[c] = det3(k) / d;
    }
    const double cc = sol[0], b = sol[1], a = sol[2];
    if (std::fabs(a) < 1e-10) {
        if (std::fabs(b) < 1e-10) return 0.0;
        return std::clamp(-cc / b, 0.0, 50.0);
    }
    const double disc = b * b - 4.0 * a * cc;
    if (!(disc > 0.0)) return 0.0;
    return std::clamp((-b + std::sqrt(disc)) / (2.0 * a), 0.0, 50.0);
}

}  // namespace

IccResult<double> detect_black_point(const Profile& p, RenderingIntent intent) {
    const auto cs = p.color_space.kind;
    if (cs == ColorSpace::Kind::Xyz || cs == ColorSpace::Kind::Lab) return 0.0;
    const bool any_atob = has_any(p.a_to_b);
    if (any_atob && p.version_major >= 4 && perceptual_like(intent)) {
        return 0.0034731;
    }
    // A version-2 table profile's perceptual and saturation tables map to a
    // black of their own, which the colorimetric tables of an ink-limited
    // printer do not reach: the darkest device colour through the intent's
    // own table, as a neutral.
    if (perceptual_like(intent) && v2_table_profile(p, intent)) {
        auto side = device_to_pcs(p, intent);
        if (!side) return fail(std::move(side.error()));
        const std::vector<float> black = device_black(p.color_space);
        float v[kMaxPipelineChannels] = {};
        for (std::size_t i = 0; i < black.size() && i < kMaxPipelineChannels; ++i) v[i] = black[i];
        std::size_t n = black.size();
        eval_stages(side->stages, v, n);
        if (!side->pcs_is_lab) {
            std::vector<Stage> to_lab{stage::XyzToLab{}};
            eval_stages(to_lab, v, n);
        }
        const double L = std::min(static_cast<double>(v[0]), 50.0);
        return clamp_black_y(lab_l_to_y(L));
    }
    auto side = device_to_pcs(p, intent);
    if (!side) return fail(std::move(side.error()));
    const std::size_t channels = std::min(p.color_space.channels(), kMaxPipelineChannels);
    if (!any_atob || cs == ColorSpace::Kind::Rgb || cs == ColorSpace::Kind::Gray) {
        const std::vector<float> zero(channels, 0.0f);
        return black_point_luminance(*side, zero);
    }
    const RenderingIntent probe_intent =
        intent == RenderingIntent::Saturation ? RenderingIntent::Saturation : RenderingIntent::RelativeColorimetric;
    auto back = pcs_to_device(p, probe_intent);
    if (!back) {
        const std::vector<float> ones(channels, 1.0f);
        return black_point_luminance(*side, ones);
    }
    std::vector<Stage> probe;
    if (!back->pcs_is_lab) probe.emplace_back(stage::LabToXyz{});
    probe.insert(probe.end(), back->stages.begin(), back->stages.end());
    float v[kMaxPipelineChannels] = {};  // Lab (0, 0, 0)
    std::size_t n = 3;
    eval_stages(probe, v, n);
    return black_point_luminance(*side, std::span<const float>(v, channels));
}

IccResult<double> detect_destination_black_point(const Profile& p, RenderingIntent intent) {
    if (!perceptual_like(intent) || !v2_table_profile(p, intent)) return detect_black_point(p, intent);
    // The round trip Lab -> device -> Lab of the intent's tables along the
    // neutral axis: flat at the black the tables reach, then nearly straight
    // up to white. The black is where a quadratic fitted to the shadow part
    // of the ramp (3 % to 25 % of its range) meets the ramp's minimum.
    auto trip = RoundTrip::make(p, intent);
    if (!trip) return fail(std::move(trip.error()));
    std::array<double, 256> in{}, out{};
    for (std::size_t l = 0; l < 256; ++l) {
        in[l] = static_cast<double>(l) * 100.0 / 255.0;
        out[l] = trip->lightness(in[l], 0.0, 0.0);
    }
    for (std::size_t l = 254; l > 0; --l) out[l] = std::min(out[l], out[l + 1]);
    if (!(out[0] < out[255])) return 0.0;
    const double lo_l = out[0], range = out[255] - out[0];
    std::vector<double> xs, ys;
    for (std::size_t l = 0; l < 256; ++l) {
        const double y = (out[l] - lo_l) / range;
        if (y >= 0.03 && y < 0.25) {
            xs.push_back(in[l]);
            ys.push_back(y);
        }
    }
    if (xs.size() < 3) return 0.0;
    return clamp_black_y(lab_l_to_y(quadratic_root(xs, ys)));
}

IccResult<std::vector<Stage>> build_transform_pipeline(const Profile& source, const Profile& destination,
                                                       RenderingIntent intent, bool bpc) {
    for (const Profile* p : {&source, &destination}) {
        if (is_link_like(*p) && p->color_space.kind != ColorSpace::Kind::Lab) {
            return fail(IccError::unsupported(p->profile_class.name() +
                                              " profiles cannot be used as a source or destination"));
        }
    }
    auto src = device_to_pcs(source, intent);
    if (!src) return fail(std::move(src.error()));
    auto dst = pcs_to_device(destination, intent);
    if (!dst) return fail(std::move(dst.error()));

    std::optional<stage::Matrix> joint;
    if (intent == RenderingIntent::AbsoluteColorimetric) {
        const Xyz ws = adaptation_white(source);
        const Xyz wd = adaptation_white(destination);
        const double s[3] = {ws[0] / wd[0], ws[1] / wd[1], ws[2] / wd[2]};
        if (!(std::fabs(s[0] - 1.0) <= 1e-6 && std::fabs(s[1] - 1.0) <= 1e-6 && std::fabs(s[2] - 1.0) <= 1e-6)) {
            joint = diagonal(s[0], s[1], s[2], {0.0, 0.0, 0.0});
        }
    } else if (bpc) {
        auto bs = detect_black_point(source, intent);
        if (!bs) return fail(std::move(bs.error()));
        auto bd = detect_destination_black_point(destination, intent);
        if (!bd) return fail(std::move(bd.error()));
        const double Bs = *bs, Bd = *bd;
        if (!(std::fabs(Bs - Bd) < 1e-6)) {
            const double sx = (kD50X - kD50X * Bd) / (kD50X - kD50X * Bs);
            const double sy = (1.0 - Bd) / (1.0 - Bs);
            const double sz = (kD50Z - kD50Z * Bd) / (kD50Z - kD50Z * Bs);
            joint = diagonal(sx, sy, sz, {(1.0 - sx) * kD50X, 1.0 - sy, (1.0 - sz) * kD50Z});
        }
    }

    std::vector<Stage> out = std::move(src->stages);
    if (joint) {
        if (src->pcs_is_lab) out.emplace_back(stage::LabToXyz{});
        out.emplace_back(std::move(*joint));
        if (dst->pcs_is_lab) out.emplace_back(stage::XyzToLab{});
    } else if (src->pcs_is_lab && !dst->pcs_is_lab) {
        out.emplace_back(stage::LabToXyz{});
    } else if (!src->pcs_is_lab && dst->pcs_is_lab) {
        out.emplace_back(stage::XyzToLab{});
    }
    out.insert(out.end(), std::make_move_iterator(dst->stages.begin()), std::make_move_iterator(dst->stages.end()));
    return out;
}

IccResult<ColorTransform> ColorTransform::create(const Profile& source, const Profile& destination,
                                                 std::uint32_t flags) {
    const RenderingIntent intent = intent_from_flags(flags);
    auto stages = build_transform_pipeline(source, destination, intent, (flags & kFlagBlackPointCompensation) != 0);
    if (!stages) return fail(std::move(stages.error()));
    const std::size_t in = source.color_space.channels();
    const std::size_t out = out_count(*stages, in);
    ColorTransform t = from_pipeline(std::move(*stages), in, out, flags);

    // Pin the node of the source white to the destination white.
    if (intent == RenderingIntent::AbsoluteColorimetric) return t;
    auto* lattice = std::get_if<Lattice>(&t.kernel_);
    if (lattice == nullptr) return t;
    const std::vector<float> sw = device_white(source.color_space);
    const std::vector<float> dw = device_white(destination.color_space);
    if (sw.empty() || dw.empty()) return t;
    Clut& table = lattice->table;
    if (table.inputs() != sw.size() || table.outputs() != dw.size()) return t;
    if (!t.output_tables_.empty()) {
        const auto k = destination.color_space.kind;
        if (k != ColorSpace::Kind::Rgb && k != ColorSpace::Kind::Gray) return t;
    }
    std::size_t offset = 0;
    for (std::size_t i = sw.size(); i-- > 0;) {
        const std::size_t points = table.grid()[i];
        const double p = static_cast<double>(points - 1) * static_cast<double>(sw[i]);
        const double r = std::round(p);
        if (std::fabs(p - r) > 1e-6) return t;
        offset += static_cast<std::size_t>(r) * table.strides()[i];
    }
    auto& data = table.mutable_data();
    for (std::size_t k = 0; k < dw.size(); ++k) data[offset + k] = dw[k];
    return t;
}

IccResult<ColorTransform> ColorTransform::new_proofing(const Profile& source, const Profile& proof,
                                                       const Profile& display, RenderingIntent intent, bool bpc,
                                                       bool simulate_paper) {
    auto first = build_transform_pipeline(source, proof, intent, bpc);
    if (!first) return fail(std::move(first.error()));
    auto second = simulate_paper
                      ? build_transform_pipeline(proof, display, RenderingIntent::AbsoluteColorimetric, false)
                      : build_transform_pipeline(proof, display, RenderingIntent::RelativeColorimetric, true);
    if (!second) return fail(std::move(second.error()));
    std::vector<Stage> stages = std::move(*first);
    stages.emplace_back(stage::Clamp{});
    stages.insert(stages.end(), std::make_move_iterator(second->begin()), std::make_move_iterator(second->end()));
    const std::size_t in = source.color_space.channels();
    const std::size_t out = out_count(stages, in);
    const std::uint32_t flags =
        (static_cast<std::uint32_t>(intent) << 16) | kFlagExactFloat | (bpc ? kFlagBlackPointCompensation : 0u);
    return from_pipeline(std::move(stages), in, out, flags);
}

std::shared_ptr<const ColorTransform::ExactPlan> ColorTransform::build_exact_plan(const Pipeline& p) {
    auto plan = std::make_shared<ExactPlan>();
    plan->inverses.resize(p.stages.size());
    for (std::size_t i = 0; i < p.stages.size(); ++i) {
        const auto* inv = std::get_if<stage::InverseCurves>(&p.stages[i]);
        if (inv == nullptr) continue;
        auto& row = plan->inverses[i];
        row.resize(inv->curves.size());
        for (std::size_t c = 0; c < inv->curves.size(); ++c) {
            if (const auto* pc = std::get_if<Curve::Parametric>(&inv->curves[c].kind)) {
                row[c] = Curve::ParametricInverse::prepare(pc->type, pc->params);
            }
        }
    }
    return plan;
}

ColorTransform ColorTransform::from_pipeline(std::vector<Stage> stages, std::size_t in, std::size_t out,
                                             std::uint32_t flags) {
    ColorTransform t;
    t.in_ = in;
    t.out_ = out;
    t.flags_ = static_cast<std::uint16_t>(flags & 0xffff);
    t.intent_ = intent_from_flags(flags);
    t.pipeline_ = Pipeline{simplify_stages(std::move(stages)), in, out};

    t.exact_ = build_exact_plan(t.pipeline_);

    std::vector<Stage> work = t.pipeline_.stages;

    // Output tables from trailing inverse curves (and a clamp right before them).
    if (!work.empty() && out > 0) {
        if (const auto* inv = std::get_if<stage::InverseCurves>(&work.back()); inv && inv->curves.size() == out) {
            t.output_tables_.resize(out);
            for (std::size_t c = 0; c < out; ++c) {
                const Curve& curve = inv->curves[c];
                auto& table = t.output_tables_[c];
                for (std::size_t i = 0; i < 4096; ++i) {
                    const double x = static_cast<double>(i) / 4095.0;
                    double v = curve.eval_inverse(x * x * x * x);
                    v = v > 0.0 ? v : 0.0;  // NaN reads as 0
                    table[i] = static_cast<float>(v < 1.0 ? v : 1.0);
                }
            }
            work.pop_back();
            if (!work.empty() && std::holds_alternative<stage::Clamp>(work.back())) work.pop_back();
        }
    }

    // The kernel.
    const auto* first_curves = work.empty() ? nullptr : std::get_if<stage::Curves>(&work[0]);
    if (work.empty()) {
        t.kernel_ = Shaper{};
    } else if (work.size() == 1 && first_curves && first_curves->curves.size() == in) {
        t.kernel_ = Shaper::build(first_curves->curves, nullptr);
    } else if (work.size() == 1 && std::holds_alternative<stage::Matrix>(work[0])) {
        t.kernel_ = Shaper::build({}, &std::get<stage::Matrix>(work[0]));
    } else if (work.size() == 2 && first_curves && first_curves->curves.size() == in &&
               std::holds_alternative<stage::Matrix>(work[1])) {
        t.kernel_ = Shaper::build(first_curves->curves, &std::get<stage::Matrix>(work[1]));
    } else {
        bool has_clut = false;
        for (const Stage& s : work) has_clut = has_clut || std::holds_alternative<stage::Clut>(s);
        if (!has_clut || in < 1 || in > 4) {
            t.kernel_ = Direct{};
        } else {
            static constexpr std::size_t kPoints[5] = {0, 4096, 33, 33, 17};
            const std::size_t points = kPoints[in];
            const std::size_t lattice_out = stages_out_channels(work, in);
            if (lattice_out < 1 || lattice_out > Clut::kMaxChannels) panic("bad CLUT dimensions");
            std::size_t nodes = 1;
            for (std::size_t i = 0; i < in; ++i) nodes *= points;
            std::vector<float> data(nodes * lattice_out);
            const Pipeline sampler{work, in, lattice_out};
            // Every node is computed on its own, so the table does not depend
            // on how the rows are spread over threads.
            const std::size_t row = points;  // nodes of the last (fastest) input
            core::parallel_chunks(nodes, row * (in >= 3 ? points : 1), [&](std::size_t, std::size_t b, std::size_t e) {
                float x[4];
                for (std::size_t node = b; node < e; ++node) {
                    std::size_t rest = node;
                    for (std::size_t i = in; i-- > 0;) {
                        const std::size_t k = rest % points;
                        rest /= points;
                        x[i] = static_cast<float>(k) / static_cast<float>(points - 1);
                    }
                    sampler.eval(std::span<const float>(x, in), std::span<float>(&data[node * lattice_out], lattice_out));
                }
            });
            Clut table(std::vector<std::size_t>(in, points), lattice_out, std::move(data));
            if (in >= 2) {
                t.index_tables_.resize(in);
                for (std::size_t m = 0; m < in; ++m) {
                    const std::size_t stride = table.strides()[m];
                    for (std::size_t v = 0; v < 256; ++v) {
                        const float p = static_cast<float>(v) / 255.0f * static_cast<float>(points - 1);
                        std::size_t k = static_cast<std::size_t>(p);
                        if (k > points - 2) k = points - 2;
                        t.index_tables_[m][v] = {static_cast<std::uint32_t>(k * stride), p - static_cast<float>(k)};
                    }
                }
            }
            t.kernel_ = Lattice{std::move(table)};
        }
    }
    return t;
}

}  // namespace lf::cms
