#pragma once
// The engine: everything the commands work on. It holds the open documents
// (each a DocState, in tab order) and the engine-wide state: tool colours,
// preferences, colour settings, background jobs, the per-command members of
// the command being executed, the command log and the hooks through which
// other subsystems take part. Used on the GUI thread only; background jobs
// never see it.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.h"
#include "engine/clipboard_image.h"
#include "engine/command.h"
#include "engine/defaults.h"
#include "engine/doc_state.h"
#include "engine/jobs.h"
#include "engine/preferences.h"

namespace lf::engine {

// The last fadeable operation (Edit › Fade).
struct LastOperation {
    std::string label;
    std::uint64_t document = 0;
    std::uint64_t revision = 0;
    doc::LayerId layer = 0;
    // The command changed the layer's mask and not its pixels.
    bool mask = false;
    bool operator==(const LastOperation&) const = default;
};

// A successful document-changing command as its caller gave it.
struct CommandLogEntry {
    std::string command;
    Json params;
};

// A smart object whose contents are open as a document of their own.
struct SmartObjectLink {
    std::uint64_t contents_document = 0;
    std::uint64_t parent_document = 0;
    doc::LayerId layer = 0;
};

struct QuickMaskOptions {
    std::array<float, 3> color{1, 0, 0};
    float opacity = 0.5f;
    // True: the colour marks the masked areas; false: the selected areas.
    bool indicates_masked = true;
};

struct SliceOptions {
    bool locked = false;
    bool show_second = false;
};

// What Copy Layer Style took from a layer; pasted onto layers of any document.
struct CopiedLayerStyle {
    doc::Effects effects;
    color::BlendMode blend = color::BlendMode::Normal;
    float fill_opacity = 1;
};

// A document read from a file, with the notes of what the import lost.
struct ImportedDocument {
    doc::Document document;
    std::vector<std::string> warnings;
};
// Where a file to open comes from: its path, or its bytes already in memory.
struct FileSource {
    std::optional<std::string> path;
    std::vector<std::uint8_t> bytes;
};

// The hooks through which other subsystems take part in the engine's work;
// each may be left empty.
struct EngineHooks {
    // Writes the open document at `index`, the contents of a smart object,
    // back into its parent document.
    std::function<std::expected<void, CommandError>(Engine&, std::size_t index)> update_smart_object_contents;
    // Runs the scripts bound to "newDocument" or "closeDocument".
    std::function<void(Engine&, std::string_view event)> fire_script_event;
    // Writes the preset stores when they changed (brush presets, actions).
    std::function<void(Engine&)> save_preset_stores;
    // Folds a tools.setBrush step into the newest log entry; true when merged.
    std::function<bool(Engine&, std::string_view id, const Json& params)> merge_recorded_brush_step;
    // Decodes a file into a document (runs on a job thread; reads nothing of the engine).
    std::function<std::expected<ImportedDocument, CommandError>(std::string_view name, std::span<const std::uint8_t> bytes)>
        import_document;
    // Adds an imported document (colour conversion per the colour settings);
    // absent: add_document. Answers the index of the open document.
    std::function<std::size_t(Engine&, ImportedDocument&, const FileSource&)> open_imported_document;
    // The visible rectangle of a layer-based slice's layer.
    std::function<geom::Rect(const doc::Layer&)> slice_layer_bounds;
};

// Offered every command before its precondition; answers a result or declines (none).
using CommandInterceptor = std::function<std::optional<ExecuteResult>(Engine&, std::string_view id, const Json& params)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- open documents ----------------------------------------------------------------
    std::vector<DocState> documents;
    std::optional<std::size_t> active_document;

    // ---- engine-wide state -------------------------------------------------------------
    ToolState tools;
    Preferences prefs;
    std::uint64_t prefs_revision = 0;
    ColorSettings color_settings;
    // The `presets` member of the stored preferences document, written back
    // unchanged (null when the document had none).
    Json stored_presets;
    std::vector<ScratchDisk> scratch_disks = default_scratch_disks();
    PresetLibraries libraries;
    std::vector<SmartObjectLink> smart_object_links;
    std::vector<std::string> pattern_presets;
    std::optional<ClipboardImage> clipboard;
    // The system clipboard (see clipboard_image.h); never null.
    std::shared_ptr<SystemClipboard> system_clipboard = std::make_shared<SystemClipboard>();
    std::optional<CopiedLayerStyle> copied_layer_style;
    QuickMaskOptions quick_mask_options;
    SliceOptions slice_options;

