// Engine::execute: the one road by which a command runs.

#include <cstdio>
#include <exception>

#include <new>

#include <fmt/format.h>

#include "core/panic.h"
#include "engine/availability.h"
#include "engine/engine.h"
#include "engine/floating.h"
#include "engine/json_util.h"
#include "engine/registry.h"
#include "engine/targets.h"

namespace lf::engine {

namespace {

void log_internal_fault(std::string_view id, std::string_view what) {
    std::fprintf(stderr, "lumenforge: `%.*s` failed with an internal error: %.*s\n", static_cast<int>(id.size()),
                 id.data(), static_cast<int>(what.size()), what.data());
}

// The state a run could disturb, put back when the run breaks an internal
// invariant so that the documents are exactly as they were.
struct EngineRestorePoint {
    std::vector<DocState> documents;
    std::optional<std::size_t> active_document;
    ToolState tools;
    std::size_t command_log_size;

    explicit EngineRestorePoint(const Engine& e)
        : documents(e.documents), active_document(e.active_document), tools(e.tools),
          command_log_size(e.command_log.size()) {}

    void restore(Engine& e) {
        e.documents = std::move(documents);
        e.active_document = active_document;
        e.tools = std::move(tools);
        if (e.command_log.size() > command_log_size) e.command_log.resize(command_log_size);
    }
};

// Per-run members of the engine, kept across nested commands.
struct RunMembers {
    std::optional<std::string> coalesce;
    std::optional<std::size_t> edit_channel;
    bool allow_background = false;
    std::unique_ptr<Job> pending_job;
};

}  // namespace

ExecuteResult Engine::execute(std::string_view id, Json params, bool allow_background_jobs) {
    // 1. Registry.
    const CommandDescriptor* descriptor = find_command(id);
    if (!descriptor) return std::unexpected(CommandError::unknown_command(std::string(id)));
    return execute_with(*descriptor, std::move(params), allow_background_jobs);
}

ExecuteResult Engine::execute_with(const CommandDescriptor& command, Json params, bool allow_background_jobs) {
    const CommandDescriptor* descriptor = &command;
    const std::string_view id = command.id;
    // 2. Params shape.
    if (!params.is_null() && !params.is_object()) {
        return std::unexpected(CommandError::invalid_params(std::string(id), "params must be a JSON object"));
    }
    // 3. Interceptor.
    if (interceptor) {
        if (auto answer = interceptor(*this, id, params)) return std::move(*answer);
    }
    // 4. Floating piece.
    if (DocState* d = active(); d && d->floating) {
        if (!d->floating_is_current()) {
            d->floating.reset();
        } else if (command.traits.floating == FloatingRule::Return) {
            d->floating.reset();
            return CommandOutcome{Json{{"floating", "returned"}}};
        } else if (command.traits.floating == FloatingRule::Keep) {
            // The piece stays.
        } else {
            auto committed = commit_floating_selection(*this);
            if (!committed) return std::unexpected(std::move(committed.error()));
        }
    }
    // 5. Working copy with the adjustment kind.
    Json run_params = params;
    if (const std::string_view kind = command.traits.adjustment_kind; !kind.empty()) {
        if (!run_params.is_object()) run_params = Json::object();
        run_params["__kind"] = std::string(kind);
    }
    // 6. Default target.
    run_params = apply_default_target(*this, command, std::move(run_params));
    // 7. Precondition.
    std::expected<void, std::string> available;
    const Json& layer_param = json_member(params, "layer");
    DocState* doc_state = active();
    if (command.traits.precondition_on_layer_param && doc_state && json_index(layer_param) &&
        doc_state->resolves(*json_index(layer_param))) {
        const auto remembered = doc_state->active_layer;
        doc_state->active_layer = *json_index(layer_param);
        available = descriptor->precondition ? descriptor->precondition(*this) : std::expected<void, std::string>{};
        doc_state->active_layer = remembered;
    } else {
        available = run_precondition(*this, *descriptor, run_params);
    }
    if (!available) return std::unexpected(CommandError::not_available(std::string(id), std::move(available.error())));
    // 8. Busy rule.
    if (auto free = check_busy(command.traits.busy_exempt, descriptor->changes_document); !free) {
        return std::unexpected(CommandError::not_available(std::string(id), std::move(free.error())));
    }
    // 9-11. Per-run members (those of an enclosing command are kept aside).
    RunMembers outer{std::move(coalesce), edit_channel, allow_background, std::move(pending_job)};
    const Json& key = json_member(params, "coalesce");
    coalesce = key.is_string() ? std::optional<std::string>(key.get<std::string>()) : std::nullopt;
    edit_channel = current_channel_target(*this, command, run_params);
    allow_background = allow_background_jobs;
    // 12. Run, containing any broken invariant.
    EngineRestorePoint restore_point(*this);
    CommandResult result;
    try {
        result = descriptor->run ? descriptor->run(*this, run_params)
                                 : CommandResult(std::unexpected(CommandError::failed("not implemented yet")));
    } catch (const std::bad_alloc&) {
        // Not a fault of the program: the edit asked for more memory than there is.
        restore_point.restore(*this);
        result = std::unexpected(CommandError::failed(fmt::format(
            "`{}` needs more memory than is available; the document is unchanged", id)));
    } catch (const std::exception& e) {
        log_internal_fault(id, e.what());
        restore_point.restore(*this);
        result = std::unexpected(CommandError::failed(
            fmt::format("`{}` failed with an internal error (logged); the document is unchanged", id)));
    } catch (...) {
        log_internal_fault(id, "unknown fault");
        restore_point.restore(*this);
        result = std::unexpected(CommandError::failed(
            fmt::format("`{}` failed with an internal error (logged); the document is unchanged", id)));
    }
    // 13. Reset.
    std::unique_ptr<Job> job = std::move(pending_job);
    coalesce = std::move(outer.coalesce);
    edit_channel = outer.edit_channel;
    allow_background = outer.allow_background;
    pending_job = std::move(outer.pending_job);
    // 14. Result.
    if (!result) {
        if (job) {
            if (job->progress) job->progress->cancel();
            if (job->thread.joinable()) detached_job_threads.emplace_back(job->channel, std::move(job->thread));
        }
        return std::unexpected(std::move(result.error()));
    }
    if (!job) {
        after_command(id, params, descriptor->changes_document);
        return CommandOutcome{std::move(*result)};
    }
    job->command = std::string(id);
    job->params = std::move(params);
    job->changes_document = descriptor->changes_document;
    const std::uint64_t job_id = job->id;
    jobs.push_back(std::move(job));
    return CommandOutcome{JobMarker{job_id}};
}

CommandResult Engine::execute_and_wait(std::string_view id, Json params) {
    auto r = execute(id, std::move(params), false);
    if (!r) return std::unexpected(std::move(r.error()));
    if (const auto* marker = std::get_if<JobMarker>(&*r)) return wait_for_job(marker->job);
    return std::get<Json>(std::move(*r));
}

}  // namespace lf::engine
