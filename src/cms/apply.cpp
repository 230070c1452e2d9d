// Applying colour transforms to interleaved pixel buffers: per-pixel kernels,
// 8/16/32-bit runs, and the split into fixed chunks on the worker pool.

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define LF_CMS_SSE2 1
#endif

#include "cms/transform.h"
#include "core/panic.h"
#include "core/parallel.h"
#include "core/saturate.h"

namespace lf::cms {

namespace {

inline float clamp01(float v) {
    const float x = v > 0.0f ? v : 0.0f;  // NaN reads as 0
    return x < 1.0f ? x : 1.0f;
}

inline std::uint8_t quantize8(float v) {
    return static_cast<std::uint8_t>(static_cast<int>(clamp01(v) * 255.0f + 0.5f));
}

inline std::uint16_t quantize16(float v) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(clamp01(v) * 65535.0f + 0.5f));
}

// Linear lookup of a 4097-entry shaper table at x (extrapolating beyond 0..1).
inline float shaper_lookup(const std::array<float, 4097>& t, float x) {
    const float e = 4096.0f * x;
    const float f = std::floor(e);
    std::size_t k = f > 0.0f ? saturating_cast<std::size_t>(f) : 0;  // NaN and negatives give 0
    if (k > 4095) k = 4095;
    return t[k] + (t[k + 1] - t[k]) * (e - static_cast<float>(k));
}

// Lookup of an output table, sampled at (i/4095)^4, through the fourth root.
inline float output_lookup(const ColorTransform::OutputTable& t, float v) {
    const float c = clamp01(v);
    const float p = std::sqrt(std::sqrt(c)) * 4095.0f;
    std::size_t k = static_cast<std::size_t>(p);
    if (k > 4094) k = 4094;
    return t[k] + (t[k + 1] - t[k]) * (p - static_cast<float>(k));
}

inline void shaper_matrix(const Shaper::Matrix& m, const float* v, float* out) {
    for (std::size_t r = 0; r < m.rows; ++r) {
        const float* row = m.coefficients.data() + r * m.cols;
        float acc = m.offsets[r];
        for (std::size_t c = 0; c < m.cols; ++c) acc += row[c] * v[c];
        out[r] = acc;
    }
}

void check_channels(std::size_t in, std::size_t out) {
    if (in > kMaxPipelineChannels) panic_index(in - 1, kMaxPipelineChannels);
    if (out > kMaxPipelineChannels) panic_index(out - 1, kMaxPipelineChannels);
}

void check_strides(std::size_t in, std::size_t out, std::size_t ss, std::size_t ds) {
    if (ss == 0 || ds == 0) panic("pixel stride must be non-zero");
    if (ss < in || ds < out) panic("pixel stride smaller than the channel count");
    check_channels(in, out);
}

// Runs body(begin, end) over [0, pixels): on the calling thread below the
// threshold, else in fixed chunks on the pool.
template <class Body>
void split(std::size_t pixels, Body&& body) {
    if (pixels < ColorTransform::kParallelThreshold) {
        body(std::size_t{0}, pixels);
        return;
    }
    core::parallel_chunks(pixels, ColorTransform::kChunkPixels,
                          [&](std::size_t, std::size_t b, std::size_t e) { body(b, e); });
}


#if LF_CMS_SSE2
// The 8-bit kernels below compute exactly what the scalar code computes (same
// IEEE operations in the same order, lane by lane), four channels at a time.

// clamp to 0..1 with NaN reading as 0 (max with 0 first, then min with 1).
inline __m128 clamp01_ps(__m128 v) { return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)); }

// Output tables of up to four channels: fourth root, index limited to 4094, lerp.
inline __m128 output_lookup_ps(const ColorTransform::OutputTable* const* tables, __m128 v) {
    const __m128 p = _mm_mul_ps(_mm_sqrt_ps(_mm_sqrt_ps(clamp01_ps(v))), _mm_set1_ps(4095.0f));
    __m128i k = _mm_cvttps_epi32(p);
    const __m128i limit = _mm_set1_epi32(4094);
    const __m128i over = _mm_cmpgt_epi32(k, limit);
    k = _mm_or_si128(_mm_andnot_si128(over, k), _mm_and_si128(over, limit));
    const __m128 f = _mm_sub_ps(p, _mm_cvtepi32_ps(k));
    alignas(16) std::int32_t ki[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ki), k);
    alignas(16) float lo[4], hi[4];
    for (int c = 0; c < 4; ++c) {
        const float* t = tables[c]->data();
        lo[c] = t[ki[c]];
        hi[c] = t[ki[c] + 1];
    }
    const __m128 a = _mm_load_ps(lo);
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(hi), a), f));
}

