// Background jobs: starting, listing, waiting, cancelling and applying, and
// the busy rule while a job works on a document.

#include <gtest/gtest.h>
#include <pthread.h>

#include <future>
#include <mutex>

#include "engine/availability.h"
#include "engine/commit.h"
#include "engine/engine_test_util.h"
#include "engine/preconditions.h"
#include "commands/engine_names.h"
#include "commands/integration/command_lists_test_util.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::error_of;
using testing::pixel_layer;
using testing::run;

// What the job commands of these tests do; set by each test.
struct JobPlan {
    std::shared_future<void> release;
    bool body_throws = false;
    bool apply_throws = false;
    bool wrong_payload = false;
    bool start_twice = false;
    std::mutex name_mutex;
    std::string seen_thread_name;
    std::shared_ptr<JobProgress> progress;
};
JobPlan* g_plan = nullptr;

CommandResult run_rename_job(Engine& e, const Json& params) {
    JobPlan& plan = *g_plan;
    const std::string name = params.is_object() ? params.value("name", std::string("blurred")) : "blurred";
    JobBody body = [&plan, name](JobProgress& progress) -> JobReply {
        char buf[32] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        {
            std::lock_guard lock(plan.name_mutex);
            if (plan.seen_thread_name.empty()) plan.seen_thread_name = buf;
        }
        if (plan.release.valid()) plan.release.wait();
        if (plan.body_throws) throw std::runtime_error("body fault");
        progress.report(0.5f, "Blurring");
        if (plan.wrong_payload) return std::any(42);
        return std::any(name);
    };
    JobApply apply = [&plan](Engine& en, std::any payload) -> CommandResult {
        if (plan.apply_throws) throw std::logic_error("apply fault");
        auto name = job_payload<std::string>(payload);
        if (!name) return std::unexpected(name.error());
        DocState& s = *en.active();
        doc::Document copy = s.doc();
        copy.name = *name;
        commit_document_edit(en, s, std::move(copy), s.active_layer, "Blur");
        return Json{{"name", *name}};
    };
    auto started = e.start_job("Blur", body, apply, true);
    if (plan.start_twice && started) started = e.start_job("Blur", body, apply, true);
    return started;
}

CommandDescriptor job_command(std::string_view id = "filter.blur.test") {
    CommandDescriptor d;
    d.id = id;
    d.title = "Blur";
    d.params_schema = "{}";
    d.precondition = always_available;
    d.run = run_rename_job;
    d.changes_document = true;
    d.traits = test::listed_traits(id, false);
    return d;
}

struct JobsTest : ::testing::Test {
    Engine e;
    JobPlan plan;
    std::promise<void> gate;
    CommandDescriptor blur = job_command();

    void SetUp() override {
        g_plan = &plan;
        plan.release = gate.get_future().share();
        e.add_document(document_with({pixel_layer("A")}, "Doc"), std::nullopt);
    }
    void TearDown() override {
        try {
            gate.set_value();
        } catch (const std::future_error&) {
        }
        // Job threads read the plan: let every one of them end before it goes.
        for (auto& j : e.jobs) {
            if (j->thread.joinable()) j->thread.join();
        }
        for (auto& [channel, thread] : e.detached_job_threads) {
            if (thread.joinable()) thread.join();
        }
    }
    std::uint64_t start(Json params = nullptr) {
        auto r = e.execute_with(blur, std::move(params), true);
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        if (!r) return 0;
        EXPECT_TRUE(std::holds_alternative<JobMarker>(*r));
        return std::get<JobMarker>(*r).job;
    }
};

