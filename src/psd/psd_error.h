#pragma once
// The one error type of the PSD/PSB codec. Every reader checks counts and
// lengths read from a file before it allocates or loops and reports the exact
// offset and shortfall of a read past the end.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>

namespace lf::psd {

struct PsdError {
    enum class Kind {
        UnexpectedEnd,
        InvalidSignature,
        UnsupportedVersion,
        LimitExceeded,
        InvalidData,
        DecompressionFailed,
        Unsupported,
    };

    Kind kind = Kind::InvalidData;
    std::uint64_t offset = 0;            // UnexpectedEnd
    std::uint64_t needed = 0;            // UnexpectedEnd
    std::array<std::uint8_t, 4> found{};  // InvalidSignature
    std::uint16_t version = 0;           // UnsupportedVersion
    std::string text;                    // expected text, limit text or detail

    std::string message() const;
    bool operator==(const PsdError&) const = default;

    static PsdError unexpected_end(std::uint64_t offset, std::uint64_t needed);
    static PsdError invalid_signature(std::array<std::uint8_t, 4> found, std::string expected);
    static PsdError unsupported_version(std::uint16_t version);
    static PsdError limit(std::string text);
    static PsdError invalid(std::string text);
    static PsdError decompression(std::string text);
    static PsdError unsupported(std::string text);
};

template <class T>
using PsdResult = std::expected<T, PsdError>;

}  // namespace lf::psd

#define LF_PSD_CAT2(a, b) a##b
#define LF_PSD_CAT(a, b) LF_PSD_CAT2(a, b)

// Propagates the error of an expression that returns PsdResult<...>.
#define LF_PSD_TRY(expr)                                                   \
    do {                                                                   \
        auto&& lf_psd_try_r = (expr);                                      \
        if (!lf_psd_try_r) return std::unexpected(std::move(lf_psd_try_r).error()); \
    } while (0)

// Declares `decl` from the value of a PsdResult, or propagates its error.
#define LF_PSD_LET(decl, expr)                                                              \
    auto LF_PSD_CAT(lf_psd_let_, __LINE__) = (expr);                                        \
    if (!LF_PSD_CAT(lf_psd_let_, __LINE__))                                                 \
        return std::unexpected(std::move(LF_PSD_CAT(lf_psd_let_, __LINE__)).error());       \
    decl = std::move(*LF_PSD_CAT(lf_psd_let_, __LINE__))