// trunc(clamp(v) * 255 + 0.5) for four lanes.
inline void quantize8_ps(__m128 v, std::uint8_t* out, std::size_t n) {
    const __m128 q = _mm_add_ps(_mm_mul_ps(clamp01_ps(v), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    alignas(16) std::int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), _mm_cvttps_epi32(q));
    for (std::size_t c = 0; c < n; ++c) out[c] = static_cast<std::uint8_t>(i[c]);
}

// 3 curves, a 3x3 matrix and 3 output tables (RGB to RGB).
void shaper3_u8(const Shaper& s, const std::vector<ColorTransform::OutputTable>& ot, const std::uint8_t* src,
                std::size_t ss, std::uint8_t* dst, std::size_t ds, std::size_t pixels, std::size_t extra) {
    const auto& m = *s.matrix;
    const float* c = m.coefficients.data();
    const __m128 col0 = _mm_setr_ps(c[0], c[3], c[6], 0.0f);
    const __m128 col1 = _mm_setr_ps(c[1], c[4], c[7], 0.0f);
    const __m128 col2 = _mm_setr_ps(c[2], c[5], c[8], 0.0f);
    const __m128 off = _mm_setr_ps(m.offsets[0], m.offsets[1], m.offsets[2], 0.0f);
    const ColorTransform::OutputTable* tables[4] = {&ot[0], &ot[1], &ot[2], &ot[2]};
    const float* t0 = s.tables8[0].data();
    const float* t1 = s.tables8[1].data();
    const float* t2 = s.tables8[2].data();
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* in = src + p * ss;
        std::uint8_t* out = dst + p * ds;
        __m128 acc = _mm_add_ps(off, _mm_mul_ps(col0, _mm_set1_ps(t0[in[0]])));
        acc = _mm_add_ps(acc, _mm_mul_ps(col1, _mm_set1_ps(t1[in[1]])));
        acc = _mm_add_ps(acc, _mm_mul_ps(col2, _mm_set1_ps(t2[in[2]])));
        quantize8_ps(output_lookup_ps(tables, acc), out, 3);
        for (std::size_t k = 0; k < extra; ++k) out[3 + k] = in[3 + k];
    }
}

// A 3-input lattice with 4 outputs (RGB to CMYK), optional output tables.
void lattice3x4_u8(const Clut& t, const std::vector<ColorTransform::IndexTable>& idx,
                   const std::vector<ColorTransform::OutputTable>& ot, const std::uint8_t* src, std::size_t ss,
                   std::uint8_t* dst, std::size_t ds, std::size_t pixels, std::size_t extra) {
    const float* d = t.data().data();
    const std::size_t sx = t.steps()[0], sy = t.steps()[1], sz = t.steps()[2];
    const ColorTransform::OutputTable* tables[4] = {};
    if (!ot.empty()) {
        for (int c = 0; c < 4; ++c) tables[c] = &ot[c];
    }
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* in = src + p * ss;
        std::uint8_t* out = dst + p * ds;
        const ColorTransform::IndexEntry& x = idx[0][in[0]];
        const ColorTransform::IndexEntry& y = idx[1][in[1]];
        const ColorTransform::IndexEntry& z = idx[2][in[2]];
        const float fx = x.fraction, fy = y.fraction, fz = z.fraction;
        const auto [b, c, w1, w2, w3] = tetrahedron(sx, sy, sz, fx, fy, fz);
        const float* pa = d + x.offset + y.offset + z.offset;
        const __m128 A = _mm_loadu_ps(pa);
        const __m128 B = _mm_loadu_ps(pa + b);
        const __m128 C = _mm_loadu_ps(pa + c);
        const __m128 D = _mm_loadu_ps(pa + sx + sy + sz);
        __m128 r = _mm_add_ps(_mm_mul_ps(A, _mm_set1_ps(1.0f - w1)), _mm_mul_ps(B, _mm_set1_ps(w1 - w2)));
        r = _mm_add_ps(r, _mm_mul_ps(C, _mm_set1_ps(w2 - w3)));
        r = _mm_add_ps(r, _mm_mul_ps(D, _mm_set1_ps(w3)));
        if (tables[0] != nullptr) r = output_lookup_ps(tables, r);
        quantize8_ps(r, out, 4);
        for (std::size_t k = 0; k < extra; ++k) out[4 + k] = in[3 + k];
    }
}
#endif

}  // namespace

