#pragma once
// Early return of a CodecError from a function that returns CodecResult.

#define LF_TRY(var, expr)                                             \
    auto var##_r = (expr);                                            \
    if (!var##_r) return std::unexpected(std::move(var##_r.error())); \
    auto var = std::move(*var##_r)

#define LF_CHECK(expr)                                          \
    do {                                                        \
        auto lf_check_r_ = (expr);                              \
        if (!lf_check_r_) return std::unexpected(std::move(lf_check_r_.error())); \
    } while (0)
