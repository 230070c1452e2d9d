#pragma once
// Per-row prefix sums for blurs of arbitrary kernel shapes: a shape is a list
// of horizontal spans, and each span's sum is the difference of two entries.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lf::ops {

// One horizontal span of a kernel: row offset and first and last column
// offsets (inclusive).
struct Span {
    std::int32_t dy = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// A kernel shape and the weight every sum is divided by.
struct SpanKernel {
    std::vector<Span> spans;
    double weight = 1.0;
};

// Entry (y, x, c) at (y * (width + 1) + x) * channels + c; entry (y, 0, c) is 0.
struct RowPrefixSums {
    std::vector<double> values;
    std::size_t width = 0;
    std::size_t channels = 0;

    std::size_t height() const;
    // The kernel's mean around (x, y) into out[0 .. channels); the parts of
    // spans outside the table add nothing, the divisor stays the full weight.
    void span_mean(const SpanKernel& kernel, std::int64_t x, std::int64_t y, std::span<double> out) const;
};

// The table of `pixels` (width * height * channels f32 samples, at most 8 channels).
RowPrefixSums row_prefix_sums(std::span<const float> pixels, std::size_t width, std::size_t height,
                              std::size_t channels);

}  // namespace lf::ops
