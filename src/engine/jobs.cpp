#include "engine/jobs.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_set>
#include <cctype>

#include <fmt/format.h>

#include "core/panic.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "format/bundle/bundle_loader.h"

namespace lf::engine {

// ---- progress and channel ----------------------------------------------------------------

void JobProgress::report(float fraction, std::string_view message) {
    if (std::isfinite(fraction)) {
        const float f = std::clamp(fraction, 0.0f, 1.0f);
        float current = fraction_.load(std::memory_order_acquire);
        while (f > current && !fraction_.compare_exchange_weak(current, f, std::memory_order_acq_rel)) {
        }
    }
    if (!message.empty()) {
        std::lock_guard lock(mutex_);
        if (message_ != message) message_.assign(message);
    }
}

std::string JobProgress::message() const {
    std::lock_guard lock(mutex_);
    return message_;
}

void JobChannel::send(JobReply reply) {
    {
        std::lock_guard lock(mutex_);
        if (!reply_ && !taken_) reply_ = std::move(reply);
    }
    ready_.notify_all();
}

void JobChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

JobChannel::Received JobChannel::try_receive() {
    std::lock_guard lock(mutex_);
    Received r;
    if (reply_) {
        r.reply = std::move(reply_);
        reply_.reset();
        taken_ = true;
    } else if (closed_) {
        r.disconnected = true;
    }
    return r;
}

JobChannel::Received JobChannel::receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return reply_.has_value() || closed_; });
    Received r;
    if (reply_) {
        r.reply = std::move(reply_);
        reply_.reset();
        taken_ = true;
    } else {
        r.disconnected = true;
    }
    return r;
}

bool JobChannel::sender_done() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

// ---- snapshots --------------------------------------------------------------------------------

double monotonic_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool inline_jobs_requested() { return std::getenv("LUMENFORGE_INLINE_JOBS") != nullptr; }

std::string short_thread_name(std::uint64_t id) {
    std::string name = fmt::format("lf-job-{}", id);
    if (name.size() > 15) name = fmt::format("j{}", id).substr(0, 15);
    return name;
}

Json JobSnapshot::to_json() const {
    Json j{{"id", id},
           {"command", command},
           {"label", label},
           {"document", optional_json(document)},
           {"state", state},
           {"progress", f32_json(progress)},
           {"message", message},
           {"elapsedMs", f64_json(elapsed_ms)}};
    if (result) j["result"] = *result;
    if (error) j["error"] = *error;
    return j;
}

JobSnapshot Job::snapshot_now() const {
    JobSnapshot s;
    s.id = id;
    s.document = document;
    s.command = command;
    s.label = label;
    s.message = progress ? progress->message() : std::string();
    s.state = "running";
    s.elapsed_ms = monotonic_ms() - started_ms;
    s.progress = progress ? progress->fraction() : 0.0f;
    return s;
}

// ---- the engine's job list ----------------------------------------------------------------------

namespace {

void log_fault(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "lumenforge: %.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
}

JobOutcome outcome_of_error(const CommandError& e) {
    if (e.is_cancelled()) return JobCancelled{};
    return JobFailed{e.message()};
}

}  // namespace

void Engine::start_thread(Job& job, JobBody body) {
    auto channel = job.channel;
    auto progress = job.progress;
    const std::string os_name = short_thread_name(job.id);
    const std::string full_name = job.thread_name;
    job.thread = std::thread([channel, progress, os_name, full_name, body = std::move(body)]() mutable {
        pthread_setname_np(pthread_self(), os_name.c_str());
        try {
            JobReply reply = body(*progress);
            channel->send(std::move(reply));
        } catch (const std::exception& e) {
            // The thread ends without a reply; the GUI thread reports it.
            log_fault(full_name, e.what());
        } catch (...) {
            log_fault(full_name, "unknown fault");
        }
        channel->close();
    });
}

CommandResult Engine::start_job(std::string label, JobBody body, JobApply apply, bool on_active_document) {
    if (!allow_background) {
        auto progress = std::make_shared<JobProgress>();
        JobReply reply = body(*progress);
        if (!reply) return std::unexpected(std::move(reply.error()));
        return apply(*this, std::move(*reply));
    }
    if (pending_job) {
        return std::unexpected(
            CommandError::failed(fmt::format("`{}` started a second background job in one command", label)));
    }
    auto job = std::make_unique<Job>();
    if (on_active_document) {
        const DocState* d = active();
        if (!d) return std::unexpected(CommandError::no_active_document());
        job->document = d->id();
        job->snapshot = d->document;
        job->layer = d->active_layer;
    }
    job->progress = std::make_shared<JobProgress>();
    job->channel = std::make_shared<JobChannel>();
    job->id = ++job_counter;
    job->thread_name = fmt::format("lumenforge-job-{}", job->id);
    job->edit_channel = edit_channel;
    job->label = std::move(label);
    job->coalesce = coalesce;
    job->started_ms = monotonic_ms();
    job->apply = std::move(apply);
    try {
        start_thread(*job, std::move(body));
    } catch (const std::system_error& e) {
        return std::unexpected(CommandError::failed(fmt::format("could not start a background job: {}", e.what())));
    }
    pending_job = std::move(job);
    return Json(nullptr);
}

