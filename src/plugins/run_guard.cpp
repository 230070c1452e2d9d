#include "plugins/run_guard.h"

namespace lf::plugins {

namespace {
const char* const kStopped = "stopped because another band failed";
}

RunGuard RunGuard::with_time_limit(std::uint64_t time_limit_ms) {
    RunGuard g;
    auto now = std::chrono::steady_clock::now();
    // A limit too large for the clock means no deadline at all.
    auto room = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::time_point::max() - now);
    g.deadline = time_limit_ms >= static_cast<std::uint64_t>(room.count())
                     ? std::chrono::steady_clock::time_point::max()
                     : now + std::chrono::milliseconds(time_limit_ms);
    return g;
}

std::expected<void, PluginError> RunGuard::check() const {
    state->checks.fetch_add(1, std::memory_order_relaxed);
    if (cancel && cancel->load()) {
        PluginError e{PluginError::Kind::Failed, "cancelled"};
        fail(e);
        return std::unexpected(e);
    }
    if (state->stop.load()) return std::unexpected(PluginError{PluginError::Kind::Failed, kStopped});
    if (std::chrono::steady_clock::now() < deadline) return {};
    PluginError e{PluginError::Kind::Exceeded, "time budget"};
    fail(e);
    return std::unexpected(e);
}

void RunGuard::fail(const PluginError& error) const {
    {
        std::lock_guard lock(state->mutex);
        bool secondary = error.kind == PluginError::Kind::Failed && error.text == kStopped;
        if (!state->first_failure && !secondary) state->first_failure = error;
    }
    state->stop.store(true);
}

std::optional<PluginError> RunGuard::first_failure() const {
    std::lock_guard lock(state->mutex);
    return state->first_failure;
}

}  // namespace lf::plugins
