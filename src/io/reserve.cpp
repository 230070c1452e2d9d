#include "io/reserve.h"

#include <limits>

namespace lf::io {

std::optional<std::size_t> checked_product(std::initializer_list<std::uint64_t> factors) {
    std::uint64_t p = 1;
    for (const std::uint64_t f : factors) {
        if (__builtin_mul_overflow(p, f, &p)) return std::nullopt;
    }
    if (p > std::numeric_limits<std::size_t>::max() / 2) return std::nullopt;
    return static_cast<std::size_t>(p);
}

std::size_t rows_per_32mib(std::uint64_t row_bytes) {
    constexpr std::uint64_t kBand = 33'554'432;
    if (row_bytes == 0) row_bytes = 1;
    const std::uint64_t rows = row_bytes <= kBand ? kBand / row_bytes : 0;
    return static_cast<std::size_t>(rows < 1 ? 1 : rows);
}

}  // namespace lf::io
