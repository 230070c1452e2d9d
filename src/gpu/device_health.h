#pragma once
// The one-way health record of a GPU device. The device's lost callback, its
// handler for errors nobody caught and the polls all end here; every GPU path
// reads the record before it touches the device and falls back to the CPU
// compositor with the reason's text once the device is lost.
//
// The record is shared (std::shared_ptr) between the two device callbacks, the
// canvas and the compositor. Healthy checks cost one atomic load; the reason
// is written under a mutex and the flag is raised after it, so a reader that
// sees the flag finds a reason.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lf::gpu {

// Why a device may no longer be used. `Lost`: the device is gone; `Error`: an
// error stopped GPU use without saying the device went away.
struct DeviceLoss {
    enum class Kind : std::uint8_t { Lost = 0, Error = 1 };
    Kind kind = Kind::Lost;
    std::string message;

    // "GPU error: {message}", "GPU device lost: {message}", or "GPU device
    // lost" for a loss without a message.
    std::string text() const;
    bool operator==(const DeviceLoss&) const = default;
};

using LossReason = DeviceLoss;

// What the GPU layer says when it reports a lost device.
enum class DeviceLostKind : std::uint8_t { Unknown, Destroyed };

// The error kinds the GPU layer hands the uncaptured-error handler.
enum class GpuErrorKind : std::uint8_t { OutOfMemory, Validation, Internal };

enum class HealthLogLevel : std::uint8_t { Warning, Error };

// Where the health log records go ("lumenforge_gpu::health"); none by default.
// The sink may be called from any thread.
using HealthLogSink = std::function<void(HealthLogLevel, std::string_view)>;
void set_health_log_sink(HealthLogSink sink);

class DeviceHealth {
public:
    // Records the reason by severity: the first reason stays, except that a
    // `Lost` replaces an earlier `Error`; the lost flag is set in every case.
    void mark_lost(DeviceLoss reason);
    // Nothing while the device is healthy, else a copy of the recorded reason.
    std::optional<DeviceLoss> lost_reason() const;
    bool is_lost() const { return lost_.load(std::memory_order_acquire); }
    std::uint64_t uncaptured_errors() const { return uncaptured_.load(std::memory_order_relaxed); }

    // The device-lost callback: an empty message becomes "device destroyed"
    // or "lost by the driver"; logged, then recorded as `Lost`.
    void handle_device_lost(DeviceLostKind kind, std::string_view message);
    // The uncaptured-error handler: counts the call, logs the whole text and
    // records its summary, as `Lost` when the text speaks of a lost or
    // destroyed device and as `Error` otherwise.
    void handle_uncaptured_error(GpuErrorKind kind, std::string_view description);

private:
    mutable std::mutex mutex_;
    std::optional<DeviceLoss> reason_;
    std::atomic<std::uint64_t> uncaptured_{0};
    std::atomic<bool> lost_{false};
};

// The first non-blank line of a text, trimmed of white space; longer than 200
// characters (Unicode scalar values), its first 200 followed by "…".
std::string summarize_error_text(std::string_view text);

// The outcome of one device poll as the GPU layer reports it. A device error
// during the poll may also arrive as a thrown DevicePollFailure.
struct PollOutcome {
    enum class Kind : std::uint8_t { Done, TimedOut, UnknownSubmission, DeviceError };
    Kind kind = Kind::Done;
    std::string text;
};
struct DevicePollFailure {
    std::string text;
};

// Polls through `poll` unless the device is already lost (then false without
// polling). A device error, returned or thrown, records `Lost` "the device
// stopped responding"; a time-out or an unknown submission only logs a
// warning. True while the device is healthy after the poll.
bool poll_device_checked(DeviceHealth& health, const std::function<PollOutcome()>& poll);
// As poll_device_checked for a poll that does not wait: recoverable errors are
// ignored without a log record.
void poll_device_nonblocking(DeviceHealth& health, const std::function<PollOutcome()>& poll);

}  // namespace lf::gpu
