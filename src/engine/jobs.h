#pragma once
// Background jobs: a command whose work takes long computes on a worker
// thread from a shared snapshot of the document while the GUI thread goes on;
// its reply is applied on the GUI thread as if the command had finished then.
// The job list, the finished snapshots and the events belong to the Engine
// (engine.h); this file holds the records and the progress cell.

#include <any>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "doc/document.h"
#include "engine/command.h"

namespace lf::engine {

class Engine;

// Shared by the job record and the job thread: progress only rises, the
// message is guarded by a lock, the cancel flag is set by the GUI thread.
class JobProgress {
public:
    // A finite fraction is clamped to 0..1 and kept when larger than the
    // stored one; a non-empty message different from the stored one replaces it.
    void report(float fraction, std::string_view message);
    float fraction() const { return fraction_.load(std::memory_order_acquire); }
    std::string message() const;
    void cancel() { cancelled_.store(true, std::memory_order_release); }
    bool is_cancelled() const { return cancelled_.load(std::memory_order_acquire); }

private:
    std::atomic<float> fraction_{0.0f};
    mutable std::mutex mutex_;
    std::string message_;
    std::atomic<bool> cancelled_{false};
};

// The one message a job thread sends: the body's payload (only its own
// apply step understands it) or an error.
using JobReply = std::expected<std::any, CommandError>;

// One-message channel between a job thread and the GUI thread.
class JobChannel {
public:
    void send(JobReply reply);
    // Marks the sending end gone (the thread ended, with or without a reply).
    void close();
    struct Received {
        // Set when a reply arrived.
        std::optional<JobReply> reply;
        // True when the sender is gone without a reply.
        bool disconnected = false;
    };
    // Without waiting.
    Received try_receive();
    // Blocks until a reply or the sender's end.
    Received receive();
    bool sender_done() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<JobReply> reply_;
    bool taken_ = false;
    bool closed_ = false;
};

using JobBody = std::function<JobReply(JobProgress& progress)>;
using JobApply = std::function<CommandResult(Engine& engine, std::any payload)>;

struct JobDone {
    Json value;
};
struct JobFailed {
    std::string message;
};
struct JobCancelled {};
using JobOutcome = std::variant<JobDone, JobFailed, JobCancelled>;

struct JobSnapshot {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> document;
    std::string command;
    std::string label;
    std::string message;
    std::optional<std::string> error;
    std::optional<Json> result;
    // "running", "done", "failed" or "cancelled".
    std::string state = "running";
    double elapsed_ms = 0;
    float progress = 0;

    // {"command", "document", "elapsedMs", "error"?, "id", "label", "message",
    //  "progress", "result"?, "state"}.
    Json to_json() const;
};

struct JobEvent {
    std::optional<std::uint64_t> document;
    std::string command;
    std::string label;
    JobOutcome outcome;
    std::uint64_t id = 0;
};

struct Job {
    std::uint64_t id = 0;
    std::optional<std::uint64_t> document;
    std::optional<std::size_t> edit_channel;
    std::shared_ptr<JobChannel> channel;
    std::string command;
    std::string label;
    std::optional<std::string> coalesce;
    Json params;
    std::shared_ptr<JobProgress> progress;
    // The document snapshot the job started from, not kept alive.
    std::weak_ptr<const doc::Document> snapshot;
    // The active layer when the job started (the layer a channel-restricted
    // result is limited to).
    std::optional<doc::LayerId> layer;
    // Milliseconds on the monotonic clock.
    double started_ms = 0;
    std::optional<JobApply> apply;
    std::thread thread;
    // The full thread name; the system gets a shortened one (15 bytes at most).
    std::string thread_name;
    bool changes_document = false;

    JobSnapshot snapshot_now() const;
};

// Milliseconds on a monotonic clock.
double monotonic_ms();

// The payload of a job reply as the type its apply step expects; "internal
// error: job result type mismatch" when the body handed over something else.
template <class T>
std::expected<T, CommandError> job_payload(std::any& payload) {
    if (T* p = std::any_cast<T>(&payload)) return std::move(*p);
    return std::unexpected(CommandError::failed("internal error: job result type mismatch"));
}

// LUMENFORGE_INLINE_JOBS present (with any value, even empty): callers run
// commands with background jobs not allowed, so bodies and apply steps run
// inline.
bool inline_jobs_requested();

// The name the system gets for a thread: at most 15 bytes, ending in the job
// number ("lumenforge-job-12345" becomes "lf-job-12345").
std::string short_thread_name(std::uint64_t id);

}  // namespace lf::engine
