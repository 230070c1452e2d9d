// Coverage for libFuzzer from g++'s instrumentation.
//
// g++ has no inline 8-bit counters; with -fsanitize-coverage=trace-pc it calls
// __sanitizer_cov_trace_pc() at the start of every basic block instead. This
// file turns those calls into the counters libFuzzer reads: the caller's
// address is hashed to one of 2^18 counters, and the first address seen in a
// slot is recorded in the matching entry of the PC table (which libFuzzer uses
// to report coverage). libFuzzer's own __sanitizer_cov_trace_pc is renamed in
// the copy of its archive the build links, so this one is used.
//
// The comparison callbacks of -fsanitize-coverage=trace-cmp come from
// libFuzzer; the float ones, which libFuzzer does not define, are no-ops here,
// and every callback has a weak no-op so that programs linked without
// libFuzzer (the build-step generator) still link.
//
// This file itself is compiled without coverage instrumentation.

#include <cstddef>
#include <cstdint>

extern "C" {

__attribute__((weak)) void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end);
__attribute__((weak)) void __sanitizer_cov_pcs_init(const std::uintptr_t* begin, const std::uintptr_t* end);

}  // extern "C"

namespace {

constexpr std::size_t kCounters = std::size_t{1} << 18;
alignas(64) std::uint8_t g_counters[kCounters];
// (PC, flags) pairs, one per counter.
alignas(64) std::uintptr_t g_pcs[2 * kCounters];

__attribute__((constructor)) void register_counters() {
    if (__sanitizer_cov_8bit_counters_init) __sanitizer_cov_8bit_counters_init(g_counters, g_counters + kCounters);
    if (__sanitizer_cov_pcs_init) __sanitizer_cov_pcs_init(g_pcs, g_pcs + 2 * kCounters);
}

}  // namespace

extern "C" {

void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    std::uint64_t h = pc * 0x9E3779B97F4A7C15ull;
    const std::size_t slot = static_cast<std::size_t>(h >> 46) & (kCounters - 1);
    std::uint8_t& c = g_counters[slot];
    if (c != 255) ++c;
    if (g_pcs[2 * slot] == 0) g_pcs[2 * slot] = pc;
}

__attribute__((weak)) void __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_cmp2(std::uint16_t, std::uint16_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_cmp4(std::uint32_t, std::uint32_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_cmp8(std::uint64_t, std::uint64_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_const_cmp2(std::uint16_t, std::uint16_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_const_cmp4(std::uint32_t, std::uint32_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_const_cmp8(std::uint64_t, std::uint64_t) {}
__attribute__((weak)) void __sanitizer_cov_trace_switch(std::uint64_t, std::uint64_t*) {}
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}

}  // extern "C"
