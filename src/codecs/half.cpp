#include "codecs/half.h"

#include <bit>
#include <cstring>
#include <immintrin.h>

#include "core/half_float.h"

namespace lf::codecs {

float half_to_float_scalar(std::uint16_t h) {
    const std::uint32_t sign = std::uint32_t(h & 0x8000u) << 16;
    const std::uint32_t exp = (h >> 10) & 0x1Fu;
    std::uint32_t mant = h & 0x3FFu;
    std::uint32_t bits;
    if (exp == 0) {
        if (mant == 0) {
            bits = sign;
        } else {
            int e = -1;
            do {
                ++e;
                mant <<= 1;
            } while ((mant & 0x400u) == 0);
            bits = sign | ((127 - 15 - e) << 23) | ((mant & 0x3FFu) << 13);
        }
    } else if (exp == 31) {
        bits = sign | 0x7F800000u | (mant << 13);
        if (mant != 0) bits |= 0x00400000u;
    } else {
        bits = sign | ((exp + 112) << 23) | (mant << 13);
    }
    return std::bit_cast<float>(bits);
}

std::uint16_t float_to_half_scalar(float f) { return f32_to_f16(f); }

bool cpu_has_f16c() {
    static const bool has = __builtin_cpu_supports("f16c");
    return has;
}

namespace {

__attribute__((target("f16c"))) void h2f_f16c(const std::uint16_t* in, float* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i v;
        std::memcpy(&v, in + i, 16);
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(v));
    }
    for (; i < n; ++i) out[i] = _cvtsh_ss(in[i]);
}

__attribute__((target("f16c"))) void f2h_f16c(const float* in, std::uint16_t* out, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm256_cvtps_ph(_mm256_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT);
        std::memcpy(out + i, &v, 16);
    }
    for (; i < n; ++i) out[i] = _cvtss_sh(in[i], _MM_FROUND_TO_NEAREST_INT);
}

__attribute__((target("f16c"))) float h2f_one(std::uint16_t h) { return _cvtsh_ss(h); }
__attribute__((target("f16c"))) std::uint16_t f2h_one(float f) { return _cvtss_sh(f, _MM_FROUND_TO_NEAREST_INT); }

}  // namespace

float half_to_float(std::uint16_t h) { return cpu_has_f16c() ? h2f_one(h) : half_to_float_scalar(h); }
std::uint16_t float_to_half(float f) { return cpu_has_f16c() ? f2h_one(f) : float_to_half_scalar(f); }

void halves_to_floats(const std::uint16_t* in, float* out, std::size_t n) {
    if (cpu_has_f16c()) return h2f_f16c(in, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = half_to_float_scalar(in[i]);
}

void floats_to_halves(const float* in, std::uint16_t* out, std::size_t n) {
    if (cpu_has_f16c()) return f2h_f16c(in, out, n);
    for (std::size_t i = 0; i < n; ++i) out[i] = float_to_half_scalar(in[i]);
}

}  // namespace lf::codecs