TEST_F(JobsTest, ARunningJobMakesItsDocumentBusyUntilItIsApplied) {
    const std::uint64_t id = start();
    EXPECT_EQ(id, 1u);
    const Json listed = run(e, "jobs.list")["jobs"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["state"], "running");
    EXPECT_EQ(listed[0]["command"], "filter.blur.test");
    EXPECT_EQ(listed[0]["label"], "Blur");
    EXPECT_EQ(listed[0]["document"], e.active()->id());
    EXPECT_FALSE(listed[0].contains("result"));
    // Document-changing commands and undo are refused; exempt ones are not.
    EXPECT_EQ(e.execute_with(blur, nullptr, true).error().message(),
              "command `filter.blur.test` is not available right now: \u201cBlur\u201d is still running on this "
              "document; wait for it to finish or cancel it (Esc)");
    EXPECT_TRUE(check_command(e, "jobs.cancel", nullptr));
    EXPECT_TRUE(check_command(e, "file.close", nullptr));
    EXPECT_TRUE(check_command(e, "document.inspect", nullptr));
    EXPECT_FALSE(e.undo());
    // A job on another document does not make the active one busy.
    run(e, "file.new");
    EXPECT_TRUE(check_command(e, "file.new", nullptr));
    EXPECT_TRUE(e.check_busy("filter.other", true));
    run(e, "document.activate", {{"document", 0}});
    gate.set_value();
    EXPECT_EQ(e.wait_for_job(id), Json({{"name", "blurred"}}));
    {
        std::lock_guard lock(plan.name_mutex);
        EXPECT_EQ(plan.seen_thread_name, "lf-job-1");
    }
    EXPECT_EQ(e.active()->doc().name, "blurred");
    EXPECT_EQ(e.active()->history.state_labels(), (std::vector<std::string>{"Open", "Blur"}));
    EXPECT_EQ(e.command_log.back().command, "filter.blur.test");
    const Json done = run(e, "jobs.list")["jobs"][0];
    EXPECT_EQ(done["state"], "done");
    EXPECT_EQ(done["progress"], 1.0);
    EXPECT_EQ(done["message"], "Blurring");
    EXPECT_EQ(done["result"], Json({{"name", "blurred"}}));
    EXPECT_TRUE(e.execute_with(blur, nullptr, false));  // no longer busy
    // Waiting again answers the stored result without blocking.
    EXPECT_EQ(e.wait_for_job(id), Json({{"name", "blurred"}}));
}

TEST_F(JobsTest, CancellingFreesTheDocumentAtOnce) {
    const std::uint64_t id = start();
    EXPECT_EQ(run(e, "jobs.cancel", {{"job", id}}), Json({{"cancelled", 1}}));
    const Json listed = run(e, "jobs.list")["jobs"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["state"], "cancelled");
    EXPECT_EQ(e.wait_for_job(id).error().message(), "cancelled");
    EXPECT_EQ(error_of(e, "jobs.cancel", {{"job", id}}), "no running job 1");
    EXPECT_EQ(error_of(e, "jobs.cancel", {{"job", "7"}}), "invalid parameters for `jobs.cancel`: `job` must be a job id");
    EXPECT_EQ(error_of(e, "jobs.cancel", {{"job", 7.5}}), "invalid parameters for `jobs.cancel`: `job` must be a job id");
    EXPECT_EQ(run(e, "jobs.cancel", {{"job", nullptr}}), Json({{"cancelled", 0}}));
    gate.set_value();
    e.poll_jobs();
    EXPECT_EQ(e.active()->doc().name, "Doc");  // its reply is never read
    start();
    EXPECT_FALSE(e.execute_with(blur, nullptr, true));  // busy
    EXPECT_EQ(run(e, "jobs.cancel"), Json({{"cancelled", 1}}));
}

TEST_F(JobsTest, AStaleOrClosedDocumentDiscardsTheResult) {
    gate.set_value();
    const std::uint64_t id = start();
    // The snapshot changes through a path the busy rule does not guard.
    DocState& s = *e.active();
    commit_document_edit(e, s, s.doc(), s.active_layer, "Other");
    EXPECT_EQ(e.wait_for_job(id).error().message(),
              "`Blur`: the document changed while it ran; the result was discarded");
    EXPECT_EQ(s.doc().name, "Doc");
    // A document that is gone by the time the reply is applied.
    auto job = std::make_unique<Job>();
    job->id = 99;
    job->label = "Blur";
    job->document = 123456789;
    job->apply = [](Engine&, std::any) -> CommandResult { return Json(nullptr); };
    e.apply_job_result(std::move(job), std::any(std::string("x")));
    EXPECT_EQ(e.job_snapshots().back().error, "`Blur`: the document was closed");
}

TEST_F(JobsTest, FaultsInBodyOrApplyStepAreReported) {
    gate.set_value();
    plan.body_throws = true;
    std::uint64_t id = start();
    e.jobs.back()->thread.join();  // the body's fault ends the thread without a reply
    e.poll_jobs();
    EXPECT_EQ(e.wait_for_job(id).error().message(), "`Blur` stopped unexpectedly; the document is unchanged");
    plan.body_throws = false;
    plan.apply_throws = true;
    id = start();
    EXPECT_EQ(e.wait_for_job(id).error().message(),
              "`Blur` failed with an internal error (logged); the document is unchanged");
    plan.apply_throws = false;
    plan.wrong_payload = true;
    id = start();
    EXPECT_EQ(e.wait_for_job(id).error().message(), "internal error: job result type mismatch");
    EXPECT_EQ(e.active()->doc().name, "Doc");
    EXPECT_EQ(e.active()->history.undo_states.size(), 0u);
    EXPECT_EQ(e.wait_for_job(777).error().message(), "no job 777");
}

