#include "raw/lossless_jpeg.h"

#include <cstring>

#include <gtest/gtest.h>

#include "raw/lossless_jpeg_writer_for_tests.h"

namespace lf::raw {
namespace {

std::vector<std::byte> as_bytes(const std::vector<std::uint8_t>& v) {
    std::vector<std::byte> b(v.size());
    std::memcpy(b.data(), v.data(), v.size());
    return b;
}

std::vector<std::uint16_t> pattern(std::size_t n, std::uint32_t precision, std::uint32_t al) {
    std::vector<std::uint16_t> v(n);
    const std::uint32_t max = (1u << precision) - 1;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t x = static_cast<std::uint32_t>((i * 2654435761u) >> 7) % (max + 1);
        if (i % 7 < 4) x = static_cast<std::uint32_t>(i * 3) % (max + 1);  // smooth runs and wild jumps
        v[i] = static_cast<std::uint16_t>((x >> al) << al);
    }
    return v;
}

TEST(LosslessJpeg, RoundTripsEveryPredictorAndLayout) {
    struct Case {
        std::uint32_t w, h, nc, p, pred, al, restart;
    };
    std::vector<Case> cases;
    for (std::uint32_t pred = 1; pred <= 7; ++pred) cases.push_back({37, 23, 1, 16, pred, 0, 0});
    cases.push_back({20, 10, 2, 12, 1, 0, 0});
    cases.push_back({16, 9, 4, 14, 6, 0, 3});
    cases.push_back({16, 9, 1, 12, 4, 2, 1});  // point transform, restart every row
    cases.push_back({5, 4, 3, 2, 7, 0, 0});
    for (const Case& c : cases) {
        testing::LjpegSpec s{c.w, c.h, c.nc, c.p, c.pred, c.al, c.restart};
        const auto src = pattern(std::size_t{c.w} * c.h * c.nc, c.p, c.al);
        const auto file = as_bytes(testing::encode_lossless_jpeg(s, src));
        auto img = decode_lossless_jpeg(file, UINT64_MAX);
        ASSERT_TRUE(img) << c.pred << " " << img.error().message();
        EXPECT_EQ(img->samples, src) << "predictor " << c.pred << " components " << c.nc;
        EXPECT_EQ(img->precision, c.p);
    }
}

TEST(LosslessJpeg, StreamErrors) {
    auto err = [](std::vector<std::uint8_t> b) {
        auto r = parse_lossless_jpeg(as_bytes(b));
        return r ? std::string("ok") : r.error().message();
    };
    EXPECT_EQ(err({0xFF}), "malformed camera raw: lossless JPEG: missing SOI");
    EXPECT_EQ(err({0xFF, 0xD8}), "malformed camera raw: lossless JPEG: expected a marker");
    EXPECT_EQ(err({0xFF, 0xD8, 0xFF, 0xFF}), "malformed camera raw: truncated lossless JPEG");
    EXPECT_EQ(err({0xFF, 0xD8, 0xFF, 0xD9}), "malformed camera raw: lossless JPEG: no scan");
    EXPECT_EQ(err({0xFF, 0xD8, 0xFF, 0xC0, 0, 2}), "unsupported camera raw: lossy (DCT) JPEG compressed raw data");
    EXPECT_EQ(err({0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 17, 0, 1, 0, 1, 1, 1, 0x11, 0}),
              "malformed camera raw: unsupported SOF3 (17-bit, 1x1, 1 components)");
    EXPECT_EQ(err({0xFF, 0xD8, 0xFF, 0xC3, 0, 11, 12, 0, 1, 0, 1, 1, 1, 0x21, 0}),
              "unsupported camera raw: lossless JPEG with subsampled components");
    std::vector<std::uint8_t> dht{0xFF, 0xD8, 0xFF, 0xC4, 0, 22, 0x00, 3};
    dht.resize(6 + 20, 0);
    EXPECT_EQ(err(dht), "malformed camera raw: Huffman code overflow");
    EXPECT_EQ(err({0xFF, 0xD8, 0xFF, 0xDA, 0, 2}), "malformed camera raw: lossless JPEG: SOS before SOF3");

    // A frame far beyond what the caller allows is refused before allocation.
    testing::LjpegSpec s{300, 200, 1, 12, 1, 0, 0};
    const auto file = as_bytes(testing::encode_lossless_jpeg(s, pattern(60000, 12, 0)));
    EXPECT_EQ(decode_lossless_jpeg(file, 59999).error().message(),
              "camera raw exceeds limits: lossless JPEG frame 300x200x1");
    std::vector<std::byte> cut(file.begin(), file.begin() + 200);
    EXPECT_EQ(decode_lossless_jpeg(cut, UINT64_MAX).error().message(), "malformed camera raw: lossless JPEG data is truncated");
    testing::LjpegSpec r{10, 4, 1, 12, 1, 0, 1};
    auto rfile = testing::encode_lossless_jpeg(r, pattern(40, 12, 0));
    // Rewrite the interval to width + 1.
    for (std::size_t i = 0; i + 5 < rfile.size(); ++i)
        if (rfile[i] == 0xFF && rfile[i + 1] == 0xDD) {
            rfile[i + 5] = 11;
            break;
        }
    EXPECT_EQ(decode_lossless_jpeg(as_bytes(rfile), UINT64_MAX).error().message(),
              "unsupported camera raw: lossless JPEG restart interval that is not whole rows");
}

TEST(LosslessJpeg, DamagedStreamsNeverCrash) {
    testing::LjpegSpec s{24, 12, 2, 14, 4, 0, 2};
    const auto file = as_bytes(testing::encode_lossless_jpeg(s, pattern(24 * 12 * 2, 14, 0)));
    for (std::size_t n = 0; n < file.size(); ++n) {
        auto img = decode_lossless_jpeg(std::span(file).first(n), UINT64_MAX);
        if (img) {
            EXPECT_EQ(img->samples.size(), 24u * 12 * 2);
        }
    }
    std::uint32_t seed = 7;
    for (int round = 0; round < 3000; ++round) {
        auto bad = file;
        seed = seed * 1664525u + 1013904223u;
        bad[(seed >> 8) % bad.size()] = static_cast<std::byte>(seed >> 24);
        auto img = decode_lossless_jpeg(bad, UINT64_MAX);
        if (img) {
            EXPECT_EQ(img->samples.size(), std::size_t{img->width} * img->height * img->components);
        }
    }
}

}  // namespace
}  // namespace lf::raw
