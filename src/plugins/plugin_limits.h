#pragma once
// The limits a plug-in is loaded and run under.

#include <cstdint>

namespace lf::plugins {

struct PluginLimits {
    std::uint64_t max_module_bytes = 33554432;
    std::uint64_t max_memory_bytes = 536870912;
    std::uint64_t band_bytes = 4194304;
    std::uint64_t base_fuel = 50000000;
    std::uint64_t fuel_per_sample = 4000;
    std::uint64_t max_call_depth = 1024;  // raised to 16 when lower
    std::uint64_t time_limit_ms = 60000;
};

}  // namespace lf::plugins
