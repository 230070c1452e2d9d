#include "cms/pipeline.h"

#include <cmath>

#include "core/panic.h"

namespace lf::cms {

namespace {

constexpr float kEpsilon = 0.008856452f;
constexpr float kKappa = 903.2963f;
// The profile connection white. The fixed sRGB/Lab conversions of
// color/convert.cpp keep the white of their Bradford-adapted matrices
// (0.96422, 1, 0.82521); the two must not be merged (see there).
constexpr float kWhiteX = 0.9642f;
constexpr float kWhiteY = 1.0f;
constexpr float kWhiteZ = 0.8249f;
constexpr float kV2L = 100.390625f;
constexpr float kV2Ab = 255.99609375f;
constexpr float kXyzIcc = 1.999969482421875f;

inline float clamp01(float v) {
    float x = v > 0.0f ? v : 0.0f;  // max with 0 first (NaN gives 0), then min with 1
    return x < 1.0f ? x : 1.0f;
}

inline float lab_t(float f) {
    const float f3 = f * f * f;
    return f3 > kEpsilon ? f3 : (116.0f * f - 16.0f) / kKappa;
}

inline float lab_f(float t) { return t > kEpsilon ? std::cbrt(t) : (t * kKappa + 16.0f) / 116.0f; }

inline float non_negative(float v) { return v > 0.0f ? v : 0.0f; }

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

bool is_identity_3x3(const stage::Matrix& m) {
    if (m.rows != 3 || m.cols != 3 || m.coefficients.size() < 9 || m.offsets.size() < 3) return false;
    for (std::size_t r = 0; r < 3; ++r) {
        if (!(std::fabs(m.offsets[r]) < 1e-12)) return false;
    }
    for (std::size_t k = 0; k < 9; ++k) {
        const double want = k % 4 == 0 ? 1.0 : 0.0;
        if (!(std::fabs(m.coefficients[k] - want) < 1e-12)) return false;
    }
    return true;
}

bool is_identity_stage(const Stage& s) {
    if (const auto* c = std::get_if<stage::Curves>(&s)) {
        for (const Curve& cv : c->curves) {
            if (!cv.is_identity()) return false;
        }
        return true;
    }
    if (const auto* c = std::get_if<stage::InverseCurves>(&s)) {
        for (const Curve& cv : c->curves) {
            if (!cv.is_identity()) return false;
        }
        return true;
    }
    if (const auto* m = std::get_if<stage::Matrix>(&s)) return is_identity_3x3(*m);
    return false;
}

// The index of the stage kind that undoes kind `k`, or -1.
int inverse_kind(std::size_t k) {
    switch (k) {
        case 4: return 5;
        case 5: return 4;
        case 6: return 7;
        case 7: return 6;
        case 8: return 9;
        case 9: return 8;
        case 10: return 11;
        case 11: return 10;
        default: return -1;
    }
}

bool is_3x3(const Stage& s) {
    const auto* m = std::get_if<stage::Matrix>(&s);
    return m != nullptr && m->rows == 3 && m->cols == 3;
}

}  // namespace

stage::Matrix stage::Matrix::from_3x3(const std::array<double, 9>& m) {
    return Matrix{std::vector<double>(m.begin(), m.end()), std::vector<double>(3, 0.0), 3, 3};
}

void eval_stages(std::span<const Stage> stages, float (&v)[kMaxPipelineChannels], std::size_t& n) {
    for (const Stage& s : stages) {
        std::visit(
            Overloaded{
                [&](const stage::Curves& c) {
                    const std::size_t m = std::min(c.curves.size(), kMaxPipelineChannels);
                    for (std::size_t i = 0; i < m; ++i) v[i] = c.curves[i].eval_f32(v[i]);
                },
                [&](const stage::InverseCurves& c) {
                    const std::size_t m = std::min(c.curves.size(), kMaxPipelineChannels);
                    for (std::size_t i = 0; i < m; ++i) v[i] = c.curves[i].eval_inverse_f32(v[i]);
                },
                [&](const stage::Matrix& m) {
                    if (m.rows > kMaxPipelineChannels) panic_index(m.rows - 1, kMaxPipelineChannels);
                    if (m.cols > kMaxPipelineChannels) panic_index(m.cols - 1, kMaxPipelineChannels);
                    if (m.coefficients.size() < m.rows * m.cols) {
                        panic_index(m.rows * m.cols - 1, m.coefficients.size());
                    }
                    if (m.offsets.size() < m.rows) panic_index(m.rows - 1, m.offsets.size());
                    double in[kMaxPipelineChannels];
                    for (std::size_t i = 0; i < kMaxPipelineChannels; ++i) in[i] = v[i];
                    float out[kMaxPipelineChannels];
                    for (std::size_t j = 0; j < m.rows; ++j) {
                        const double* row = m.coefficients.data() + j * m.cols;
                        double acc;
                        if (m.cols == 0) {
                            acc = m.offsets[j];
                        } else {
                            acc = row[0] * in[0] + m.offsets[j];
                            for (std::size_t k = 1; k < m.cols; ++k) acc += row[k] * in[k];
                        }
                        out[j] = static_cast<float>(acc);
                    }
                    for (std::size_t j = 0; j < m.rows; ++j) v[j] = out[j];
                    n = m.rows;
                },
                [&](const stage::Clut& c) {
                    const cms::Clut& t = *c.table;
                    float tmp[kMaxPipelineChannels] = {};
                    for (std::size_t i = 0; i < n && i < kMaxPipelineChannels; ++i) tmp[i] = v[i];
                    float out[kMaxPipelineChannels];
                    if (c.trilinear && t.inputs() == 3) {
                        t.eval_trilinear(std::span<const float>(tmp, kMaxPipelineChannels),
                                         std::span<float>(out, t.outputs()));
                    } else {
                        t.eval(std::span<const float>(tmp, kMaxPipelineChannels), std::span<float>(out, t.outputs()));
                    }
                    for (std::size_t k = 0; k < t.outputs(); ++k) v[k] = out[k];
                    n = t.outputs();
                },
                [&](const stage::LabToXyz&) {
                    const float fy = (v[0] + 16.0f) / 116.0f;
                    const float fx = fy + v[1] / 500.0f;
                    const float fz = fy - v[2] / 200.0f;
                    v[0] = lab_t(fx) * kWhiteX;
                    v[1] = lab_t(fy) * kWhiteY;
                    v[2] = lab_t(fz) * kWhiteZ;
                    n = 3;
                },
                [&](const stage::XyzToLab&) {
                    const float fx = lab_f(non_negative(v[0]) / kWhiteX);
                    const float fy = lab_f(non_negative(v[1]));
                    const float fz = lab_f(non_negative(v[2]) / kWhiteZ);
                    v[0] = 116.0f * fy - 16.0f;
                    v[1] = 500.0f * (fx - fy);
                    v[2] = 200.0f * (fy - fz);
                    n = 3;
                },
                [&](const stage::LabFromV4&) {
                    v[0] = 100.0f * v[0];
                    v[1] = 255.0f * v[1] - 128.0f;
                    v[2] = 255.0f * v[2] - 128.0f;
                    n = 3;
                },
                [&](const stage::LabToV4&) {
                    v[0] = clamp01(v[0] / 100.0f);
                    v[1] = clamp01((v[1] + 128.0f) / 255.0f);
                    v[2] = clamp01((v[2] + 128.0f) / 255.0f);
                    n = 3;
                },
                [&](const stage::LabFromV2&) {
                    v[0] = kV2L * v[0];
                    v[1] = kV2Ab * v[1] - 128.0f;
                    v[2] = kV2Ab * v[2] - 128.0f;
                    n = 3;
                },
                [&](const stage::LabToV2&) {
                    v[0] = clamp01(v[0] / kV2L);
                    v[1] = clamp01((v[1] + 128.0f) / kV2Ab);
                    v[2] = clamp01((v[2] + 128.0f) / kV2Ab);
                    n = 3;
                },
                [&](const stage::XyzFromIcc&) {
                    for (int i = 0; i < 3; ++i) v[i] *= kXyzIcc;
                    n = 3;
                },
                [&](const stage::XyzToIcc&) {
                    for (int i = 0; i < 3; ++i) v[i] = clamp01(v[i] / kXyzIcc);
                    n = 3;
                },
                [&](const stage::Clamp&) {
                    for (std::size_t i = 0; i < n && i < kMaxPipelineChannels; ++i) v[i] = clamp01(v[i]);
                },
            },
            s);
    }
}

std::size_t stages_out_channels(std::span<const Stage> stages, std::size_t in) {
    std::size_t out = in;
    for (const Stage& s : stages) {
        if (const auto* m = std::get_if<stage::Matrix>(&s)) out = m->rows;
        if (const auto* c = std::get_if<stage::Clut>(&s)) out = c->table->outputs();
    }
    return out;
}

void Pipeline::eval(std::span<const float> input, std::span<float> output) const {
    if (in_channels > kMaxPipelineChannels) panic_index(in_channels - 1, kMaxPipelineChannels);
    if (input.size() < in_channels) panic_index(in_channels - 1, input.size());
    float v[kMaxPipelineChannels] = {};
    for (std::size_t i = 0; i < in_channels; ++i) v[i] = input[i];
    std::size_t n = in_channels;
    eval_stages(stages, v, n);
    if (out_channels > kMaxPipelineChannels) panic_index(out_channels - 1, kMaxPipelineChannels);
    if (output.size() < out_channels) panic_index(out_channels - 1, output.size());
    for (std::size_t i = 0; i < out_channels; ++i) output[i] = v[i];
}

std::vector<Stage> simplify_stages(std::vector<Stage> stages) {
    std::vector<Stage> out;
    out.reserve(stages.size());
    for (Stage& s : stages) {
        if (is_identity_stage(s)) continue;
        if (!out.empty()) {
            const int inv = inverse_kind(s.index());
            if (inv >= 0 && out.back().index() == static_cast<std::size_t>(inv)) {
                out.pop_back();
                continue;
            }
            if (is_3x3(s) && is_3x3(out.back())) {
                auto& p = std::get<stage::Matrix>(out.back());
                const auto& m = std::get<stage::Matrix>(s);
                if (p.coefficients.size() < 9) panic_index(8, p.coefficients.size());
                if (m.coefficients.size() < 9) panic_index(8, m.coefficients.size());
                if (p.offsets.size() < 3) panic_index(2, p.offsets.size());
                if (m.offsets.size() < 3) panic_index(2, m.offsets.size());
                std::vector<double> coef(9), off(3);
                for (std::size_t r = 0; r < 3; ++r) {
                    for (std::size_t c = 0; c < 3; ++c) {
                        coef[r * 3 + c] = m.coefficients[r * 3 + 0] * p.coefficients[0 * 3 + c] +
                                          m.coefficients[r * 3 + 1] * p.coefficients[1 * 3 + c] +
                                          m.coefficients[r * 3 + 2] * p.coefficients[2 * 3 + c];
                    }
                    off[r] = m.coefficients[r * 3 + 0] * p.offsets[0] + m.coefficients[r * 3 + 1] * p.offsets[1] +
                             m.coefficients[r * 3 + 2] * p.offsets[2] + m.offsets[r];
                }
                p.coefficients = std::move(coef);
                p.offsets = std::move(off);
                continue;
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

void Pipeline::simplify() { stages = simplify_stages(std::move(stages)); }

}  // namespace lf::cms
