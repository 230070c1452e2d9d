#pragma once
// BLAKE3, the standard unkeyed hash with its 32-byte digest.
//
// Chunks are compressed several at a time with SSE4.1, AVX2 or AVX-512 when the CPU has
// them (chosen at run time), and inputs of a megabyte or more are split into
// subtrees hashed on the worker pool. Every path gives the same digest.

#include <array>
#include <cstdint>
#include <string>

#include "format/bytes.h"

namespace lf::format {

using Blake3Digest = std::array<std::uint8_t, 32>;

Blake3Digest blake3(ByteView data);

// 64 lower-case hexadecimal digits, high nibble first.
std::string to_hex(const Blake3Digest& digest);

// The implementations, for tests and benchmarks that compare them.
enum class Blake3Backend : std::uint8_t { Portable, Sse41, Avx2, Avx512 };

// The fastest backend this CPU runs.
Blake3Backend blake3_best_backend();
bool blake3_backend_supported(Blake3Backend backend);

// The digest with a chosen backend; `parallel` allows subtrees on the pool.
Blake3Digest blake3_with(ByteView data, Blake3Backend backend, bool parallel);

}  // namespace lf::format
