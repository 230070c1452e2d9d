// Four inputs at a time: lane i of every vector belongs to input i.
#include <immintrin.h>

#include "format/blake3_internal.h"

#pragma GCC push_options
#pragma GCC target("sse4.1")

namespace lf::format::blake3_internal {

namespace {

using V = __m128i;

inline V add(V a, V b) { return _mm_add_epi32(a, b); }
inline V xor_(V a, V b) { return _mm_xor_si128(a, b); }

inline V rot16(V x) { return _mm_shuffle_epi8(x, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13)); }
inline V rot12(V x) { return _mm_or_si128(_mm_srli_epi32(x, 12), _mm_slli_epi32(x, 20)); }
inline V rot8(V x) { return _mm_shuffle_epi8(x, _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12)); }
inline V rot7(V x) { return _mm_or_si128(_mm_srli_epi32(x, 7), _mm_slli_epi32(x, 25)); }

inline void g(V* v, int a, int b, int c, int d, V x, V y) {
    v[a] = add(add(v[a], v[b]), x);
    v[d] = rot16(xor_(v[d], v[a]));
    v[c] = add(v[c], v[d]);
    v[b] = rot12(xor_(v[b], v[c]));
    v[a] = add(add(v[a], v[b]), y);
    v[d] = rot8(xor_(v[d], v[a]));
    v[c] = add(v[c], v[d]);
    v[b] = rot7(xor_(v[b], v[c]));
}

// Transposes a 4x4 matrix of 32-bit words held as 4 row vectors.
inline void transpose4(V* r) {
    const V t0 = _mm_unpacklo_epi32(r[0], r[1]);
    const V t1 = _mm_unpackhi_epi32(r[0], r[1]);
    const V t2 = _mm_unpacklo_epi32(r[2], r[3]);
    const V t3 = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(t0, t2);
    r[1] = _mm_unpackhi_epi64(t0, t2);
    r[2] = _mm_unpacklo_epi64(t1, t3);
    r[3] = _mm_unpackhi_epi64(t1, t3);
}

// Message words of block `offset` of the four inputs, word w in m[w].
inline void load_message(const std::uint8_t* const* inputs, std::size_t offset, V* m) {
#pragma GCC unroll 16
    for (int q = 0; q < 4; ++q) {
#pragma GCC unroll 16
        for (int i = 0; i < 4; ++i) {
            m[4 * q + i] = _mm_loadu_si128(reinterpret_cast<const V*>(inputs[i] + offset + 16 * q));
        }
        transpose4(m + 4 * q);
    }
}

void hash4(const std::uint8_t* const* inputs, std::size_t blocks, const std::uint32_t key[8], std::uint64_t counter,
           bool increment_counter, std::uint8_t flags, std::uint8_t flags_start, std::uint8_t flags_end,
           std::uint8_t* out) {
    V h[8];
#pragma GCC unroll 16
    for (int i = 0; i < 8; ++i) h[i] = _mm_set1_epi32(static_cast<int>(key[i]));
    alignas(16) std::uint32_t lo[4], hi[4];
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t c = counter + (increment_counter ? static_cast<std::uint64_t>(i) : 0);
        lo[i] = static_cast<std::uint32_t>(c);
        hi[i] = static_cast<std::uint32_t>(c >> 32);
    }
    const V counter_lo = _mm_load_si128(reinterpret_cast<const V*>(lo));
    const V counter_hi = _mm_load_si128(reinterpret_cast<const V*>(hi));
    const V block_len = _mm_set1_epi32(static_cast<int>(kBlockLen));

    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t f = flags;
        if (b == 0) f |= flags_start;
        if (b + 1 == blocks) f |= flags_end;
        V m[16];
        load_message(inputs, b * kBlockLen, m);
        V v[16] = {
            h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7],
            _mm_set1_epi32(static_cast<int>(kIv[0])), _mm_set1_epi32(static_cast<int>(kIv[1])),
            _mm_set1_epi32(static_cast<int>(kIv[2])), _mm_set1_epi32(static_cast<int>(kIv[3])),
            counter_lo, counter_hi, block_len, _mm_set1_epi32(f),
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
    // Words 0-3 and 4-7 of the four chaining values.
    transpose4(h);
    transpose4(h + 4);
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_si128(reinterpret_cast<V*>(out + 32 * i), h[i]);
        _mm_storeu_si128(reinterpret_cast<V*>(out + 32 * i + 16), h[4 + i]);
    }
}

}  // namespace

void hash_many_sse41(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                     const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                     std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out) {
    while (num_inputs >= 4) {
        hash4(inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
        inputs += 4;
        num_inputs -= 4;
        out += 4 * 32;
        if (increment_counter) counter += 4;
    }
    hash_many_portable(inputs, num_inputs, blocks, key, counter, increment_counter, flags, flags_start, flags_end, out);
}

}  // namespace lf::format::blake3_internal

#pragma GCC pop_options