std::size_t ColorTransform::extra_samples(std::size_t ss, std::size_t ds) const {
    const std::size_t a = ds - out_, b = ss - in_;
    return a < b ? a : b;
}

void ColorTransform::output_stage(const float* v, float* out) const {
    if (output_tables_.empty()) {
        for (std::size_t k = 0; k < out_; ++k) out[k] = v[k];
        return;
    }
    for (std::size_t k = 0; k < out_; ++k) out[k] = output_lookup(output_tables_[k], v[k]);
}

void ColorTransform::eval_exact(const float* in, float* out) const {
    check_channels(in_, out_);
    float v[kMaxPipelineChannels] = {};
    for (std::size_t i = 0; i < in_; ++i) v[i] = in[i];
    std::size_t n = in_;
    const auto& stages = pipeline_.stages;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const auto* inv = std::get_if<stage::InverseCurves>(&stages[i]);
        if (inv == nullptr || !exact_) {
            eval_stages(std::span<const Stage>(&stages[i], 1), v, n);
            continue;
        }
        // As eval_stages does it, with the parametric inverses prepared.
        const auto& prepared = exact_->inverses[i];
        const std::size_t m = std::min(inv->curves.size(), kMaxPipelineChannels);
        for (std::size_t c = 0; c < m; ++c) {
            if (prepared[c]) {
                if (const auto r = (*prepared[c])(static_cast<double>(v[c]))) {
                    v[c] = static_cast<float>(*r);
                    continue;
                }
            }
            v[c] = inv->curves[c].eval_inverse_f32(v[c]);
        }
    }
    for (std::size_t i = 0; i < out_; ++i) out[i] = v[i];
}

void ColorTransform::eval_pixel(const float* in, float* out) const {
    check_channels(in_, out_);
    float v[kMaxPipelineChannels] = {};
    if (const auto* s = std::get_if<Shaper>(&kernel_)) {
        for (std::size_t i = 0; i < in_; ++i) v[i] = s->has_curves() ? shaper_lookup(s->tables[i], in[i]) : in[i];
        if (s->matrix) {
            float m[kMaxPipelineChannels] = {};
            shaper_matrix(*s->matrix, v, m);
            for (std::size_t r = 0; r < s->matrix->rows; ++r) v[r] = m[r];
        }
        output_stage(v, out);
        return;
    }
    if (const auto* l = std::get_if<Lattice>(&kernel_)) {
        float x[kMaxPipelineChannels] = {};
        for (std::size_t i = 0; i < in_; ++i) x[i] = clamp01(in[i]);
        l->table.eval(std::span<const float>(x, l->table.inputs()), std::span<float>(v, l->table.outputs()));
        output_stage(v, out);
        return;
    }
    eval_exact(in, out);
}

void ColorTransform::run_f32(const float* src, std::size_t ss, float* dst, std::size_t ds, std::size_t pixels,
                             std::size_t extra) const {
    const bool exact = exact_float() || std::holds_alternative<Direct>(kernel_);
    float out[kMaxPipelineChannels];
    for (std::size_t p = 0; p < pixels; ++p) {
        const float* s = src + p * ss;
        float* d = dst + p * ds;
        if (exact) {
            eval_exact(s, out);
        } else {
            eval_pixel(s, out);
        }
        for (std::size_t k = 0; k < out_; ++k) d[k] = out[k];
        for (std::size_t k = 0; k < extra; ++k) d[out_ + k] = s[in_ + k];
    }
}

