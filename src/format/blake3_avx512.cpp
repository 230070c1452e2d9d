// Sixteen inputs at a time: lane i of every vector belongs to input i.

// GCC 12's AVX-512 unpack and shuffle intrinsics start from a deliberately
// undefined vector, which the uninitialized-use warnings report once they are
// unrolled; the warnings point into the intrinsics header, so they are
// silenced before it is read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "format/blake3_internal.h"

#pragma GCC push_options
#pragma GCC target("avx512f")

namespace lf::format::blake3_internal {

namespace {

using V = __m512i;

inline V add(V a, V b) { return _mm512_add_epi32(a, b); }
inline V xor_(V a, V b) { return _mm512_xor_si512(a, b); }

inline void g(V* v, int a, int b, int c, int d, V x, V y) {
    v[a] = add(add(v[a], v[b]), x);
    v[d] = _mm512_ror_epi32(xor_(v[d], v[a]), 16);
    v[c] = add(v[c], v[d]);
    v[b] = _mm512_ror_epi32(xor_(v[b], v[c]), 12);
    v[a] = add(add(v[a], v[b]), y);
    v[d] = _mm512_ror_epi32(xor_(v[d], v[a]), 8);
    v[c] = add(v[c], v[d]);
    v[b] = _mm512_ror_epi32(xor_(v[b], v[c]), 7);
}

// Transposes a 16x16 matrix of 32-bit words held as 16 row vectors: 4x4
// transposes inside each 128-bit lane for every group of four rows, then a 4x4
// transpose of the lanes across the four groups.
inline void transpose16(V* r) {
    V a[4][4];
#pragma GCC unroll 16
    for (int grp = 0; grp < 4; ++grp) {
        const V t0 = _mm512_unpacklo_epi32(r[4 * grp], r[4 * grp + 1]);
        const V t1 = _mm512_unpackhi_epi32(r[4 * grp], r[4 * grp + 1]);
        const V t2 = _mm512_unpacklo_epi32(r[4 * grp + 2], r[4 * grp + 3]);
        const V t3 = _mm512_unpackhi_epi32(r[4 * grp + 2], r[4 * grp + 3]);
        a[grp][0] = _mm512_unpacklo_epi64(t0, t2);
        a[grp][1] = _mm512_unpackhi_epi64(t0, t2);
        a[grp][2] = _mm512_unpacklo_epi64(t1, t3);
        a[grp][3] = _mm512_unpackhi_epi64(t1, t3);
    }
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) {
        const V x0 = _mm512_shuffle_i32x4(a[0][k], a[1][k], 0x44);
        const V x1 = _mm512_shuffle_i32x4(a[0][k], a[1][k], 0xEE);
        const V x2 = _mm512_shuffle_i32x4(a[2][k], a[3][k], 0x44);
        const V x3 = _mm512_shuffle_i32x4(a[2][k], a[3][k], 0xEE);
        r[k] = _mm512_shuffle_i32x4(x0, x2, 0x88);
        r[4 + k] = _mm512_shuffle_i32x4(x0, x2, 0xDD);
        r[8 + k] = _mm512_shuffle_i32x4(x1, x3, 0x88);
        r[12 + k] = _mm512_shuffle_i32x4(x1, x3, 0xDD);
    }
}

void hash16(const std::uint8_t* const* inputs, std::size_t blocks, const std::uint32_t key[8], std::uint64_t counter,
            bool increment_counter, std::uint8_t flags, std::uint8_t flags_start, std::uint8_t flags_end,
            std::uint8_t* out) {
    V h[8];
#pragma GCC unroll 16
    for (int i = 0; i < 8; ++i) h[i] = _mm512_set1_epi32(static_cast<int>(key[i]));
    alignas(64) std::uint32_t lo[16], hi[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        const std::uint64_t c = counter + (increment_counter ? static_cast<std::uint64_t>(i) : 0);
        lo[i] = static_cast<std::uint32_t>(c);
        hi[i] = static_cast<std::uint32_t>(c >> 32);
    }
    const V counter_lo = _mm512_load_si512(lo);
    const V counter_hi = _mm512_load_si512(hi);
    const V block_len = _mm512_set1_epi32(static_cast<int>(kBlockLen));

    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t f = flags;
        if (b == 0) f |= flags_start;
        if (b + 1 == blocks) f |= flags_end;
        V m[16];
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) m[i] = _mm512_loadu_si512(inputs[i] + b * kBlockLen);
        // Sixteen streams 1 KiB apart are more than the hardware prefetcher follows well.
        if (b + 4 < blocks) {
#pragma GCC unroll 16
            for (int i = 0; i < 16; ++i)
                _mm_prefetch(reinterpret_cast<const char*>(inputs[i] + (b + 4) * kBlockLen), _MM_HINT_T0);
        }
        transpose16(m);
        V v[16] = {
            h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7],
            _mm512_set1_epi32(static_cast<int>(kIv[0])), _mm512_set1_epi32(static_cast<int>(kIv[1])),
            _mm512_set1_epi32(static_cast<int>(kIv[2])), _mm512_set1_epi32(static_cast<int>(kIv[3])),
            counter_lo, counter_hi, block_len, _mm512_set1_epi32(f),
        };
#pragma GCC unroll 7
        for (const auto& s : kSchedule.s) {
            g(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
            g(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
            g(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
            g(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
            g(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
            g(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
            g(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
            g(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
        }
#pragma GCC unroll 16
        for (int i = 0; i < 8; ++i) h[i] = xor_(v[i], v[i + 8]);
    }
    // Rows of eight words: pad to a square, transpose, keep the low halves.
    V rows[16];
#pragma GCC unroll 16
    for (int i = 0; i < 8; ++i) rows[i] = h[i];
#pragma GCC unroll 16
    for (int i = 8; i < 16; ++i) rows[i] = _mm512_setzero_si512();
    transpose16(rows);
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), _mm512_castsi512_si256(rows[i]));
    }
}

}  // namespace

void hash_many_avx512(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                      const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                      std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out) {
    while (num_inputs >= 16) {
        hash16(inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
        inputs += 16;
        num_inputs -= 16;
        out += 16 * 32;
        if (increment_counter) counter += 16;
    }
    hash_many_avx2(inputs, num_inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
}

}  // namespace lf::format::blake3_internal

#pragma GCC diagnostic pop
#pragma GCC pop_options
