// zstd entries from outside, decoded to an expected size (the first four
// bytes of the input, up to 1 MiB) and to a bound.

#include <cstdint>

#include "format/zstd_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint64_t expected = 0;
    for (int i = 3; i >= 0; --i) expected = expected << 8 | data[i];
    expected %= (1u << 20) + 1;
    const lf::format::ByteView frame(data + 4, size - 4);
    (void)lf::format::decode_zstd_exact(frame, expected, "fuzz");
    (void)lf::format::decode_zstd_bounded(frame, 1 << 20, "fuzz");
    return 0;
}
