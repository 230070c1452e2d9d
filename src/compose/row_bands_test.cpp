#include "compose/row_bands.h"

#include <gtest/gtest.h>

#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

namespace lf::compose {
namespace {

// Each output sample = input sample * 2 + the row's length, so a row that is
// processed twice, shifted or never shows up.
void doubling(std::span<const float> in, std::span<float> out) {
    for (std::size_t i = 0; i < out.size() && i < in.size(); ++i) out[i] += in[i] * 2 + static_cast<float>(in.size());
}

std::vector<float> ramp(std::size_t n) {
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), 0.0f);
    return v;
}

TEST(RowBands, WorkerCountFollowsPlaneSizeAndProcessors) {
    struct Case {
        std::size_t in, out, row;
        unsigned cpus, workers;
    };
    const Case cases[] = {
        {65535, 65535, 1, 16, 0},       // below the threshold: serial
        {65536, 65536, 256, 16, 16},    // 256 rows, bands of 16 rows
        {65536, 65536, 32768, 16, 2},   // 2 rows: bands of one row
        {1000 * 100, 1000 * 100, 100, 16, 16},  // bands of 63 rows, the last 55
        {1 << 20, 1 << 20, 1024, 1, 0},  // one processor: serial
        {1 << 20, 1 << 20, 1024, 64, 16},  // capped at 16
        {65536, 65536, 0, 16, 0},
        {65536 + 5, 65536 + 5, 256, 16, 17},  // a trailing short row beyond the last full band
        {65536, 65536 / 2, 256, 16, 8},   // output shorter: pairs only as far as both reach
    };
    for (const auto& c : cases) {
        EXPECT_EQ(row_band_workers(c.in, c.out, c.row, c.cpus), c.workers) << c.in << " " << c.row << " " << c.cpus;
    }
}

TEST(RowBands, SameResultSerialAndOnWorkersEveryRowOnce) {
    for (std::size_t row : {256u, 1000u, 32768u}) {
        const auto in = ramp(65536 + 77);  // not a whole number of rows
        std::vector<float> serial(in.size()), parallel(in.size());
        run_row_bands_with(in, serial, row, doubling, 1);
        run_row_bands_with(in, parallel, row, doubling, 16);
        EXPECT_EQ(serial, parallel);
        // The trailing short row got its own (short) length.
        const std::size_t tail = in.size() % row;
        EXPECT_EQ(serial.back(), in.back() * 2 + static_cast<float>(tail));
        EXPECT_EQ(serial[0], static_cast<float>(row));
    }
}

TEST(RowBands, ShortOutputGetsShortLastRow) {
    const auto in = ramp(70000);
    std::vector<float> out(300 * 100 + 40);
    std::vector<std::size_t> lengths;
    std::mutex m;
    run_row_bands_with(in, out, 300, [&](std::span<const float>, std::span<float> o) {
        std::lock_guard lock(m);
        lengths.push_back(o.size());
    }, 16);
    ASSERT_EQ(lengths.size(), 101u);
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths.front(), 40u);
}

TEST(RowBands, SmallPlanesStayOnTheCallingThreadLargeOnesLeaveIt) {
    std::set<std::thread::id> ids;
    std::mutex m;
    RowOp record = [&](std::span<const float>, std::span<float>) {
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
    };
    std::vector<float> small(65535), small_out(65535);
    run_row_bands(small, small_out, 128, record);
    EXPECT_EQ(ids, std::set{std::this_thread::get_id()});

    ids.clear();
    std::vector<float> big(1 << 18), big_out(1 << 18);
    run_row_bands_with(big, big_out, 512, record, 4);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_FALSE(ids.contains(std::this_thread::get_id()));

    ids.clear();
    run_row_bands(big, big_out, 0, record);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace lf::compose
