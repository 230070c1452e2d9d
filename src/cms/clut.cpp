#include "cms/clut.h"

#include "core/panic.h"
#include "core/saturate.h"

namespace lf::cms {

namespace {

struct Position {
    std::size_t offset = 0;  // node index times stride
    float fraction = 0.0f;
};

// Where input value v falls along an axis of g points with the given stride.
inline Position axis_position(float v, std::size_t g, std::size_t stride) {
    if (g < 2) return {};
    float x = v > 0.0f ? v : 0.0f;  // NaN reads as 0
    x = x < 1.0f ? x : 1.0f;
    const float p = x * static_cast<float>(g - 1);
    std::size_t i = saturating_cast<std::size_t>(p);
    if (i > g - 2) i = g - 2;
    return {i * stride, p - static_cast<float>(i)};
}

}  // namespace

Clut::Clut(std::vector<std::size_t> grid, std::size_t outputs, std::vector<float> data)
    : grid_(std::move(grid)), data_(std::move(data)), outputs_(outputs) {
    if (outputs_ < 1 || outputs_ > kMaxChannels || grid_.empty() || grid_.size() > kMaxChannels) {
        panic("bad CLUT dimensions");
    }
    const std::size_t n = grid_.size();
    strides_.assign(n, 0);
    strides_[n - 1] = outputs_;
    for (std::size_t j = n - 1; j-- > 0;) {
        const std::size_t next = grid_[j + 1] > 0 ? grid_[j + 1] : 1;
        strides_[j] = strides_[j + 1] * next;
    }
    const std::size_t expected = strides_[0] * (grid_[0] > 0 ? grid_[0] : 1);
    check_eq(data_.size(), expected, "CLUT data length");
    steps_.resize(n);
    for (std::size_t j = 0; j < n; ++j) steps_[j] = grid_[j] >= 2 ? strides_[j] : 0;
}

void Clut::eval_1d(float x, std::span<float> output) const {
    if (output.size() < outputs_) panic_index(outputs_ - 1, output.size());
    const std::size_t g = grid_[0];
    const float* d = data_.data();
    if (g < 2) {
        for (std::size_t k = 0; k < outputs_; ++k) output[k] = d[k];
        return;
    }
    const Position p = axis_position(x, g, strides_[0]);
    const float* lo = d + p.offset;
    const float* hi = lo + strides_[0];
    for (std::size_t k = 0; k < outputs_; ++k) output[k] = (hi[k] - lo[k]) * p.fraction + lo[k];
}

void Clut::eval_tetrahedral(std::size_t base, std::size_t sx, std::size_t sy, std::size_t sz, float fx, float fy,
                            float fz, float* output) const {
    interpolate_tetrahedral(data_.data(), base, sx, sy, sz, fx, fy, fz, outputs_, output);
}

void Clut::eval_multilinear(std::span<const float> input, std::span<float> output) const {
    const std::size_t n = grid_.size();
    if (input.size() < n) panic_index(n - 1, input.size());
    if (output.size() < outputs_) panic_index(outputs_ - 1, output.size());
    std::size_t base = 0;
    float frac[kMaxChannels];
    for (std::size_t j = 0; j < n; ++j) {
        const Position p = axis_position(input[j], grid_[j], strides_[j]);
        base += p.offset;
        frac[j] = p.fraction;
    }
    for (std::size_t k = 0; k < outputs_; ++k) output[k] = 0.0f;
    const float* d = data_.data();
    const std::size_t corners = std::size_t{1} << n;
    for (std::size_t c = 0; c < corners; ++c) {
        float weight = 1.0f;
        std::size_t offset = base;
        for (std::size_t j = 0; j < n; ++j) {
            if (c & (std::size_t{1} << j)) {
                weight *= frac[j];
                offset += steps_[j];
            } else {
                weight *= 1.0f - frac[j];
            }
        }
        if (weight == 0.0f) continue;
        for (std::size_t k = 0; k < outputs_; ++k) output[k] += d[offset + k] * weight;
    }
}

void Clut::eval_trilinear(std::span<const float> input, std::span<float> output) const {
    if (grid_.size() != 3) {
        eval_multilinear(input, output);
        return;
    }
    if (input.size() < 3) panic_index(2, input.size());
    if (output.size() < outputs_) panic_index(outputs_ - 1, output.size());
    const Position x = axis_position(input[0], grid_[0], strides_[0]);
    const Position y = axis_position(input[1], grid_[1], strides_[1]);
    const Position z = axis_position(input[2], grid_[2], strides_[2]);
    const std::size_t sx = steps_[0], sy = steps_[1], sz = steps_[2];
    const float* d = data_.data() + x.offset + y.offset + z.offset;
    auto lerp = [](float t, float lo, float hi) { return lo + (hi - lo) * t; };
    for (std::size_t k = 0; k < outputs_; ++k) {
        const float dx00 = lerp(x.fraction, d[k], d[sx + k]);
        const float dx01 = lerp(x.fraction, d[sz + k], d[sx + sz + k]);
        const float dx10 = lerp(x.fraction, d[sy + k], d[sx + sy + k]);
        const float dx11 = lerp(x.fraction, d[sy + sz + k], d[sx + sy + sz + k]);
        const float dxy0 = lerp(y.fraction, dx00, dx10);
        const float dxy1 = lerp(y.fraction, dx01, dx11);
        output[k] = lerp(z.fraction, dxy0, dxy1);
    }
}

void Clut::eval(std::span<const float> input, std::span<float> output) const {
    const std::size_t n = grid_.size();
    if (input.size() < n) panic_index(n - 1, input.size());
    if (output.size() < outputs_) panic_index(outputs_ - 1, output.size());
    switch (n) {
        case 1:
            eval_1d(input[0], output);
            return;
        case 3: {
            const Position x = axis_position(input[0], grid_[0], strides_[0]);
            const Position y = axis_position(input[1], grid_[1], strides_[1]);
            const Position z = axis_position(input[2], grid_[2], strides_[2]);
            eval_tetrahedral(x.offset + y.offset + z.offset, steps_[0], steps_[1], steps_[2], x.fraction,
                             y.fraction, z.fraction, output.data());
            return;
        }
        case 4: {
            const Position w = axis_position(input[0], grid_[0], strides_[0]);
            const Position x = axis_position(input[1], grid_[1], strides_[1]);
            const Position y = axis_position(input[2], grid_[2], strides_[2]);
            const Position z = axis_position(input[3], grid_[3], strides_[3]);
            const std::size_t base = w.offset + x.offset + y.offset + z.offset;
            float t1[kMaxChannels];
            eval_tetrahedral(base, steps_[1], steps_[2], steps_[3], x.fraction, y.fraction, z.fraction, t1);
            if (w.fraction > 0.0f && grid_[0] >= 2) {
                float t2[kMaxChannels];
                eval_tetrahedral(base + steps_[0], steps_[1], steps_[2], steps_[3], x.fraction, y.fraction,
                                 z.fraction, t2);
                for (std::size_t k = 0; k < outputs_; ++k) output[k] = (t2[k] - t1[k]) * w.fraction + t1[k];
            } else {
                for (std::size_t k = 0; k < outputs_; ++k) output[k] = t1[k];
            }
            return;
        }
        default:
            eval_multilinear(input, output);
            return;
    }
}

}  // namespace lf::cms
