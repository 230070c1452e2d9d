#include "core/panic.h"

#include <fmt/format.h>

namespace lf {

void panic(std::string_view message) { throw Panic(std::string(message)); }

void panic_mismatch(std::string_view message, std::size_t left, std::size_t right) {
    throw Panic(fmt::format("{} (left: {}, right: {})", message, left, right));
}

void panic_index(std::size_t index, std::size_t length) {
    throw Panic(fmt::format("index out of bounds: the len is {} but the index is {}", length, index));
}

}  // namespace lf
