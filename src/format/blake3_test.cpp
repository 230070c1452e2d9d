#include "format/blake3.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lf::format {
namespace {

Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i % 251);
    return b;
}

std::vector<Blake3Backend> supported_backends() {
    std::vector<Blake3Backend> out;
    for (auto b : {Blake3Backend::Portable, Blake3Backend::Sse41, Blake3Backend::Avx2, Blake3Backend::Avx512}) {
        if (blake3_backend_supported(b)) out.push_back(b);
    }
    return out;
}

TEST(Blake3, KnownDigests) {
    const std::string abc = "abc";
    EXPECT_EQ(to_hex(blake3({})), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
    EXPECT_EQ(to_hex(blake3({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()})),
              "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
    EXPECT_EQ(to_hex(blake3(Bytes(262144, 0))), "86bb2b521a10612d5a1d38204fac4fa632466d1866144d8a6a7e3afc050ce7ae");
}

// The published vectors' input (byte i is i % 251) at the lengths that cross
// block, chunk and subtree boundaries; digests as given by b3sum.
TEST(Blake3, PatternVectorsOnEveryBackend) {
    struct Case {
        std::size_t len;
        const char* hex;
    };
    const Case cases[] = {
        {0, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
        {1, "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
        {1023, "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
        {1024, "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
        {1025, "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
        {2048, "e776b6028c7cd22a4d0ba182a8bf62205d2ef576467e838ed6f2529b85fba24a"},
        {2049, "5f4d72f40d7a5f82b15ca2b2e44b1de3c2ef86c426c95c1af0b6879522563030"},
        {3072, "b98cb0ff3623be03326b373de6b9095218513e64f1ee2edd2525c7ad1e5cffd2"},
        {3073, "7124b49501012f81cc7f11ca069ec9226cecb8a2c850cfe644e327d22d3e1cd3"},
        {4096, "015094013f57a5277b59d8475c0501042c0b642e531b0a1c8f58d2163229e969"},
        {4097, "9b4052b38f1c5fc8b1f9ff7ac7b27cd242487b3d890d15c96a1c25b8aa0fb995"},
        {5121, "628bd2cb2004694adaab7bbd778a25df25c47b9d4155a55f8fbd79f2fe154cff"},
        {7169, "a003fc7a51754a9b3c7fae0367ab3d782dccf28855a03d435f8cfe74605e7817"},
        {8192, "aae792484c8efe4f19e2ca7d371d8c467ffb10748d8a5a1ae579948f718a2a63"},
        {8193, "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
        {16384, "f875d6646de28985646f34ee13be9a576fd515f76b5b0a26bb324735041ddde4"},
        {31744, "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"},
        {102400, "bc3e3d41a1146b069abffad3c0d44860cf664390afce4d9661f7902e7943e085"},
    };
    for (Blake3Backend backend : supported_backends()) {
        for (const Case& c : cases) {
            EXPECT_EQ(to_hex(blake3_with(pattern(c.len), backend, false)), c.hex)
                << "length " << c.len << " backend " << static_cast<int>(backend);
        }
    }
}

// Large inputs are split into subtrees hashed on the pool; every backend, with
// and without the pool, must agree, including lengths that leave a ragged last
// subtree or a last chunk of one byte.
TEST(Blake3, SubtreeSplitsAgreeAcrossBackendsAndThreads) {
    std::mt19937_64 rng(7);
    Bytes data((1u << 22) + 3 * 1024 + 1);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    for (std::size_t len :
         {std::size_t{262144}, std::size_t{262145}, std::size_t{1048576}, std::size_t{1048576 + 1024}, data.size()}) {
        const ByteView view(data.data(), len);
        const auto reference = blake3_with(view, Blake3Backend::Portable, false);
        for (Blake3Backend backend : supported_backends()) {
            EXPECT_EQ(blake3_with(view, backend, true), reference) << len;
        }
        EXPECT_EQ(blake3(view), reference) << len;
    }
}

// Random data of random lengths, hashed by us and by Debian's b3sum.
TEST(Blake3, MatchesB3sumOnRandomData) {
    if (std::system("command -v b3sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "b3sum not installed";
    std::mt19937_64 rng(12345);
    const std::size_t lengths[] = {0, 63, 64, 65, 1000, 1024 * 17 + 5, 262144 * 3 + 77, (1u << 23) + 12345};
    for (std::size_t len : lengths) {
        Bytes data(len);
        for (auto& b : data) b = static_cast<std::uint8_t>(rng());
        char path[] = "/tmp/lf_blake3_XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        FILE* f = fdopen(fd, "wb");
        // fwrite of an empty vector's null data pointer is undefined, even for 0 bytes.
        if (!data.empty()) {
            ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
        }
        std::fclose(f);
        const std::string cmd = std::string("b3sum --no-names < ") + path;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char line[128] = {};
        ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
        pclose(p);
        std::remove(path);
        EXPECT_EQ(to_hex(blake3(data)), std::string(line, 64)) << "length " << len;
    }
}

}  // namespace
}  // namespace lf::format
