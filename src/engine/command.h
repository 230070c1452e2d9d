#pragma once
// Commands: every operation of the editor is a dotted identifier with JSON
// parameters and a JSON result or a CommandError.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace lf::engine {

class Engine;

using Json = nlohmann::json;

// The one error type of run operations, run_command_direct and Engine::execute.
struct CommandError {
    struct UnknownCommand { std::string id; };
    struct NotAvailable { std::string cmd; std::string why; };
    struct InvalidParams { std::string cmd; std::string msg; };
    struct NoActiveDocument {};
    struct NoSuchLayer { std::uint64_t id; };
    struct Failed { std::string message; };
    struct Cancelled {};

    std::variant<UnknownCommand, NotAvailable, InvalidParams, NoActiveDocument, NoSuchLayer, Failed, Cancelled> kind;

    static CommandError unknown_command(std::string id) { return {UnknownCommand{std::move(id)}}; }
    static CommandError not_available(std::string cmd, std::string why) { return {NotAvailable{std::move(cmd), std::move(why)}}; }
    static CommandError invalid_params(std::string cmd, std::string msg) { return {InvalidParams{std::move(cmd), std::move(msg)}}; }
    static CommandError no_active_document() { return {NoActiveDocument{}}; }
    static CommandError no_such_layer(std::uint64_t id) { return {NoSuchLayer{id}}; }
    static CommandError failed(std::string message) { return {Failed{std::move(message)}}; }
    static CommandError cancelled() { return {Cancelled{}}; }

    // The display text: "unknown command `x`", "command `x` is not available
    // right now: why", "invalid parameters for `x`: msg", "no active document",
    // "no such layer LayerId(7)", the message alone, "cancelled".
    std::string message() const;

    bool is_cancelled() const { return std::holds_alternative<Cancelled>(kind); }
};

// The run's JSON value (null when it has nothing to report) or an error.
using CommandResult = std::expected<Json, CommandError>;

// What Engine::execute answers on success: the run's value, or the id of the
// background job the command started (its final value comes with the job).
struct JobMarker {
    std::uint64_t job = 0;
    bool operator==(const JobMarker&) const = default;
};
using CommandOutcome = std::variant<Json, JobMarker>;
using ExecuteResult = std::expected<CommandOutcome, CommandError>;

// Availability: success, or a short English message saying why not. Never
// changes anything.
using PreconditionFn = std::expected<void, std::string> (*)(const Engine& engine);

// The command's body. `params` is an object, or null when the caller passed none.
using RunFn = CommandResult (*)(Engine& engine, const Json& params);

// How execute treats a floating piece of the active document before the run.
enum class FloatingRule : std::uint8_t {
    Commit,  // the piece is committed first
    Keep,    // the piece stays afloat (the float commands themselves, view state)
    Return,  // the piece is put back and nothing else runs (undo)
};

// What the engine's road does for a command besides its precondition and body.
struct CommandTraits {
    // Takes a `target` (pixels, "mask", "quickMask" or {"channel": i}): execute
    // fills in the Channels panel's target when the caller gave none, and a
    // pixels target with one colour channel selected restricts the edits to it.
    bool takes_target = false;
    // With a "mask" target only the active layer's mask is needed: the
    // command's own precondition is not asked.
    bool mask_target_on_layer = false;
    // Runs while a background job works on the active document.
    bool busy_exempt = false;
    FloatingRule floating = FloatingRule::Commit;
    // The adjustment kind execute passes to the run as `__kind`; empty: none.
    std::string_view adjustment_kind = {};
    // The precondition is asked with the `layer` parameter, when it names a
    // layer of the active document, as the active layer.
    bool precondition_on_layer_param = false;

    bool operator==(const CommandTraits&) const = default;
};

struct CommandDescriptor {
    std::string_view id;
    std::string_view title;                  // ends in "…" when the command opens a dialog
    std::vector<std::string_view> menu_path; // outermost first; empty when in no menu
    std::string_view params_schema;          // documentation only, never parsed
    PreconditionFn precondition = nullptr;
    RunFn run = nullptr;
    std::optional<std::string_view> shortcut; // "Cmd+Alt+Shift+E", "Shift+F5", "X"
    bool changes_document = false;
    CommandTraits traits = {};
};

// The precondition of commands whose family is not built yet: refuses with
// "not implemented yet", so running one answers "command `{id}` is not
// available right now: not implemented yet". Never fakes a result.
std::expected<void, std::string> not_implemented_yet(const Engine& engine);
// The run operation paired with not_implemented_yet; unreachable through
// execute (the precondition refuses first), it answers the same refusal.
CommandResult run_not_implemented(Engine& engine, const Json& params);

}  // namespace lf::engine
