#include "format/zstd_entry.h"

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/parallel.h"

namespace lf::format {
namespace {

Bytes noisy_tile(unsigned seed, std::size_t size = 65536 * 4) {
    std::mt19937 rng(seed);
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i / 4 % 256) + (rng() % 4));
    return b;
}

std::string error_of(const std::expected<Bytes, FormatError>& r) { return r ? "ok" : r.error().message(); }

TEST(ZstdEntry, FramesHaveTheFixedHeaderAndAreDeterministic) {
    const Bytes inputs[] = {Bytes{}, Bytes{42}, noisy_tile(1), Bytes(65536 * 8, 0)};
    for (const Bytes& raw : inputs) {
        const Bytes frame = compress_entry(raw);
        ASSERT_GE(frame.size(), 9u);
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 5), (Bytes{0x28, 0xb5, 0x2f, 0xfd, 0x04})) << raw.size();
        EXPECT_EQ(compress_entry(raw), frame);
        auto back = decode_zstd_exact(frame, raw.size(), "e");
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_EQ(*back, raw);
    }
    // The same frames whichever worker thread (and so whichever reused context) made them.
    std::vector<Bytes> tiles, serial, parallel(64);
    for (unsigned i = 0; i < 64; ++i) tiles.push_back(noisy_tile(i, 4096 * (1 + i % 5)));
    for (const Bytes& t : tiles) serial.push_back(compress_entry(t));
    core::parallel_for(tiles.size(), [&](std::size_t i) { parallel[i] = compress_entry(tiles[i]); });
    EXPECT_EQ(parallel, serial);
}

TEST(ZstdEntry, ZstdToolReadsOurFrames) {
    if (std::system("command -v zstd >/dev/null 2>&1") != 0) GTEST_SKIP() << "zstd not installed";
    const Bytes raw = noisy_tile(9);
    const Bytes frame = compress_entry(raw);
    char path[] = "/tmp/lf_zstd_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    FILE* p = popen((std::string("zstd -q -d -c ") + path).c_str(), "r");
    Bytes out(raw.size() + 16);
    const std::size_t n = std::fread(out.data(), 1, out.size(), p);
    EXPECT_EQ(pclose(p), 0);
    std::remove(path);
    out.resize(n);
    EXPECT_EQ(out, raw);
}

// Sets the window descriptor of a frame written by compress_entry.
Bytes with_window_byte(Bytes frame, std::uint8_t descriptor) {
    frame[5] = descriptor;
    return frame;
}

TEST(ZstdEntry, ExactDecodingFailures) {
    const Bytes raw = noisy_tile(2);
    const Bytes frame = compress_entry(raw);
    const std::size_t n = raw.size();
    const std::string e = "tiles/x.zst";
    EXPECT_EQ(error_of(decode_zstd_exact(frame, n + 1, e)),
              fmt::format("corrupt .brloom bundle: tiles/x.zst: expected {} bytes, got {}", n + 1, n));
    EXPECT_EQ(error_of(decode_zstd_exact(frame, n - 1, e)),
              fmt::format("corrupt .brloom bundle: tiles/x.zst: expected {} bytes, got {}", n - 1, n));

    Bytes flipped = frame;
    flipped[flipped.size() / 2] ^= 0x55;
    EXPECT_NE(error_of(decode_zstd_exact(flipped, n, e)).find("corrupt .brloom bundle: tiles/x.zst: zstd: "),
              std::string::npos);
    Bytes bad_checksum = frame;
    bad_checksum.back() ^= 1;
    EXPECT_EQ(error_of(decode_zstd_exact(bad_checksum, n, e)),
              "corrupt .brloom bundle: tiles/x.zst: zstd: Restored data doesn't match checksum");
    const Bytes cut(frame.begin(), frame.end() - 10);
    EXPECT_NE(error_of(decode_zstd_exact(cut, n, e)).find(": zstd: "), std::string::npos);
    EXPECT_EQ(error_of(decode_zstd_exact(Bytes{}, 0, e)),
              "corrupt .brloom bundle: tiles/x.zst: zstd: Src size is incorrect");
    EXPECT_EQ(error_of(decode_zstd_exact(Bytes{1, 2, 3, 4, 5, 6}, 0, e)),
              "corrupt .brloom bundle: tiles/x.zst: zstd: Unknown frame descriptor");

    // Two frames in a row decode as their joined content.
    Bytes two = compress_entry(Bytes(raw.begin(), raw.begin() + 1000));
    const Bytes second = compress_entry(Bytes(raw.begin() + 1000, raw.end()));
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(decode_zstd_exact(two, n, e), raw);
}

// Windows are 2^(10 + exponent) plus mantissa eighths of it: exponent 16
// with mantissa 4 is 96 MiB, with mantissa 5 it is 104 MiB.
TEST(ZstdEntry, WindowLimitIs100MiB) {
    const Bytes raw = noisy_tile(3);
    const Bytes frame = compress_entry(raw);
    EXPECT_EQ(decode_zstd_exact(with_window_byte(frame, (16 << 3) | 4), raw.size(), "t"), raw);
    EXPECT_EQ(decode_zstd_bounded(with_window_byte(frame, (16 << 3) | 4), raw.size(), "t"), raw);
    EXPECT_EQ(error_of(decode_zstd_exact(with_window_byte(frame, (16 << 3) | 5), raw.size(), "t")),
              "corrupt .brloom bundle: t: zstd: Frame requires too much memory for decoding");
    EXPECT_EQ(error_of(decode_zstd_bounded(with_window_byte(frame, (16 << 3) | 5), raw.size(), "t")),
              "corrupt .brloom bundle: t: zstd: Frame requires too much memory for decoding");
}

// A frame that claims a 96 MiB window still decodes a tile straight into the
// tile's own buffer: with 32 MiB of address space to spare the decoding
// succeeds, while the window alone would need three times that.
// Leaves `spare` bytes of address space above what the process maps now.
void limit_address_space(std::size_t spare) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto limit = static_cast<rlim_t>(pages) * 4096 + spare;
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
}

int decode_with_little_memory(const Bytes& frame, const Bytes& raw) {
    (void)decode_zstd_exact(compress_entry(Bytes{1}), 1, "warm-up");
    limit_address_space(32u << 20);
    auto r = decode_zstd_exact(frame, raw.size(), "t");
    return r && *r == raw ? 0 : 1;
}

TEST(ZstdEntryDeathTest, ExactDecodingAllocatesOnlyTheTile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer's shadow memory";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Bytes raw = noisy_tile(4);
    const Bytes frame = with_window_byte(compress_entry(raw), (16 << 3) | 4);
    EXPECT_EXIT(std::exit(decode_with_little_memory(frame, raw)), ::testing::ExitedWithCode(0), "");
}

TEST(ZstdEntry, BoundedDecodingStopsOneBytePastTheLimit) {
    const Bytes raw(5'000'000, 7);
    const Bytes frame = compress_entry(raw);
    EXPECT_EQ(decode_zstd_bounded(frame, raw.size(), "b"), raw);
    auto over = decode_zstd_bounded(frame, 1000, "b");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->size(), 1001u);
    EXPECT_EQ(error_of(decode_zstd_bounded(Bytes(frame.begin(), frame.end() - 6), raw.size(), "b")),
              "corrupt .brloom bundle: b: zstd: Src size is incorrect");
    EXPECT_EQ(decode_zstd_bounded(compress_entry({}), 0, "b"), Bytes{});
}

}  // namespace
}  // namespace lf::format