    // ---- the command being executed ----------------------------------------------------------
    std::optional<std::string> coalesce;
    // The one colour channel the running command's edits are restricted to.
    std::optional<std::size_t> edit_channel;
    bool allow_background = false;
    CommandInterceptor interceptor;
    std::optional<LastOperation> last_operation;
    std::vector<CommandLogEntry> command_log;

    // ---- background jobs -------------------------------------------------------------------------
    // Started and not yet applied or cancelled, in start order.
    std::vector<std::unique_ptr<Job>> jobs;
    std::unique_ptr<Job> pending_job;
    std::uint64_t job_counter = 0;
    // The newest 16 finished jobs, oldest first.
    std::deque<JobSnapshot> finished_jobs;
    std::vector<JobEvent> job_events;
    // Threads of cancelled jobs, joined once they have ended.
    std::vector<std::pair<std::shared_ptr<JobChannel>, std::thread>> detached_job_threads;

    // ---- hooks of other subsystems ---------------------------------------------------------------
    EngineHooks hooks;

    // ---- documents ---------------------------------------------------------------------------------
    DocState* active();
    const DocState* active() const;
    DocState* find_document(std::uint64_t id);
    std::optional<std::size_t> document_index(std::uint64_t id) const;
    // Adds the document (a fresh id when an open document has its id), with
    // the history limits of the preferences; it becomes active. Its index.
    std::size_t add_document(doc::Document document, std::optional<std::string> file_path);
    // Closes the document at `index`: none when out of range; an error, with
    // the document left open, when writing a smart object's contents back
    // fails; else the removed DocState.
    std::expected<std::optional<DocState>, CommandError> close_document(std::size_t index);
    // Moves a document in the tab order; the active document stays active. Its new index.
    std::optional<std::size_t> move_document(std::size_t from, std::size_t to);

    // The history limits of the preferences applied to every open document.
    void apply_performance_prefs();

    // ---- layers --------------------------------------------------------------------------------------
    // The active document's active layer, or "no document open" / "no active layer".
    std::expected<const doc::Layer*, std::string> active_layer() const;
    // Makes the layer the active, anchor and only selected layer (a view change).
    std::expected<void, CommandError> select_layer(doc::LayerId id);

    // ---- commands ------------------------------------------------------------------------------------
    // The one road by which a command runs (see execute.cpp).
    ExecuteResult execute(std::string_view id, Json params, bool allow_background = false);
    // execute's steps 2 to 14 for a descriptor found by the caller.
    ExecuteResult execute_with(const CommandDescriptor& command, Json params, bool allow_background = false);
    // execute with background jobs not allowed, waiting for a job the run started anyway.
    CommandResult execute_and_wait(std::string_view id, Json params);
    bool undo();
    bool redo();
    // The bookkeeping after a successful command (after_command.cpp).
    void after_command(std::string_view id, const Json& params, bool changes_document);
    // The busy rule: the refusal text while a job works on the active document.
    // The id form reads the registered command's exemption.
    std::expected<void, std::string> check_busy(std::string_view id, bool changes_document) const;
    std::expected<void, std::string> check_busy(bool exempt, bool changes_document) const;

    // ---- jobs ----------------------------------------------------------------------------------------------
    // Called by run operations: runs inline when background work is not
    // allowed (the apply step's answer), else leaves the started job in
    // pending_job (Json null; execute turns it into a job marker).
    CommandResult start_job(std::string label, JobBody body, JobApply apply, bool on_active_document);
    // Applies every reply that has arrived; the events queued since the last poll.
    std::vector<JobEvent> poll_jobs();
    CommandResult wait_for_job(std::uint64_t id);
    void apply_job_result(std::unique_ptr<Job> job, JobReply reply);
    // Opens a file on a job thread ("Opening {name}", command file.open);
    // the document is added when the reply is applied.
    ExecuteResult open_in_background(std::string name, FileSource source);
    bool remove_job(std::uint64_t id);
    void cancel_all_jobs();
    std::vector<JobSnapshot> job_snapshots() const;
    std::vector<JobSnapshot> running_job_snapshots() const;
    void record_finished_job(const Job& job, const JobOutcome& outcome);
    // Whether a job in the list works on the document.
    bool document_busy(std::uint64_t document_id) const;

private:
    void start_thread(Job& job, JobBody body);
    void reap_detached_threads(bool wait);
};

// The process-wide id counter that also gives LayerIds.
std::uint64_t fresh_document_id();

}  // namespace lf::engine
