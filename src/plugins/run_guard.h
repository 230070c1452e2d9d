#pragma once
// The stop context of one load or one run: a stop flag shared by every band
// of the run, a deadline, and the first real failure, so that a band stopped
// because another failed never hides the cause.

#include "plugins/plugin_error.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

namespace lf::plugins {

struct RunGuardState {
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> checks{0};  // how many times the guard was consulted
    std::mutex mutex;
    std::optional<PluginError> first_failure;
};

struct RunGuard {
    std::shared_ptr<RunGuardState> state = std::make_shared<RunGuardState>();
    std::chrono::steady_clock::time_point deadline;
    // The caller's cancel flag, when it has one: once set, the guard stops.
    const std::atomic<bool>* cancel = nullptr;

    static RunGuard with_time_limit(std::uint64_t time_limit_ms);

    // Lets the caller proceed, or says why it must stop. The stop flag is
    // tested first; the first check past the deadline sets it.
    std::expected<void, PluginError> check() const;

    // Sets the stop flag and keeps `error` when it is the first real failure
    // (a stop caused by another band's failure is not one).
    void fail(const PluginError& error) const;
    std::optional<PluginError> first_failure() const;
};

}  // namespace lf::plugins