ExecuteResult Engine::open_in_background(std::string name, FileSource source) {
    auto importer = hooks.import_document;
    if (!importer) {
        // Without an importer only native bundles open. Their stored ids are
        // kept unless an open document already holds one of them.
        std::unordered_set<std::uint64_t> held;
        for (const auto& d : documents) {
            held.insert(d.id());
            for (auto id : d.document->all_layer_ids()) held.insert(id);
        }
        importer = [held = std::move(held)](std::string_view file, std::span<const std::uint8_t> bytes)
            -> std::expected<ImportedDocument, CommandError> {
            const bool named = file.size() >= 7 && [&] {
                std::string ext(file.substr(file.size() - 7));
                for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                return ext == ".brloom";
            }();
            if (!named && !format::is_native_bundle(bytes))
                return std::unexpected(CommandError::failed(fmt::format("cannot open `{}`: only .brloom documents can be opened here", file)));
            format::LoadOptions options;
            options.id_in_use = [&held](std::uint64_t id) { return held.contains(id); };
            auto loaded = format::load_bundle_from_bytes(bytes, options);
            if (!loaded) return std::unexpected(CommandError::failed(fmt::format("cannot open `{}`: {}", file, loaded.error().message())));
            return ImportedDocument{std::move(*loaded), {}};
        };
    }
    JobBody body = [importer, name, source](JobProgress& progress) mutable -> JobReply {
        progress.report(0, "Reading");
        std::vector<std::uint8_t> bytes = std::move(source.bytes);
        if (source.path) {
            auto read = format::read_whole_file(*source.path, format::kReadChunkBytes,
                                                [&progress] { return progress.is_cancelled(); });
            if (!read) {
                if (progress.is_cancelled()) return std::unexpected(CommandError::cancelled());
                // System errors keep the short text; a refused reservation says why.
                if (read.error().os_code != 0)
                    return std::unexpected(CommandError::failed(fmt::format("cannot open `{}`", *source.path)));
                return std::unexpected(CommandError::failed(fmt::format("cannot open `{}`: {}", *source.path, read.error().message())));
            }
            bytes = std::move(*read);
        }
        if (progress.is_cancelled()) return std::unexpected(CommandError::cancelled());
        progress.report(0, "Decoding");
        auto imported = importer(name, bytes);
        if (!imported) return std::unexpected(std::move(imported.error()));
        return std::any(std::make_shared<ImportedDocument>(std::move(*imported)));
    };
    const FileSource where{source.path, {}};
    JobApply apply = [name, where](Engine& e, std::any payload) -> CommandResult {
        auto imported = job_payload<std::shared_ptr<ImportedDocument>>(payload);
        if (!imported) return std::unexpected(imported.error());
        ImportedDocument& doc = **imported;
        const std::size_t index = e.hooks.open_imported_document ? e.hooks.open_imported_document(e, doc, where)
                                                           : e.add_document(std::move(doc.document), where.path);
        e.active_document = index;
        return Json{{"document", index}, {"name", name}, {"warnings", doc.warnings}};
    };
    const bool allowed = allow_background;
    std::unique_ptr<Job> outer = std::move(pending_job);
    allow_background = true;
    auto started = start_job(fmt::format("Opening {}", name), std::move(body), std::move(apply), false);
    allow_background = allowed;
    std::unique_ptr<Job> job = std::move(pending_job);
    pending_job = std::move(outer);
    if (!started) return std::unexpected(std::move(started.error()));
    job->command = "file.open";
    job->params = Json{{"name", name}};
    const std::uint64_t id = job->id;
    jobs.push_back(std::move(job));
    return CommandOutcome{JobMarker{id}};
}

void Engine::reap_detached_threads(bool wait) {
    std::erase_if(detached_job_threads, [&](auto& entry) {
        auto& [channel, thread] = entry;
        if (!thread.joinable()) return true;
        if (wait || !channel || channel->sender_done()) {
            thread.join();
            return true;
        }
        return false;
    });
}

std::vector<JobEvent> Engine::poll_jobs() {
    for (std::size_t i = 0; i < jobs.size();) {
        auto received = jobs[i]->channel->try_receive();
        if (received.reply) {
            std::unique_ptr<Job> job = std::move(jobs[i]);
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
            apply_job_result(std::move(job), std::move(*received.reply));
        } else if (received.disconnected) {
            std::unique_ptr<Job> job = std::move(jobs[i]);
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
            const std::string msg = fmt::format("`{}` stopped unexpectedly; the document is unchanged", job->label);
            apply_job_result(std::move(job), std::unexpected(CommandError::failed(msg)));
        } else {
            ++i;
        }
    }
    reap_detached_threads(false);
    return std::exchange(job_events, {});
}

