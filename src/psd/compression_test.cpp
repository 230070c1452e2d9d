#include "psd/compression.h"

#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <zlib.h>

namespace lf::psd {
namespace {

Bytes encode_row(Bytes row) {
    Bytes out;
    packbits_encode_row(row, out);
    return out;
}

Bytes random_bytes(std::size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

const Compression kRaw = Compression::of(Compression::Kind::Raw);
const Compression kRle = Compression::of(Compression::Kind::Rle);
const Compression kZip = Compression::of(Compression::Kind::Zip);
const Compression kZipP = Compression::of(Compression::Kind::ZipPrediction);

TEST(PackBits, EncodesRunsAndLiterals) {
    EXPECT_EQ(encode_row({0x41, 0x41, 0x42}), (Bytes{0xFF, 0x41, 0x00, 0x42}));
    EXPECT_EQ(encode_row({0x41, 0x42, 0x42}), (Bytes{0x02, 0x41, 0x42, 0x42}));
    EXPECT_EQ(encode_row({0x41, 0x42, 0x42, 0x42}), (Bytes{0x00, 0x41, 0xFE, 0x42}));
    EXPECT_EQ(encode_row(Bytes(128, 0x41)), (Bytes{0x81, 0x41}));
    EXPECT_EQ(encode_row(Bytes(129, 0x41)), (Bytes{0x81, 0x41, 0x00, 0x41}));
    EXPECT_TRUE(encode_row({}).empty());
}

TEST(PackBits, DecodeErrors) {
    struct Case {
        Bytes input;
        std::uint64_t row_len;
        const char* error;  // nullptr: succeeds
    };
    const Case cases[] = {
        {{}, 0, nullptr},
        {{}, 2, "PackBits row ended early"},
        {{0x80, 0xFF, 7}, 2, nullptr},  // -128 header is skipped
        {{0x02, 1, 2}, 3, "PackBits literal truncated"},
        {{0x02, 1, 2, 3}, 2, "PackBits literal overflows row"},
        {{0xFE}, 3, "PackBits run truncated"},
        {{0xFD, 9}, 3, "PackBits run overflows row"},
    };
    for (const auto& c : cases) {
        Bytes out(c.row_len + 1, 0);
        auto r = packbits_decode_row(c.input, c.row_len, out.data());
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), PsdError::decompression(c.error));
        } else {
            EXPECT_TRUE(r) << r.error().message();
        }
    }
}

TEST(ChannelCompression, EveryCompressionRoundTripsAtEveryDepth) {
    for (std::uint16_t depth : {1, 8, 16, 32}) {
        for (bool psb : {false, true}) {
            const PlaneLayout layout{2, 37, 5, depth, psb};
            const Bytes plain = random_bytes(*decoded_plane_size(layout), depth, 4);
            for (Compression c : {kRaw, kRle, kZip, kZipP}) {
                auto packed = compress_channel_data(c, plain, layout);
                ASSERT_TRUE(packed) << packed.error().message();
                auto back = decompress_channel_data(c, *packed, layout);
                ASSERT_TRUE(back) << back.error().message();
                EXPECT_EQ(*back, plain) << "depth " << depth << " code " << c.code;
            }
        }
    }
}

TEST(ChannelCompression, ZipIsPlainZlibAndPredictionWraps) {
    const PlaneLayout layout{1, 2, 1, 16, false};
    const Bytes plain = {0xFF, 0xFF, 0x00, 0x01};
    Bytes filtered = plain;
    ASSERT_TRUE(apply_prediction(filtered, layout));
    EXPECT_EQ(filtered, (Bytes{0xFF, 0xFF, 0x00, 0x02}));

    auto packed = compress_channel_data(kZipP, plain, layout);
    ASSERT_TRUE(packed);
    Bytes inflated(4);
    uLongf len = inflated.size();
    ASSERT_EQ(uncompress(inflated.data(), &len, packed->data(), packed->size()), Z_OK);
    EXPECT_EQ(inflated, filtered);

    Bytes four_bit(8, 1);
    EXPECT_EQ(apply_prediction(four_bit, {1, 4, 1, 4, false}).error().message(), "unsupported: prediction for depth 4");
    Bytes short_row(1, 1);  // shorter than one row: left alone
    EXPECT_TRUE(apply_prediction(short_row, {1, 4, 1, 4, false}));
}

TEST(ChannelCompression, SizeLimits) {
    const PlaneLayout eight_gib{1, 1ull << 16, 1ull << 17, 8, true};
    EXPECT_EQ(*decoded_plane_size(eight_gib), MAX_DECODED_BYTES);
    const PlaneLayout over{1, (1ull << 33) + 1, 1, 8, true};
    EXPECT_EQ(decompress_channel_data(Compression::from_code(7), {}, over).error().message(),
              "limit exceeded: decoded channel data exceeds MAX_DECODED_BYTES");
    EXPECT_EQ(compress_channel_data(kRaw, {}, over).error().message(),
              "limit exceeded: decoded channel data exceeds MAX_DECODED_BYTES");
    const PlaneLayout overflow{1ull << 40, 1ull << 40, 1ull << 40, 8, true};
    EXPECT_EQ(decoded_plane_size(overflow).error().message(), "limit exceeded: decoded size overflow");
}

