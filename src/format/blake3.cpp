#include "format/blake3.h"

#include <algorithm>
#include <vector>

#include "core/parallel.h"
#include "format/blake3_internal.h"

namespace lf::format {

namespace bi = blake3_internal;

namespace blake3_internal {

namespace {

inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

inline void g(std::uint32_t* v, int a, int b, int c, int d, std::uint32_t x, std::uint32_t y) {
    v[a] = v[a] + v[b] + x;
    v[d] = rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = rotr(v[b] ^ v[c], 12);
    v[a] = v[a] + v[b] + y;
    v[d] = rotr(v[d] ^ v[a], 8);
    v[c] = v[c] + v[d];
    v[b] = rotr(v[b] ^ v[c], 7);
}

}  // namespace

void compress_portable(std::uint32_t cv[8], const std::uint8_t block[kBlockLen], std::uint8_t block_len,
                       std::uint64_t counter, std::uint8_t flags) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) m[i] = load32(block + 4 * i);
    std::uint32_t v[16] = {
        cv[0], cv[1], cv[2], cv[3], cv[4], cv[5], cv[6], cv[7],
        kIv[0], kIv[1], kIv[2], kIv[3],
        static_cast<std::uint32_t>(counter), static_cast<std::uint32_t>(counter >> 32), block_len, flags,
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
    for (int i = 0; i < 8; ++i) cv[i] = v[i] ^ v[i + 8];
}

void hash_many_portable(const std::uint8_t* const* inputs, std::size_t num_inputs, std::size_t blocks,
                        const std::uint32_t key[8], std::uint64_t counter, bool increment_counter, std::uint8_t flags,
                        std::uint8_t flags_start, std::uint8_t flags_end, std::uint8_t* out) {
    for (std::size_t i = 0; i < num_inputs; ++i) {
        std::uint32_t cv[8];
        std::copy(key, key + 8, cv);
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint8_t f = flags;
            if (b == 0) f |= flags_start;
            if (b + 1 == blocks) f |= flags_end;
            compress_portable(cv, inputs[i] + b * kBlockLen, kBlockLen, counter, f);
        }
        for (int w = 0; w < 8; ++w) store32(out + 32 * i + 4 * w, cv[w]);
        if (increment_counter) ++counter;
    }
}

}  // namespace blake3_internal

namespace {

// Chunks per subtree that one task hashes; a power of two, so every subtree
// but the last is complete.
constexpr std::size_t kGroupChunks = 256;
constexpr std::size_t kGroupLen = kGroupChunks * bi::kChunkLen;
// Parallel hashing starts at this many subtrees.
constexpr std::size_t kParallelGroups = 4;
// Inputs handed to one hash_many call.
constexpr std::size_t kBatch = 32;

bi::HashManyFn hash_many_for(Blake3Backend backend) {
    switch (backend) {
        case Blake3Backend::Avx512: return bi::hash_many_avx512;
        case Blake3Backend::Avx2: return bi::hash_many_avx2;
        case Blake3Backend::Sse41: return bi::hash_many_sse41;
        case Blake3Backend::Portable: break;
    }
    return bi::hash_many_portable;
}

// The chaining value of one chunk of `len` bytes (0 to 1024) that may end in a
// partial block; with `root` the last block carries the root flag and the
// result is the digest.
void chunk_cv(const std::uint8_t* data, std::size_t len, std::uint64_t chunk_index, bool root, std::uint8_t* out) {
    std::uint32_t cv[8];
    std::copy(bi::kIv, bi::kIv + 8, cv);
    const std::size_t blocks = len == 0 ? 1 : (len + bi::kBlockLen - 1) / bi::kBlockLen;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t start = b * bi::kBlockLen;
        const std::size_t n = std::min(bi::kBlockLen, len - std::min(len, start));
        std::uint8_t block[bi::kBlockLen] = {};
        if (n) std::memcpy(block, data + start, n);
        std::uint8_t flags = 0;
        if (b == 0) flags |= bi::kChunkStart;
        if (b + 1 == blocks) flags |= bi::kChunkEnd | (root ? bi::kRoot : 0);
        bi::compress_portable(cv, block, static_cast<std::uint8_t>(n), chunk_index, flags);
    }
    for (int w = 0; w < 8; ++w) bi::store32(out + 4 * w, cv[w]);
}

// The chaining values of the consecutive chunks of data[0, len), the first of
// them being chunk number `first_chunk` of the whole input; len > 0.
void chunk_cvs(bi::HashManyFn hash_many, const std::uint8_t* data, std::size_t len, std::uint64_t first_chunk,
               std::uint8_t* out) {
    const std::size_t full = len / bi::kChunkLen;
    const std::uint8_t* ptrs[kBatch];
    for (std::size_t done = 0; done < full;) {
        const std::size_t n = std::min(kBatch, full - done);
        for (std::size_t i = 0; i < n; ++i) ptrs[i] = data + (done + i) * bi::kChunkLen;
        hash_many(ptrs, n, bi::kBlocksPerChunk, bi::kIv, first_chunk + done, true, 0, bi::kChunkStart, bi::kChunkEnd,
                  out + 32 * done);
        done += n;
    }
    if (const std::size_t rest = len % bi::kChunkLen) {
        chunk_cv(data + full * bi::kChunkLen, rest, first_chunk + full, false, out + 32 * full);
    }
}

