#pragma once
// Internal pieces of the BLAKE3 implementation shared by the portable and the
// SIMD translation units.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lf::format::blake3_internal {

inline constexpr std::size_t kBlockLen = 64;
inline constexpr std::size_t kChunkLen = 1024;
inline constexpr std::size_t kBlocksPerChunk = kChunkLen / kBlockLen;

inline constexpr std::uint8_t kChunkStart = 1;
inline constexpr std::uint8_t kChunkEnd = 2;
inline constexpr std::uint8_t kParent = 4;
inline constexpr std::uint8_t kRoot = 8;

inline constexpr std::uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                         0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Message word order of each of the 7 rounds: round 0 takes the words in
// order, each later round applies the fixed permutation once more.
struct Schedule {
    std::uint8_t s[7][16];
};

constexpr Schedule make_schedule() {
    constexpr std::uint8_t perm[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};
    Schedule sch{};
    for (std::uint8_t i = 0; i < 16; ++i) sch.s[0][i] = i;
    for (int r = 1; r < 7; ++r) {
        for (int i = 0; i < 16; ++i) sch.s[r][i] = sch.s[r - 1][perm[i]];
    }
    return sch;
}

inline constexpr Schedule kSchedule = make_schedule();

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);  // x86-64 is little-endian, as the message words are
    return v;
}

inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Compresses many inputs of `blocks` whole blocks each, all starting from `key`.
// Input i uses the counter `counter + i` when `increment_counter`, else
// `counter`; its first block adds `flags_start` and its last `flags_end`. The
// 32-byte chaining values go to out + 32 * i.
using HashManyFn = void (*)(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                            const std::uint32_t key[8], std::uint64_t counter, bool increment_counter,
                            std::uint8_t flags, std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out);

// One compression of a 64-byte block into the chaining value `cv` (in place).
void compress_portable(std::uint32_t cv[8], const std::uint8_t block[kBlockLen], std::uint8_t block_len,
                       std::uint64_t counter, std::uint8_t flags);

void hash_many_portable(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                        const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                        std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out);
void hash_many_sse41(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                     const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                     std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out);
void hash_many_avx512(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                      const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                      std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out);
void hash_many_avx2(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                    const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                    std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out);

}  // namespace lf::format::blake3_internal
