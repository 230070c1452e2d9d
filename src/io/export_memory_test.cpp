// Peak memory and thread independence of a very large flat export, measured
// in a child process so that the figures are the export's own.

#include <gtest/gtest.h>

#include "codecs/peer_tools_for_tests.h"
#include "core/parallel.h"
#include "core/siphash.h"
#include "io/dispatch.h"
#include "io/flat_composite.h"
#include "io/new_document.h"

namespace lf::io {
namespace {

constexpr std::int32_t kSide = 20000;

// One grey pixel layer: an opaque default pixel with a few hundred tiles of
// detail spread over the canvas.
doc::Document large_document() {
    doc::Document d = new_document("large", kSide, kSide, color::ColorMode::Grayscale, color::SampleType::U8);
    raster::Surface s = raster::Surface::filled({color::ColorMode::Grayscale, color::SampleType::U8, true}, {0.5f, 1.0f});
    for (std::int32_t t = 0; t < 300; ++t) {
        const std::int32_t x = (t * 7919) % (kSide - 256), y = (t * 104729) % (kSide - 256);
        const float v[] = {static_cast<float>(t % 256) / 255.0f, 1.0f};
        s.fill_rect({x, y, x + 200, y + 100}, v);
    }
    doc::RasterContent content;
    content.surface = std::move(s);
    d.layers.push_back(new_layer("only", std::move(content)));
    return d;
}

long current_rss_kib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(ExportMemory, TwentyThousandSquarePeaksWellUnderTwiceItsImage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "peak memory under AddressSanitizer counts its shadow memory and quarantine";
#endif
    const doc::Document d = large_document();
    const std::uint64_t image_kib = std::uint64_t(kSide) * kSide / 1024;  // grey 8-bit, opaque
    const long peak = codecs::testing::child_peak_kib([&] {
        auto out = export_file(d, "large.tif");
        return out.has_value() && !out->bytes.empty();
    });
    ASSERT_GT(peak, 0) << "the export failed in the child";
    // The child's peak includes what it shared with this process at the fork.
    const long used = peak - current_rss_kib();
    std::printf("20000 x 20000 grey TIFF export: peak %ld MiB above the test's own %ld MiB; image %llu MiB\n",
                used / 1024, current_rss_kib() / 1024, static_cast<unsigned long long>(image_kib / 1024));
    EXPECT_LT(static_cast<double>(used), 1.5 * static_cast<double>(image_kib));
}

TEST(ExportMemory, SameBytesOnOneAndSixteenThreads) {
    const doc::Document d = large_document();
    std::uint64_t digests[2] = {};
    int k = 0;
    for (int threads : {1, 16}) {
        core::with_thread_count(threads, [&] {
            set_flat_export_workers_for_testing(static_cast<unsigned>(threads));
            auto out = export_file(d, "large.png");
            ASSERT_TRUE(out) << out.error().message();
            digests[k++] = core::siphash13(std::as_bytes(std::span(out->bytes)));
        });
    }
    set_flat_export_workers_for_testing(0);
    EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
}  // namespace lf::io
