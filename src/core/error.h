#pragma once
// Errors are values. Each component defines its own error type: a struct with
// a kind and whatever detail the message needs, and a `message()` that gives the
// user-visible display text. Operations that can fail return
// std::expected<T, ThatError>.

#include <concepts>
#include <expected>
#include <string>
#include <utility>

namespace lf {

template <class E>
concept DisplayError = requires(const E& e) {
    { e.message() } -> std::convertible_to<std::string>;
};

// `return lf::fail(SomeError{...});` reads better than std::unexpected(...).
template <class E>
[[nodiscard]] std::unexpected<std::decay_t<E>> fail(E&& e) {
    return std::unexpected<std::decay_t<E>>(std::forward<E>(e));
}

// The display text of an error value, for messages built from lower errors.
template <DisplayError E>
std::string to_string(const E& e) {
    return e.message();
}

// A plain-text error for components whose failures are English sentences only.
struct TextError {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const TextError&) const = default;
};

}  // namespace lf