CommandResult Engine::wait_for_job(std::uint64_t id) {
    const auto it = std::find_if(jobs.begin(), jobs.end(), [&](const auto& j) { return j->id == id; });
    if (it != jobs.end()) {
        std::unique_ptr<Job> job = std::move(*it);
        jobs.erase(it);
        auto received = job->channel->receive();
        if (received.reply) {
            apply_job_result(std::move(job), std::move(*received.reply));
        } else {
            const std::string msg = fmt::format("`{}` stopped unexpectedly", job->label);
            apply_job_result(std::move(job), std::unexpected(CommandError::failed(msg)));
        }
    }
    for (auto s = finished_jobs.rbegin(); s != finished_jobs.rend(); ++s) {
        if (s->id != id) continue;
        if (s->state == "done") return s->result ? *s->result : Json(nullptr);
        if (s->state == "cancelled") return std::unexpected(CommandError::cancelled());
        return std::unexpected(CommandError::failed(s->error ? *s->error : std::string("the job failed")));
    }
    return std::unexpected(CommandError::failed(fmt::format("no job {}", id)));
}

void Engine::apply_job_result(std::unique_ptr<Job> job, JobReply reply) {
    auto finish = [&](const JobOutcome& outcome) {
        record_finished_job(*job, outcome);
        if (job->thread.joinable()) detached_job_threads.emplace_back(job->channel, std::move(job->thread));
        reap_detached_threads(false);
    };
    std::optional<JobApply> apply = std::exchange(job->apply, std::nullopt);
    if (!reply) {
        finish(outcome_of_error(reply.error()));
        return;
    }
    if (job->progress && job->progress->is_cancelled()) {
        finish(JobCancelled{});
        return;
    }
    std::optional<std::size_t> previously_active = active_document;
    if (job->document) {
        const auto index = document_index(*job->document);
        if (!index) {
            finish(JobFailed{fmt::format("`{}`: the document was closed", job->label)});
            return;
        }
        const auto snap = job->snapshot.lock();
        if (!snap || snap.get() != documents[*index].document.get()) {
            finish(JobFailed{fmt::format("`{}`: the document changed while it ran; the result was discarded", job->label)});
            return;
        }
        active_document = *index;
    }
    coalesce = job->coalesce;
    edit_channel = job->edit_channel;
    CommandResult result;
    if (!apply) {
        result = std::unexpected(CommandError::failed("internal error: job applied twice"));
    } else {
        try {
            result = (*apply)(*this, std::move(*reply));
        } catch (const std::exception& e) {
            log_fault(job->label, e.what());
            result = std::unexpected(CommandError::failed(
                fmt::format("`{}` failed with an internal error (logged); the document is unchanged", job->label)));
        }
    }
    coalesce.reset();
    edit_channel.reset();
    if (job->document) {
        const auto job_index = document_index(*job->document);
        if (job_index && active_document == job_index && previously_active &&
            *previously_active < documents.size()) {
            // Give the focus back to the document that had it.
            active_document = previously_active;
        }
    }
    if (result) {
        after_command(job->command, job->params, job->changes_document);
        finish(JobDone{std::move(*result)});
    } else {
        finish(outcome_of_error(result.error()));
    }
}

void Engine::record_finished_job(const Job& job, const JobOutcome& outcome) {
    JobSnapshot s = job.snapshot_now();
    if (const auto* done = std::get_if<JobDone>(&outcome)) {
        s.state = "done";
        s.result = done->value;
        s.progress = 1.0f;
    } else if (const auto* failed = std::get_if<JobFailed>(&outcome)) {
        s.state = "failed";
        s.error = failed->message;
    } else {
        s.state = "cancelled";
    }
    finished_jobs.push_back(std::move(s));
    while (finished_jobs.size() > 16) finished_jobs.pop_front();
    job_events.push_back(JobEvent{job.document, job.command, job.label, outcome, job.id});
}

bool Engine::remove_job(std::uint64_t id) {
    const auto it = std::find_if(jobs.begin(), jobs.end(), [&](const auto& j) { return j->id == id; });
    if (it == jobs.end()) return false;
    std::unique_ptr<Job> job = std::move(*it);
    jobs.erase(it);
    if (job->progress) job->progress->cancel();
    record_finished_job(*job, JobCancelled{});
    if (job->thread.joinable()) detached_job_threads.emplace_back(job->channel, std::move(job->thread));
    return true;
}

void Engine::cancel_all_jobs() {
    std::vector<std::uint64_t> ids;
    for (const auto& j : jobs) ids.push_back(j->id);
    for (std::uint64_t id : ids) remove_job(id);
}

std::vector<JobSnapshot> Engine::job_snapshots() const {
    std::vector<JobSnapshot> out(finished_jobs.begin(), finished_jobs.end());
    for (const auto& j : jobs) out.push_back(j->snapshot_now());
    return out;
}

std::vector<JobSnapshot> Engine::running_job_snapshots() const {
    std::vector<JobSnapshot> out;
    for (const auto& j : jobs) out.push_back(j->snapshot_now());
    return out;
}

}  // namespace lf::engine