TEST_F(JobsTest, OneJobPerCommandAndInlineRuns) {
    gate.set_value();
    plan.start_twice = true;
    auto r = e.execute_with(blur, nullptr, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "`Blur` started a second background job in one command");
    EXPECT_TRUE(e.jobs.empty());
    EXPECT_EQ(e.pending_job, nullptr);
    plan.start_twice = false;
    // Background not allowed: body and apply step run inline.
    const std::uint64_t counter = e.job_counter;
    auto inline_run = e.execute_with(blur, Json{{"name", "inline"}}, false);
    ASSERT_TRUE(inline_run);
    EXPECT_EQ(std::get<Json>(*inline_run), Json({{"name", "inline"}}));
    EXPECT_EQ(e.job_counter, counter);
    EXPECT_TRUE(e.job_snapshots().empty());
}

TEST_F(JobsTest, OnlyTheNewestSixteenFinishedJobsAreKept) {
    gate.set_value();
    std::uint64_t first = 0;
    for (int i = 0; i < 17; ++i) {
        const std::uint64_t id = start();
        if (i == 0) first = id;
        EXPECT_TRUE(e.wait_for_job(id));
    }
    const Json listed = run(e, "jobs.list")["jobs"];
    EXPECT_EQ(listed.size(), 16u);
    EXPECT_EQ(listed[0]["id"], first + 1);
    EXPECT_EQ(e.wait_for_job(first).error().message(), "no job 1");
}

TEST(JobProgress, OnlyRisesAndKeepsTheLastMessage) {
    JobProgress p;
    p.report(0.7f, "Decoding");
    p.report(0.5f, "");
    EXPECT_EQ(p.fraction(), 0.7f);
    EXPECT_EQ(p.message(), "Decoding");
    p.report(2.0f, "");
    EXPECT_EQ(p.fraction(), 1.0f);
    p.report(std::nanf(""), "Writing");
    EXPECT_EQ(p.fraction(), 1.0f);
    EXPECT_EQ(p.message(), "Writing");
}

TEST(JobThreads, SystemNamesFitInFifteenBytes) {
    EXPECT_EQ(short_thread_name(12), "lf-job-12");
    EXPECT_LE(short_thread_name(~std::uint64_t{0}).size(), 15u);
}

TEST(JobEnvironment, InlineJobsFlagIsPresenceOnly) {
    unsetenv("LUMENFORGE_INLINE_JOBS");
    EXPECT_FALSE(inline_jobs_requested());
    setenv("LUMENFORGE_INLINE_JOBS", "", 1);
    EXPECT_TRUE(inline_jobs_requested());
    unsetenv("LUMENFORGE_INLINE_JOBS");
}

}  // namespace
}  // namespace lf::commands

namespace lf::commands {
namespace {

TEST(OpenInBackground, ReadsDecodesAndAddsTheDocument) {
    Engine e;
    e.hooks.import_document = [](std::string_view name, std::span<const std::uint8_t> bytes)
        -> std::expected<ImportedDocument, CommandError> {
        if (bytes.empty()) return std::unexpected(CommandError::failed("empty file"));
        doc::Document d = doc::Document::new_empty(std::string(name), static_cast<std::int32_t>(bytes.size()), 1,
                                                   color::ColorMode::Rgb, color::SampleType::U8);
        return ImportedDocument{std::move(d), {"layer effects were flattened"}};
    };
    auto r = e.open_in_background("scan.tif", FileSource{std::nullopt, {1, 2, 3}});
    ASSERT_TRUE(r);
    const std::uint64_t id = std::get<JobMarker>(*r).job;
    EXPECT_EQ(e.jobs.back()->label, "Opening scan.tif");
    EXPECT_FALSE(e.allow_background);
    EXPECT_EQ(e.wait_for_job(id), Json::parse(R"({"document":0,"name":"scan.tif","warnings":["layer effects were flattened"]})"));
    EXPECT_EQ(e.active()->doc().size.width, 3);
    EXPECT_EQ(e.job_snapshots().back().command, "file.open");
    // A file that cannot be read fails the job; nothing is added.
    auto missing = e.open_in_background("gone", FileSource{"/nonexistent/file.tif", {}});
    EXPECT_EQ(e.wait_for_job(std::get<JobMarker>(*missing).job).error().message(), "cannot open `/nonexistent/file.tif`");
    EXPECT_EQ(e.documents.size(), 1u);
}

}  // namespace
}  // namespace lf::commands
