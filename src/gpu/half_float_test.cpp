#include "gpu/half_float.h"

#include <gtest/gtest.h>
#include <immintrin.h>
#include <oneapi/tbb/parallel_for.h>

#include <atomic>
#include <bit>
#include <cstdint>

namespace lf::gpu {
namespace {

__attribute__((target("f16c"))) std::uint16_t f16c_convert(float v) {
    return static_cast<std::uint16_t>(_cvtss_sh(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

TEST(HalfFloat, KnownValues) {
    EXPECT_EQ(f32_to_f16(1.0f), 0x3C00);
    EXPECT_EQ(f32_to_f16(0.0f), 0x0000);
    EXPECT_EQ(f32_to_f16(-0.0f), 0x8000);
    EXPECT_EQ(f32_to_f16(65504.0f), 0x7BFF);
    EXPECT_EQ(f32_to_f16(65520.0f), 0x7C00);  // ties to even rounds up into infinity
    EXPECT_EQ(f32_to_f16(1.0f + 1.0f / 2048), 0x3C00);  // tie, even stays
    EXPECT_EQ(f32_to_f16(std::bit_cast<float>(0x33000000u)), 0x0000);  // 2^-25: tie to zero
}

// Every f32 bit pattern against the processor's own conversion.
TEST(HalfFloat, MatchesF16cOverEveryBitPattern) {
    if (!__builtin_cpu_supports("f16c")) GTEST_SKIP() << "no F16C on this processor";
    std::atomic<std::uint64_t> mismatches{0};
    std::atomic<std::uint32_t> first_bad{0};
    tbb::parallel_for(std::uint32_t{0}, std::uint32_t{1} << 16, [&](std::uint32_t hi) {
        std::uint64_t bad = 0;
        for (std::uint32_t lo = 0; lo < (1u << 16); ++lo) {
            const std::uint32_t bits = (hi << 16) | lo;
            const float v = std::bit_cast<float>(bits);
            if (f32_to_f16(v) != f16c_convert(v)) {
                if (bad++ == 0) first_bad.store(bits);
            }
        }
        mismatches += bad;
    });
    EXPECT_EQ(mismatches.load(), 0u) << "first mismatch at bits 0x" << std::hex << first_bad.load();
}

}  // namespace
}  // namespace lf::gpu