// Merges n >= 2 chaining values of consecutive subtrees (all complete and of
// one size, except possibly the last, smaller one) into the value of their
// common subtree, pairing neighbours level by level from the left; this gives
// the tree's left-complete shape. `scratch` holds n / 2 values. With `root`
// the last merge is the root and gives the digest.
void merge_cvs(bi::HashManyFn hash_many, std::uint8_t* cvs, std::size_t n, bool root, std::uint8_t* scratch,
               std::uint8_t* out) {
    const std::uint8_t* ptrs[kBatch];
    while (n > 2) {
        const std::size_t pairs = n / 2;
        for (std::size_t done = 0; done < pairs;) {
            const std::size_t k = std::min(kBatch, pairs - done);
            for (std::size_t i = 0; i < k; ++i) ptrs[i] = cvs + 64 * (done + i);
            hash_many(ptrs, k, 1, bi::kIv, 0, false, bi::kParent, 0, 0, scratch + 32 * done);
            done += k;
        }
        std::memcpy(cvs, scratch, 32 * pairs);
        if (n & 1) std::memmove(cvs + 32 * pairs, cvs + 32 * (n - 1), 32);
        n = pairs + (n & 1);
    }
    std::uint32_t cv[8];
    std::copy(bi::kIv, bi::kIv + 8, cv);
    bi::compress_portable(cv, cvs, bi::kBlockLen, 0, bi::kParent | (root ? bi::kRoot : 0));
    for (int w = 0; w < 8; ++w) bi::store32(out + 4 * w, cv[w]);
}

// The chaining value (or with `root`, the digest) of a run of up to
// kGroupChunks chunks starting at chunk `first_chunk`.
void group_cv(bi::HashManyFn hash_many, const std::uint8_t* data, std::size_t len, std::uint64_t first_chunk, bool root,
              std::uint8_t* out) {
    std::uint8_t cvs[kGroupChunks * 32];
    std::uint8_t scratch[kGroupChunks / 2 * 32];
    const std::size_t n = (len + bi::kChunkLen - 1) / bi::kChunkLen;
    chunk_cvs(hash_many, data, len, first_chunk, cvs);
    if (n == 1) {
        std::memcpy(out, cvs, 32);
        return;
    }
    merge_cvs(hash_many, cvs, n, root, scratch, out);
}

}  // namespace

Blake3Digest blake3_with(ByteView data, Blake3Backend backend, bool parallel) {
    Blake3Digest digest;
    const std::uint8_t* p = data.data();
    const std::size_t len = data.size();
    if (len <= bi::kChunkLen) {
        chunk_cv(p, len, 0, true, digest.data());
        return digest;
    }
    const bi::HashManyFn hash_many = hash_many_for(backend);
    if (len <= kGroupLen) {
        group_cv(hash_many, p, len, 0, true, digest.data());
        return digest;
    }
    const std::size_t groups = (len + kGroupLen - 1) / kGroupLen;
    std::vector<std::uint8_t> cvs(groups * 32);
    auto hash_group = [&](std::size_t g) {
        const std::size_t start = g * kGroupLen;
        group_cv(hash_many, p + start, std::min(kGroupLen, len - start), g * kGroupChunks, false, cvs.data() + 32 * g);
    };
    if (parallel && groups >= kParallelGroups) {
        core::parallel_for(groups, hash_group);
    } else {
        for (std::size_t g = 0; g < groups; ++g) hash_group(g);
    }
    std::vector<std::uint8_t> scratch(groups / 2 * 32);
    merge_cvs(hash_many, cvs.data(), groups, true, scratch.data(), digest.data());
    return digest;
}

bool blake3_backend_supported(Blake3Backend backend) {
    switch (backend) {
        case Blake3Backend::Portable: return true;
        case Blake3Backend::Sse41: return __builtin_cpu_supports("sse4.1");
        case Blake3Backend::Avx2: return __builtin_cpu_supports("avx2");
        case Blake3Backend::Avx512: return __builtin_cpu_supports("avx512f");
    }
    return false;
}

Blake3Backend blake3_best_backend() {
    static const Blake3Backend best = [] {
        if (blake3_backend_supported(Blake3Backend::Avx512)) return Blake3Backend::Avx512;
        if (blake3_backend_supported(Blake3Backend::Avx2)) return Blake3Backend::Avx2;
        if (blake3_backend_supported(Blake3Backend::Sse41)) return Blake3Backend::Sse41;
        return Blake3Backend::Portable;
    }();
    return best;
}

Blake3Digest blake3(ByteView data) { return blake3_with(data, blake3_best_backend(), true); }

std::string to_hex(const Blake3Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex(64, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kDigits[digest[i] >> 4];
        hex[2 * i + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}

}  // namespace lf::format
