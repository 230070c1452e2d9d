// The command road: parameter shape, interceptor, floating piece, adjustment
// kind, default target, preconditions, the busy rule, coalescing, fault
// containment and the bookkeeping after a command.

#include <gtest/gtest.h>

#include "core/panic.h"
#include "engine/availability.h"
#include "engine/commit.h"
#include "engine/engine_test_util.h"
#include "engine/preconditions.h"
#include "engine/registry.h"
#include "commands/engine_names.h"
#include "commands/integration/command_lists_test_util.h"

namespace lf::commands {
namespace {

using testing::document_with;
using testing::pixel_layer;

Json g_seen_params;

CommandResult record_params(Engine&, const Json& params) {
    g_seen_params = params;
    return Json("ran");
}

// Edits the active layer's pixels, commits, then breaks an internal invariant.
CommandResult edit_then_panic(Engine& e, const Json&) {
    DocState& s = *e.active();
    doc::Document copy = s.doc();
    copy.edit_layer(*s.active_layer, [](doc::Layer& l) {
        l.content_as<doc::RasterContent>()->surface.set_pixel_f32(1, 1, std::array<float, 4>{0, 1, 0, 1});
    });
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Half Done");
    e.tools.foreground = {0.5f, 0.5f, 0.5f, 1};
    lf::panic("region data length mismatch");
}

CommandResult rename_document(Engine& e, const Json& params) {
    DocState& s = *e.active();
    doc::Document copy = s.doc();
    copy.name = params.is_object() ? params.value("name", std::string("renamed")) : std::string("renamed");
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Rename");
    return Json(nullptr);
}

CommandDescriptor descriptor(std::string_view id, RunFn run, PreconditionFn pre = always_available, bool changes = true) {
    CommandDescriptor d;
    d.id = id;
    d.title = id;
    d.params_schema = "{}";
    d.precondition = pre;
    d.run = run;
    d.changes_document = changes;
    d.traits = test::listed_traits(id, false);
    return d;
}

Json value_of(const ExecuteResult& r) {
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
    if (!r) return nullptr;
    return std::get<Json>(*r);
}

TEST(Execute, UnknownIdsFailBeforeParamsAreLookedAt) {
    Engine e;
    EXPECT_EQ(e.execute("no.such", Json(3)).error().message(), "unknown command `no.such`");
    for (const Json& p : {Json(true), Json(1), Json("x"), Json::array()}) {
        EXPECT_EQ(e.execute("layer.translate", p).error().message(),
                  "invalid parameters for `layer.translate`: params must be a JSON object");
    }
    // Null params reach the precondition.
    EXPECT_EQ(e.execute("layer.translate", nullptr).error().message(),
              "command `layer.translate` is not available right now: not implemented yet");
}

CommandResult edit_then_run_out_of_memory(Engine& e, const Json&) {
    DocState& s = *e.active();
    doc::Document copy = s.doc();
    commit_document_edit(e, s, std::move(copy), s.active_layer, "Half Done");
    throw std::bad_alloc();
}

TEST(Execute, AnAllocationThatCannotBeMadeIsAClearErrorAndChangesNothing) {
    Engine e;
    e.add_document(document_with({pixel_layer("A")}), std::nullopt);
    const DocState before = *e.active();
    auto r = e.execute_with(descriptor("test.huge", edit_then_run_out_of_memory), Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "`test.huge` needs more memory than is available; the document is unchanged");
    EXPECT_EQ(e.active()->document, before.document);
    EXPECT_EQ(e.active()->history.state_labels(), before.history.state_labels());
}

TEST(Execute, ABrokenInvariantLeavesTheDocumentUnchangedAndTheEngineUsable) {
    Engine e;
    e.add_document(document_with({pixel_layer("A")}), std::nullopt);
    const DocState before = *e.active();
    const auto panicking = descriptor("test.panic", edit_then_panic);
    e.coalesce = std::nullopt;
    auto r = e.execute_with(panicking, Json{{"coalesce", "drag"}, {"target", "pixels"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "`test.panic` failed with an internal error (logged); the document is unchanged");
    const DocState& after = *e.active();
    EXPECT_EQ(after.document, before.document);  // the very same, never-changed document
    EXPECT_TRUE(after.doc().layers[0].content_as<doc::RasterContent>()->surface ==
                before.doc().layers[0].content_as<doc::RasterContent>()->surface);
    EXPECT_EQ(after.history.state_labels(), before.history.state_labels());
    EXPECT_EQ(after.revision, before.revision);
    EXPECT_EQ(e.tools.foreground, (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_TRUE(e.command_log.empty());
    // No per-run state is left over: the next command starts a fresh step.
    EXPECT_EQ(e.coalesce, std::nullopt);
    EXPECT_EQ(e.edit_channel, std::nullopt);
    EXPECT_FALSE(e.allow_background);
    const auto rename = descriptor("test.rename", rename_document);
    ASSERT_TRUE(e.execute_with(rename, Json{{"name", "X"}}));
    EXPECT_EQ(e.active()->history.state_labels(), (std::vector<std::string>{"Open", "Rename"}));
}

TEST(Execute, CoalesceKeysMergeSteps) {
    Engine e;
    e.add_document(document_with({pixel_layer("A")}), std::nullopt);
    const auto rename = descriptor("test.rename", rename_document);
    for (const char* n : {"a", "b", "c"}) e.execute_with(rename, Json{{"name", n}, {"coalesce", "slider"}});
    EXPECT_EQ(e.active()->history.undo_states.size(), 1u);
    e.execute_with(rename, Json{{"name", "d"}, {"coalesce", "other"}});
    e.execute_with(rename, Json{{"name", "e"}, {"coalesce", 7}});  // not a string: no key
    EXPECT_EQ(e.active()->history.undo_states.size(), 3u);
    EXPECT_EQ(e.command_log.size(), 5u);
    EXPECT_EQ(e.command_log[0].params["coalesce"], "slider");  // the caller's params
}

TEST(Execute, AddsTheAdjustmentKindAndTheDefaultTarget) {
    Engine e;
    doc::Document d = document_with({pixel_layer("A")});
    d.channels.push_back(doc::Channel{});
    e.add_document(std::move(d), std::nullopt);
    const auto curves = descriptor("image.adjustments.curves", record_params);
    value_of(e.execute_with(curves, Json{{"__kind", "x"}}));
    EXPECT_EQ(g_seen_params, Json({{"__kind", "curves"}}));
    value_of(e.execute_with(curves, nullptr));
    EXPECT_EQ(g_seen_params, Json({{"__kind", "curves"}}));
    const auto new_layer = descriptor("layer.newAdjustmentLayer.levels", record_params);
    value_of(e.execute_with(new_layer, nullptr));
    EXPECT_EQ(g_seen_params, Json({{"__kind", "levels"}}));
    // An extra channel targeted in the Channels panel becomes the target.
    e.active()->channel_view.target = AlphaTarget{0};
    value_of(e.execute_with(curves, nullptr));
    EXPECT_EQ(g_seen_params, Json({{"__kind", "curves"}, {"target", {{"channel", 0}}}}));
    value_of(e.execute_with(curves, Json{{"target", "pixels"}}));
    EXPECT_EQ(g_seen_params["target"], "pixels");
    // A colour channel restricts the edit instead.
    e.active()->channel_view.target = ColorTarget{1};
    std::optional<std::size_t> seen_channel;
    static std::optional<std::size_t>* channel_out = nullptr;
    channel_out = &seen_channel;
    const auto probe = descriptor("filter.test", [](Engine& en, const Json&) -> CommandResult {
        *channel_out = en.edit_channel;
        return Json(nullptr);
    });
    value_of(e.execute_with(probe, nullptr));
    EXPECT_EQ(seen_channel, 1u);
    EXPECT_EQ(e.edit_channel, std::nullopt);
}

TEST(Availability, LayerMaskTargetsBypassTheOwnPrecondition) {
    Engine e;
    doc::Layer masked = pixel_layer("M");
    masked.mask = doc::LayerMask::reveal_all();
    e.add_document(document_with({pixel_layer("Plain"), std::move(masked)}), std::nullopt);
    const auto refuse = [](const Engine&) -> std::expected<void, std::string> {
        return std::unexpected(std::string("refused"));
    };
    const CommandDescriptor curves = descriptor("image.adjustments.curves", record_params, refuse);
    EXPECT_TRUE(run_precondition(e, curves, Json{{"target", "mask"}}));
    EXPECT_EQ(run_precondition(e, curves, Json{{"target", "pixels"}}).error(), "refused");
    e.active()->active_layer = e.active()->doc().layers[0].id;
    EXPECT_EQ(run_precondition(e, curves, Json{{"target", "mask"}}).error(), "the active layer has no layer mask");
    // Not an adjustment or a filter: the own precondition decides.
    const CommandDescriptor other = descriptor("layer.other", record_params, refuse);
    EXPECT_EQ(run_precondition(e, other, Json{{"target", "mask"}}).error(), "refused");
}

TEST(Availability, CheckCommandTexts) {
    Engine e;
    EXPECT_EQ(check_command(e, "nope", Json(5)).error(), "unknown command `nope`");
    EXPECT_EQ(check_command(e, "document.inspect", nullptr).error(), "no document open");
    EXPECT_FALSE(is_command_enabled_default(e, "document.inspect"));
    EXPECT_TRUE(is_command_enabled_default(e, "file.new"));
    EXPECT_TRUE(busy_exempt("jobs.cancel"));
    // The exemption list also names commands still to come; a registered
    // command carries it as a trait (command_traits_test.cpp).
    EXPECT_TRUE(test::listed_busy_exempt("jobs.cancel"));
    EXPECT_TRUE(test::listed_busy_exempt("edit.preferences"));
    EXPECT_FALSE(test::listed_busy_exempt("edit.preferences.general"));
    EXPECT_FALSE(test::listed_busy_exempt("viewer.x"));
    EXPECT_FALSE(busy_exempt("viewer.x"));
}

TEST(Execute, InterceptorAnswersInsteadOfTheCommand) {
    Engine e;
    int offered = 0;
    e.interceptor = [&](Engine&, std::string_view id, const Json&) -> std::optional<ExecuteResult> {
        ++offered;
        if (id == "file.new") return ExecuteResult(std::unexpected(CommandError::failed("blocked")));
        return std::nullopt;
    };
    EXPECT_EQ(e.execute("file.new", nullptr).error().message(), "blocked");
    EXPECT_TRUE(e.documents.empty());
    EXPECT_TRUE(e.execute("session.inspect", nullptr));
    EXPECT_EQ(offered, 2);
}

TEST(AfterCommand, LogsDocumentChangesAndRecordsFadeableOperations) {
    Engine e;
    e.add_document(document_with({pixel_layer("A")}), std::nullopt);
    const auto filter = descriptor("filter.test", rename_document);
    ASSERT_TRUE(e.execute_with(filter, nullptr));
    ASSERT_TRUE(e.last_operation);
    EXPECT_EQ(e.last_operation->label, "Rename");
    EXPECT_EQ(e.last_operation->document, e.active()->id());
    EXPECT_EQ(e.last_operation->revision, e.active()->revision);
    EXPECT_EQ(e.last_operation->layer, *e.active()->active_layer);
    EXPECT_FALSE(e.last_operation->mask);
    const auto reader = descriptor("test.read", record_params, always_available, false);
    ASSERT_TRUE(e.execute_with(reader, nullptr));
    ASSERT_EQ(e.command_log.size(), 1u);
    EXPECT_EQ(e.command_log[0].command, "filter.test");
    // A fadeable command without an active layer keeps the previous record.
    const LastOperation before = *e.last_operation;
    e.active()->active_layer.reset();
    ASSERT_TRUE(e.execute_with(filter, nullptr));
    EXPECT_EQ(*e.last_operation, before);
}

TEST(AfterCommand, MaskOnlyChangesAreMarked) {
    Engine e;
    doc::Layer l = pixel_layer("A");
    l.mask = doc::LayerMask::reveal_all();
    e.add_document(document_with({std::move(l)}), std::nullopt);
    const auto paint_mask = descriptor("filter.mask", [](Engine& en, const Json&) -> CommandResult {
        DocState& s = *en.active();
        doc::Document copy = s.doc();
        copy.edit_layer(*s.active_layer, [](doc::Layer& layer) {
            layer.mask->surface.set_pixel_f32(2, 2, std::array<float, 1>{0});
        });
        commit_document_edit(en, s, std::move(copy), s.active_layer, "Mask");
        return Json(nullptr);
    });
    ASSERT_TRUE(e.execute_with(paint_mask, nullptr));
    EXPECT_TRUE(e.last_operation->mask);
}

TEST(AfterCommand, LayerBasedSlicesFollowTheirLayers) {
    Engine e;
    doc::Document d = document_with({pixel_layer("A", 10, 10)});
    doc::Slice s;
    s.id = 1;
    s.origin = doc::SliceOrigin::Layer;
    s.layer = d.layers[0].id;
    s.rect = {0, 0, 1, 1};
    s.outsets = {2, 2, 2, 2};
    d.slices.list.push_back(s);
    e.add_document(std::move(d), std::nullopt);
    const auto noop = descriptor("test.noop", record_params);
    ASSERT_TRUE(e.execute_with(noop, nullptr));
    EXPECT_EQ(e.active()->doc().slices.list[0].rect, geom::Rect(8, 8, 13, 13));
    EXPECT_EQ(e.active()->history.undo_states.size(), 0u);
    // The layer gone: the slice goes.
    DocState& st = *e.active();
    doc::Document copy = st.doc();
    copy.remove_layer(copy.layers[0].id);
    commit_document_edit(e, st, std::move(copy), std::nullopt, "Delete Layer");
    ASSERT_TRUE(e.execute_with(noop, nullptr));
    EXPECT_TRUE(e.active()->doc().slices.list.empty());
}

TEST(AfterCommand, ScriptEventsFireOncePerCommand) {
    Engine e;
    std::vector<std::string> events;
    e.hooks.fire_script_event = [&](Engine&, std::string_view ev) { events.emplace_back(ev); };
    testing::run(e, "file.new");
    testing::run(e, "file.close");
    EXPECT_EQ(events, (std::vector<std::string>{"newDocument", "closeDocument"}));
}

}  // namespace
}  // namespace lf::commands