TEST(ChannelCompression, DecodeFailures) {
    const PlaneLayout small{1, 10, 1, 8, false};
    // Raw: short data reports the data length and the shortfall; longer data is cut.
    EXPECT_EQ(decompress_channel_data(kRaw, {}, small).error(), PsdError::unexpected_end(0, 10));
    EXPECT_EQ(decompress_channel_data(kRaw, Bytes(12, 1), small)->size(), 10u);
    // RLE: a table that does not fit, too little data, a zero row count.
    EXPECT_EQ(decompress_channel_data(kRle, Bytes{0}, small).error(), PsdError::unexpected_end(0, 1));
    const PlaneLayout big{1, 6401, 1, 8, false};
    Bytes too_short(2 + 100, 0);
    EXPECT_EQ(decompress_channel_data(kRle, too_short, big).error().message(),
              "decompression failed: RLE data too short for declared size");
    Bytes zero_count = {0, 0, 0xF7, 1};
    EXPECT_EQ(decompress_channel_data(kRle, zero_count, small).error().message(),
              "decompression failed: PackBits row ended early");
    Bytes count_past_end = {0, 9, 0xF7, 1};
    EXPECT_EQ(decompress_channel_data(kRle, count_past_end, small).error(), PsdError::unexpected_end(2, 7));
    // A count larger than needed skips the surplus bytes.
    const PlaneLayout two_rows{1, 10, 2, 8, false};
    Bytes surplus = {0, 3, 0, 2, 0xF7, 1, 0xEE, 0xF7, 2};
    auto ok = decompress_channel_data(kRle, surplus, two_rows);
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ((*ok)[10], 2);
    // ZIP: one byte short, longer, damaged.
    Bytes nine(9, 5), eleven(11, 5);
    EXPECT_EQ(decompress_channel_data(kZip, zlib_compress(nine), small).error().message(),
              "decompression failed: zlib stream produced 9 of 10 bytes");
    EXPECT_EQ(decompress_channel_data(kZip, zlib_compress(eleven), small)->size(), 10u);
    EXPECT_EQ(decompress_channel_data(kZip, Bytes{0x78, 0x9C, 0xFF, 0xFF}, small).error().message(),
              "decompression failed: corrupt deflate stream");
    // Unknown codes and wrong buffer sizes.
    EXPECT_EQ(compress_channel_data(Compression::from_code(7), Bytes(10), small).error().message(),
              "unsupported: compression method 7");
    EXPECT_EQ(compress_channel_data(Compression::from_code(7), Bytes(9), small).error().message(),
              "invalid data: decoded buffer has 9 bytes, layout requires 10");
}

TEST(ChannelCompression, EmptyLayouts) {
    EXPECT_TRUE(decompress_channel_data(kRle, {}, {1, 10, 0, 8, false})->empty());
    EXPECT_TRUE(decompress_channel_data(kZip, {}, {0, 10, 10, 8, false})->empty());
    EXPECT_EQ(decompress_channel_data(kRle, {}, {1, 0, 3, 8, false}).error(), PsdError::unexpected_end(0, 6));
    EXPECT_TRUE(decompress_channel_data(kRle, Bytes(6, 0), {1, 0, 3, 8, false})->empty());
}

TEST(ChannelCompression, RowCountWidthLimits) {
    const PlaneLayout psd{1, 30000, 1, 32, false};
    const Bytes noise = random_bytes(120000, 3);
    EXPECT_EQ(compress_channel_data(kRle, noise, psd).error().message(),
              "limit exceeded: RLE row exceeds 65535 bytes (use PSB)");
    PlaneLayout psb = psd;
    psb.psb = true;
    auto packed = compress_channel_data(kRle, noise, psb);
    ASSERT_TRUE(packed);
    EXPECT_EQ(*decompress_channel_data(kRle, *packed, psb), noise);
}

TEST(ChannelCompression, LayerChannelWithoutCompression) {
    ChannelData ch;
    EXPECT_TRUE(decode_layer_channel(ch, 0, 0, 8, false)->empty());
    EXPECT_EQ(decode_layer_channel(ch, 1, 1, 8, false).error().message(), "invalid data: channel has no data");
}

TEST(ChannelCompression, VmaChannelRecord) {
    Bytes out = {0xAA};
    const Bytes plane(6, 3);
    ASSERT_TRUE(write_vma_channel(8, {1, 3, 2, 8, false}, plane, out));
    // written flag, length, depth, rect, depth, compression 1, then the RLE stream.
    const Bytes stream = *compress_channel_data(kRle, plane, {1, 3, 2, 8, false});
    ASSERT_EQ(out.size(), 1 + 8 + 23 + stream.size());
    EXPECT_EQ(out[8], 23 + stream.size());
    EXPECT_EQ(out[30], 8);
    EXPECT_EQ(out[31], 1);
    Bytes untouched;
    EXPECT_FALSE(write_vma_channel(8, {1, 3, 2, 8, false}, Bytes(5), untouched));
    EXPECT_TRUE(untouched.empty());
}

TEST(ChannelCompression, ChannelsDecodeConcurrently) {
    const PlaneLayout layout{1, 512, 64, 16, false};
    const Bytes plain = random_bytes(*decoded_plane_size(layout), 9, 8);
    const Bytes rle = *compress_channel_data(kRle, plain, layout);
    const Bytes zip = *compress_channel_data(kZipP, plain, layout);
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            auto a = decompress_channel_data(t % 2 ? kRle : kZipP, t % 2 ? rle : zip, layout);
            auto b = compress_channel_data(t % 2 ? kRle : kZipP, plain, layout);
            if (a && *a == plain && b && *b == (t % 2 ? rle : zip)) ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 8);
}

}  // namespace
}  // namespace lf::psd
