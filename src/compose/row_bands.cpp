#include "compose/row_bands.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/panic.h"

namespace lf::compose {
namespace {

void process_rows(std::span<const float> in, std::span<float> out, std::size_t row_len, const RowOp& op) {
    std::size_t a = 0, b = 0;
    while (a < in.size() && b < out.size()) {
        const std::size_t na = std::min(row_len, in.size() - a);
        const std::size_t nb = std::min(row_len, out.size() - b);
        op(in.subspan(a, na), out.subspan(b, nb));
        a += na;
        b += nb;
    }
}

struct Band {
    std::span<const float> in;
    std::span<float> out;
    std::size_t row_len;
    const RowOp* op;
    std::atomic<bool>* failed;
};

void* band_main(void* arg) {
    auto* band = static_cast<Band*>(arg);
    try {
        process_rows(band->in, band->out, band->row_len, *band->op);
    } catch (...) {
        band->failed->store(true);
    }
    return nullptr;
}

std::size_t band_samples(std::size_t input_len, std::size_t row_len, unsigned threads) {
    const std::size_t rows = input_len / row_len;
    const std::size_t band_rows = (rows + threads - 1) / threads;
    return band_rows * row_len;
}

}  // namespace

unsigned row_band_workers(std::size_t input_len, std::size_t output_len, std::size_t row_len, unsigned processors) {
    if (row_len == 0 || input_len < kRowBandsMinSamples || processors < 2) return 0;
    const unsigned threads = std::min(processors, kRowBandsMaxThreads);
    const std::size_t band = band_samples(input_len, row_len, threads);
    if (band == 0) panic("row band is empty: input shorter than one row");
    const std::size_t in_bands = (input_len + band - 1) / band;
    const std::size_t out_bands = (output_len + band - 1) / band;
    return static_cast<unsigned>(std::min(in_bands, out_bands));
}

void run_row_bands_with(std::span<const float> input, std::span<float> output, std::size_t row_len, const RowOp& op,
                        unsigned processors) {
    if (row_len == 0) return;
    const unsigned workers = row_band_workers(input.size(), output.size(), row_len, processors);
    if (workers == 0) {
        process_rows(input, output, row_len, op);
        return;
    }
    const std::size_t band = band_samples(input.size(), row_len, std::min(processors, kRowBandsMaxThreads));
    std::atomic<bool> failed{false};
    std::vector<Band> bands(workers);
    std::vector<pthread_t> threads;
    threads.reserve(workers);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2u << 20);
    int create_error = 0;
    for (unsigned i = 0; i < workers; ++i) {
        const std::size_t start = i * band;
        bands[i] = Band{input.subspan(start, std::min(band, input.size() - start)),
                        output.subspan(start, std::min(band, output.size() - start)), row_len, &op, &failed};
        pthread_t t;
        create_error = pthread_create(&t, &attr, band_main, &bands[i]);
        if (create_error != 0) break;
        threads.push_back(t);
    }
    pthread_attr_destroy(&attr);
    for (pthread_t t : threads) pthread_join(t, nullptr);
    if (create_error != 0) {
        panic("could not start an effects worker thread: " + std::string(std::strerror(create_error)));
    }
    if (failed.load()) panic("an effects worker failed");
}

void run_row_bands(std::span<const float> input, std::span<float> output, std::size_t row_len, const RowOp& op) {
    if (row_len == 0) return;
    unsigned processors = 1;
    if (input.size() >= kRowBandsMinSamples) processors = std::max(1u, std::thread::hardware_concurrency());
    run_row_bands_with(input, output, row_len, op, processors);
}

}  // namespace lf::compose
