#include "gpu/device_health.h"

#include <fmt/format.h>

#include <utility>

namespace lf::gpu {

namespace {

std::mutex g_sink_mutex;
HealthLogSink g_sink;

void log(HealthLogLevel level, std::string_view text) {
    HealthLogSink sink;
    {
        std::lock_guard lock(g_sink_mutex);
        sink = g_sink;
    }
    if (sink) sink(level, text);
}

constexpr std::string_view kLayerName = "wgpu";

// One decoded character: its code point and its byte length. A byte that does
// not start a valid sequence counts as one character of its own.
struct Utf8Char {
    char32_t cp;
    std::size_t len;
};

Utf8Char decode(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t len = b0 >= 0xF0 && b0 < 0xF8 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size()) return {0xFFFD, 1};
    char32_t cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, len};
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim(std::string_view line) {
    std::size_t first = line.size(), last = 0;
    for (std::size_t i = 0; i < line.size();) {
        const Utf8Char c = decode(line, i);
        if (!is_unicode_space(c.cp)) {
            if (first == line.size()) first = i;
            last = i + c.len;
        }
        i += c.len;
    }
    if (first == line.size()) return {};
    return line.substr(first, last - first);
}

bool contains_folded(std::string_view text, std::string_view word) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded.find(word) != std::string::npos;
}

constexpr std::string_view kStoppedResponding = "the device stopped responding";

}  // namespace

std::string DeviceLoss::text() const {
    if (kind == Kind::Error) return fmt::format("GPU error: {}", message);
    if (message.empty()) return "GPU device lost";
    return fmt::format("GPU device lost: {}", message);
}

void set_health_log_sink(HealthLogSink sink) {
    std::lock_guard lock(g_sink_mutex);
    g_sink = std::move(sink);
}

void DeviceHealth::mark_lost(DeviceLoss reason) {
    std::lock_guard lock(mutex_);
    if (!reason_ || (reason_->kind == DeviceLoss::Kind::Error && reason.kind == DeviceLoss::Kind::Lost))
        reason_ = std::move(reason);
    lost_.store(true, std::memory_order_release);
}

std::optional<DeviceLoss> DeviceHealth::lost_reason() const {
    if (!lost_.load(std::memory_order_acquire)) return std::nullopt;
    std::lock_guard lock(mutex_);
    return reason_;
}

void DeviceHealth::handle_device_lost(DeviceLostKind kind, std::string_view message) {
    std::string text(message);
    if (text.empty()) text = kind == DeviceLostKind::Destroyed ? "device destroyed" : "lost by the driver";
    log(HealthLogLevel::Error, fmt::format("{} device lost ({}): {}", kLayerName,
                                           kind == DeviceLostKind::Destroyed ? "Destroyed" : "Unknown", text));
    mark_lost({DeviceLoss::Kind::Lost, std::move(text)});
}

void DeviceHealth::handle_uncaptured_error(GpuErrorKind kind, std::string_view description) {
    uncaptured_.fetch_add(1, std::memory_order_relaxed);
    const std::string text = kind == GpuErrorKind::OutOfMemory ? std::string("Out of Memory") : std::string(description);
    log(HealthLogLevel::Error, fmt::format("uncaptured {} error: {}", kLayerName, text));
    const bool gone = contains_folded(text, "lost") || contains_folded(text, "destroyed");
    mark_lost({gone ? DeviceLoss::Kind::Lost : DeviceLoss::Kind::Error, summarize_error_text(text)});
}

std::string summarize_error_text(std::string_view text) {
    std::string_view summary;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        if (!line.empty()) {
            summary = line;
            break;
        }
        start = end + 1;
    }
    std::size_t count = 0, i = 0;
    while (i < summary.size() && count < 200) {
        i += decode(summary, i).len;
        ++count;
    }
    if (i >= summary.size()) return std::string(summary);
    return std::string(summary.substr(0, i)) + "\u2026";
}

namespace {

// Runs one poll; a device error ends in the recorded loss. Returns the
// recoverable outcome's text when there was one.
std::optional<std::string> run_poll(DeviceHealth& health, const std::function<PollOutcome()>& poll) {
    PollOutcome outcome;
    try {
        outcome = poll();
    } catch (const DevicePollFailure&) {
        health.mark_lost({DeviceLoss::Kind::Lost, std::string(kStoppedResponding)});
        return std::nullopt;
    }
    switch (outcome.kind) {
        case PollOutcome::Kind::Done: return std::nullopt;
        case PollOutcome::Kind::DeviceError:
            health.mark_lost({DeviceLoss::Kind::Lost, std::string(kStoppedResponding)});
            return std::nullopt;
        case PollOutcome::Kind::TimedOut:
        case PollOutcome::Kind::UnknownSubmission: return outcome.text;
    }
    return std::nullopt;
}

}  // namespace

bool poll_device_checked(DeviceHealth& health, const std::function<PollOutcome()>& poll) {
    if (health.is_lost()) return false;
    if (auto warning = run_poll(health, poll))
        log(HealthLogLevel::Warning, fmt::format("{} poll: {}", kLayerName, *warning));
    return !health.is_lost();
}

void poll_device_nonblocking(DeviceHealth& health, const std::function<PollOutcome()>& poll) {
    if (health.is_lost()) return;
    (void)run_poll(health, poll);
}

}  // namespace lf::gpu
