#pragma once
// The row pass of the effects renderer's separable plane blur: a row
// operation applied to every row of an input plane, writing the matching row
// of an output plane. Large planes are cut into bands of whole rows, each on a
// short-lived thread of its own (not the shared pool), at most 16 per call;
// the call returns when every band is done. Each output row depends only on
// its own input row, so the result never depends on the thread count.

#include <cstddef>
#include <functional>
#include <span>

namespace lf::compose {

// Receives one input row and the output row of the same index (the last rows
// may be shorter than the row length) and writes that output row only. Called
// from several threads at once.
using RowOp = std::function<void(std::span<const float> in, std::span<float> out)>;

// Planes under this many samples are processed on the calling thread.
inline constexpr std::size_t kRowBandsMinSamples = 65536;
inline constexpr unsigned kRowBandsMaxThreads = 16;

// Rows are paired in order as far as both planes reach. A row length of 0
// processes nothing.
void run_row_bands(std::span<const float> input, std::span<float> output, std::size_t row_len, const RowOp& op);

// The same with the processor count given (tests; run_row_bands asks the
// system on every call). Fewer than 2 processors process serially.
void run_row_bands_with(std::span<const float> input, std::span<float> output, std::size_t row_len, const RowOp& op,
                        unsigned processors);

// How many worker threads a call with these sizes starts (0 = serial).
unsigned row_band_workers(std::size_t input_len, std::size_t output_len, std::size_t row_len, unsigned processors);

}  // namespace lf::compose