void ColorTransform::run_u8(const std::uint8_t* src, std::size_t ss, std::uint8_t* dst, std::size_t ds,
                            std::size_t pixels, std::size_t extra) const {
    const auto* shaper = std::get_if<Shaper>(&kernel_);
    const auto* lattice = std::get_if<Lattice>(&kernel_);
#if LF_CMS_SSE2
    if (shaper && in_ == 3 && out_ == 3 && shaper->has_curves() && shaper->matrix && shaper->matrix->rows == 3 &&
        shaper->matrix->cols == 3 && output_tables_.size() == 3) {
        shaper3_u8(*shaper, output_tables_, src, ss, dst, ds, pixels, extra);
        return;
    }
    if (lattice && in_ == 3 && out_ == 4 && index_tables_.size() == 3 && lattice->table.outputs() == 4 &&
        (output_tables_.empty() || output_tables_.size() == 4)) {
        lattice3x4_u8(lattice->table, index_tables_, output_tables_, src, ss, dst, ds, pixels, extra);
        return;
    }
#endif
    float v[kMaxPipelineChannels] = {};
    float o[kMaxPipelineChannels] = {};
    const bool lattice3 = lattice && in_ == 3 && index_tables_.size() == 3;
    const bool lattice4 = lattice && in_ == 4 && index_tables_.size() == 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* s = src + p * ss;
        std::uint8_t* d = dst + p * ds;
        if (shaper) {
            if (shaper->has_curves()) {
                for (std::size_t i = 0; i < in_; ++i) v[i] = shaper->tables8[i][s[i]];
            } else {
                for (std::size_t i = 0; i < in_; ++i) v[i] = static_cast<float>(s[i]) / 255.0f;
            }
            if (shaper->matrix) {
                float m[kMaxPipelineChannels] = {};
                shaper_matrix(*shaper->matrix, v, m);
                output_stage(m, o);
            } else {
                output_stage(v, o);
            }
        } else if (lattice3) {
            const Clut& t = lattice->table;
            const IndexEntry& x = index_tables_[0][s[0]];
            const IndexEntry& y = index_tables_[1][s[1]];
            const IndexEntry& z = index_tables_[2][s[2]];
            const auto& st = t.steps();
            interpolate_tetrahedral(t.data().data(), x.offset + y.offset + z.offset, st[0], st[1], st[2], x.fraction, y.fraction,
                  z.fraction, t.outputs(), v);
            output_stage(v, o);
        } else if (lattice4) {
            const Clut& t = lattice->table;
            const IndexEntry& w = index_tables_[0][s[0]];
            const IndexEntry& x = index_tables_[1][s[1]];
            const IndexEntry& y = index_tables_[2][s[2]];
            const IndexEntry& z = index_tables_[3][s[3]];
            const auto& st = t.steps();
            const std::size_t base = w.offset + x.offset + y.offset + z.offset;
            const std::size_t no = t.outputs();
            interpolate_tetrahedral(t.data().data(), base, st[1], st[2], st[3], x.fraction, y.fraction, z.fraction, no, v);
            if (w.fraction > 0.0f) {
                float b[kMaxPipelineChannels];
                interpolate_tetrahedral(t.data().data(), base + st[0], st[1], st[2], st[3], x.fraction, y.fraction, z.fraction, no, b);
                for (std::size_t k = 0; k < no; ++k) v[k] = v[k] + (b[k] - v[k]) * w.fraction;
            }
            output_stage(v, o);
        } else {
            float x[kMaxPipelineChannels];
            for (std::size_t i = 0; i < in_; ++i) x[i] = static_cast<float>(s[i]) / 255.0f;
            eval_pixel(x, o);
        }
        for (std::size_t k = 0; k < out_; ++k) d[k] = quantize8(o[k]);
        for (std::size_t k = 0; k < extra; ++k) d[out_ + k] = s[in_ + k];
    }
}

void ColorTransform::run_u16(const std::uint16_t* src, std::size_t ss, std::uint16_t* dst, std::size_t ds,
                             std::size_t pixels, std::size_t extra) const {
    float x[kMaxPipelineChannels];
    float o[kMaxPipelineChannels];
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint16_t* s = src + p * ss;
        std::uint16_t* d = dst + p * ds;
        for (std::size_t i = 0; i < in_; ++i) x[i] = static_cast<float>(s[i]) / 65535.0f;
        eval_pixel(x, o);
        for (std::size_t k = 0; k < out_; ++k) d[k] = quantize16(o[k]);
        for (std::size_t k = 0; k < extra; ++k) d[out_ + k] = s[in_ + k];
    }
}

