#pragma once
// The error of the camera raw decoder: a file that is no camera raw, a kind it
// does not decode, a file it cannot make sense of, or one beyond the limits.

#include <cstdint>
#include <expected>
#include <string>

namespace lf::raw {

struct RawError {
    enum class Kind : std::uint8_t { NotRaw, Unsupported, Malformed, LimitExceeded };
    Kind kind = Kind::NotRaw;
    std::string text;  // empty for NotRaw

    static RawError not_raw() { return {Kind::NotRaw, {}}; }
    static RawError unsupported(std::string t) { return {Kind::Unsupported, std::move(t)}; }
    static RawError malformed(std::string t) { return {Kind::Malformed, std::move(t)}; }
    static RawError limit(std::string t) { return {Kind::LimitExceeded, std::move(t)}; }

    // "not a camera raw file", "unsupported camera raw: {}", "malformed camera
    // raw: {}", "camera raw exceeds limits: {}".
    std::string message() const;
    bool operator==(const RawError&) const = default;
};

template <class T>
using RawResult = std::expected<T, RawError>;

}  // namespace lf::raw
