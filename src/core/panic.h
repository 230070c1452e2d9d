#pragma once
// A broken internal invariant (a programming error, never bad input) stops the
// operation with a fixed message. It throws lf::Panic so that the command engine
// can turn it into a reported failure and leave the document unchanged.

#include <stdexcept>
#include <string>
#include <string_view>

namespace lf {

class Panic : public std::logic_error {
public:
    explicit Panic(const std::string& message) : std::logic_error(message) {}
};

[[noreturn]] void panic(std::string_view message);

// Equality assertion with a fixed message that also reports both values,
// e.g. "region data length mismatch (left: 12, right: 9)".
[[noreturn]] void panic_mismatch(std::string_view message, std::size_t left, std::size_t right);

inline void check_eq(std::size_t left, std::size_t right, std::string_view message) {
    if (left != right) panic_mismatch(message, left, right);
}

// Index check with the standard index-out-of-range failure.
[[noreturn]] void panic_index(std::size_t index, std::size_t length);

inline void check_index(std::size_t index, std::size_t length) {
    if (index >= length) panic_index(index, length);
}

}  // namespace lf