void ColorTransform::apply(std::span<const float> src, std::size_t ss, std::span<float> dst, std::size_t ds,
                           bool copy_extra) const {
    check_strides(in_, out_, ss, ds);
    const std::size_t extra = copy_extra ? extra_samples(ss, ds) : 0;
    const std::size_t a = src.size() / ss, b = dst.size() / ds;
    const std::size_t pixels = a < b ? a : b;
    split(pixels, [&](std::size_t begin, std::size_t end) {
        run_f32(src.data() + begin * ss, ss, dst.data() + begin * ds, ds, end - begin, extra);
    });
}

void ColorTransform::apply_bytes(std::span<const std::uint8_t> src, std::size_t ss, std::span<std::uint8_t> dst,
                                 std::size_t ds, bool copy_extra) const {
    check_strides(in_, out_, ss, ds);
    const std::size_t extra = copy_extra ? extra_samples(ss, ds) : 0;
    const std::size_t a = src.size() / ss, b = dst.size() / ds;
    const std::size_t pixels = a < b ? a : b;
    split(pixels, [&](std::size_t begin, std::size_t end) {
        run_u8(src.data() + begin * ss, ss, dst.data() + begin * ds, ds, end - begin, extra);
    });
}

void ColorTransform::apply_in_place(std::span<float> data, std::size_t stride) const {
    if (stride == 0) panic("pixel stride must be non-zero");
    if (stride < in_ || stride < out_) panic("stride too small");
    check_channels(in_, out_);
    const std::size_t pixels = data.size() / stride;
    const bool exact = exact_float() || std::holds_alternative<Direct>(kernel_);
    split(pixels, [&](std::size_t begin, std::size_t end) {
        float out[kMaxPipelineChannels];
        for (std::size_t p = begin; p < end; ++p) {
            float* px = data.data() + p * stride;
            if (exact) {
                eval_exact(px, out);
            } else {
                eval_pixel(px, out);
            }
            for (std::size_t k = 0; k < out_; ++k) px[k] = out[k];
        }
    });
}

void ColorTransform::apply_collect(core::SampleType sample, std::vector<RowPair> rows, std::size_t ss,
                                   std::size_t ds, bool copy_extra) const {
    check_strides(in_, out_, ss, ds);
    const std::size_t extra = copy_extra ? extra_samples(ss, ds) : 0;
    core::parallel_for(rows.size(), [&](std::size_t r) {
        const RowPair& row = rows[r];
        switch (sample) {
            case core::SampleType::U8: {
                const std::size_t a = row.src.size() / ss, b = row.dst.size() / ds;
                run_u8(row.src.data(), ss, row.dst.data(), ds, a < b ? a : b, extra);
                return;
            }
            case core::SampleType::U16: {
                std::vector<std::uint16_t> s(row.src.size() / 2), d(row.dst.size() / 2);
                std::memcpy(s.data(), row.src.data(), s.size() * 2);
                std::memcpy(d.data(), row.dst.data(), d.size() * 2);
                if constexpr (std::endian::native == std::endian::big) {
                    for (auto& v : s) v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
                    for (auto& v : d) v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
                }
                const std::size_t a = s.size() / ss, b = d.size() / ds;
                run_u16(s.data(), ss, d.data(), ds, a < b ? a : b, extra);
                if constexpr (std::endian::native == std::endian::big) {
                    for (auto& v : d) v = static_cast<std::uint16_t>((v >> 8) | (v << 8));
                }
                std::memcpy(row.dst.data(), d.data(), d.size() * 2);
                return;
            }
            case core::SampleType::F32: {
                std::vector<float> s(row.src.size() / 4), d(row.dst.size() / 4);
                std::memcpy(s.data(), row.src.data(), s.size() * 4);
                std::memcpy(d.data(), row.dst.data(), d.size() * 4);
                const std::size_t a = s.size() / ss, b = d.size() / ds;
                run_f32(s.data(), ss, d.data(), ds, a < b ? a : b, extra);
                std::memcpy(row.dst.data(), d.data(), d.size() * 4);
                return;
            }
        }
    });
}

}  // namespace lf::cms
