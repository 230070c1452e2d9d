#pragma once
// Fallible reservation of the large buffers of import and export: a size that
// overflows or that the machine cannot hold becomes an error text, never an
// abort.

#include <cstdint>
#include <optional>
#include <vector>

#include "io/interchange_error.h"

namespace lf::io {

// a × b × c × d, or none on overflow of 64 bits or of size_t.
std::optional<std::size_t> checked_product(std::initializer_list<std::uint64_t> factors);

// Reserves `bytes` in `out` (emptied first): "image too large" when the size
// is none, "not enough memory for a {} MB image" when the allocation fails.
template <class T>
IoResult<void> reserve_exact(std::vector<T>& out, std::optional<std::size_t> count) {
    if (!count) return std::unexpected(image_too_large());
    out.clear();
    try {
        out.reserve(*count);
    } catch (const std::bad_alloc&) {
        return std::unexpected(not_enough_memory(static_cast<std::uint64_t>(*count) * sizeof(T)));
    } catch (const std::length_error&) {
        return std::unexpected(not_enough_memory(static_cast<std::uint64_t>(*count) * sizeof(T)));
    }
    return {};
}

// Rows of about 32 MiB of source bytes: 33,554,432 ÷ row bytes, at least 1.
std::size_t rows_per_32mib(std::uint64_t row_bytes);

}  // namespace lf::io
