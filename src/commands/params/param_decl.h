#pragma once
// Command parameters as data. A command declares its parameters once, each
// with its name, how its value is read, the type and default as the command
// list shows them, its range or allowed values and the exact refusal text of
// a value of the wrong kind. One reader turns a call's JSON params into the
// command's typed struct; the schema text of the command list is generated
// from the same declaration, so the two cannot drift.
//
//   struct GuideParams { std::string_view orientation; std::optional<double> position; };
//   const params::Field<GuideParams> kNewGuide[] = {
//       {{.name = "orientation", .type = params::ParamType::Choice, .shown = R"("horizontal|vertical")"},
//        &GuideParams::orientation},
//       {{.name = "position", .type = params::ParamType::Coordinate, .shown = "px"}, &GuideParams::position}};
//   auto p = params::read_params<GuideParams>("view.newGuide", kNewGuide, json);  // typed, or the refusal
//   params::schema_text<GuideParams>(kNewGuide)  // {"orientation":"horizontal|vertical","position":px}

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/engine_names.h"

namespace lf::commands::params {

// How a parameter's value is read.
enum class ParamType : std::uint8_t {
    // true or false; absent or null gives the default; anything else is refused.
    Flag,
    // A finite JSON number clamped to [min, max]; absent gives the default
    // (clamped); anything else is refused.
    Number,
    // One of the texts listed in `shown` ("a|b|c" in quotes); anything else,
    // or none, gives the default (the first choice when none is declared).
    Choice,
    // A non-negative JSON integer; anything else is none (a layer id, an index).
    Index,
    // Any JSON number; anything else is none.
    Coordinate,
};

struct ParamDecl {
    std::string_view name;
    ParamType type = ParamType::Number;
    // The type as the command list shows it: "bool", "px", "id", "n", "1..200", "\"a|b\"".
    std::string_view shown;
    // The default as the command list shows it; empty: none shown.
    std::string_view fallback = {};
    // Shown with a trailing "?" (the parameter may be left out).
    bool optional = false;
    // Number: the range values are clamped to.
    double min = 0;
    double max = 0;
    // Flag and Number: the refusal text of a value of the wrong kind (the
    // reader's own text when empty: "`{name}` must be true or false",
    // "`{name}` must be a number").
    std::string_view refusal = {};
};

// One value as read.
using ParamValue = std::variant<std::monostate, bool, double, std::string_view, std::uint64_t>;

// The value of one declared parameter: the refusal as InvalidParams of `cmd`.
std::expected<ParamValue, CommandError> read_value(std::string_view cmd, const ParamDecl& decl, const Json& params);

// The choices of a Choice parameter, in declared order.
std::vector<std::string_view> choices(const ParamDecl& decl);

// A declared parameter and the member of the command's struct it fills.
template <class T>
struct Field {
    ParamDecl decl;
    std::variant<bool T::*, float T::*, double T::*, std::string_view T::*, std::optional<double> T::*,
                 std::optional<std::uint64_t> T::*>
        into;
};

// The command's parameters as its typed struct, or the first refusal.
template <class T>
std::expected<T, CommandError> read_params(std::string_view cmd, std::span<const Field<T>> fields, const Json& params) {
    T out{};
    for (const Field<T>& f : fields) {
        auto value = read_value(cmd, f.decl, params);
        if (!value) return std::unexpected(std::move(value.error()));
        std::visit(
            [&](auto member) {
                using M = std::remove_reference_t<decltype(out.*member)>;
                if constexpr (std::is_same_v<M, bool>) {
                    if (const auto* b = std::get_if<bool>(&*value)) out.*member = *b;
                } else if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>) {
                    if (const auto* d = std::get_if<double>(&*value)) out.*member = static_cast<M>(*d);
                } else if constexpr (std::is_same_v<M, std::string_view>) {
                    if (const auto* s = std::get_if<std::string_view>(&*value)) out.*member = *s;
                } else if constexpr (std::is_same_v<M, std::optional<double>>) {
                    if (const auto* d = std::get_if<double>(&*value)) out.*member = *d;
                } else {
                    if (const auto* n = std::get_if<std::uint64_t>(&*value)) out.*member = *n;
                }
            },
            f.into);
    }
    return out;
}

// The schema text of the command list: {"name":shown=fallback?,...} then `tail`.
std::string schema_text(std::span<const ParamDecl> decls, std::string_view tail = {});

// "{}": the schema of a command that declares no parameters; lives for the process.
const std::string& no_params_schema();

template <class T>
std::string schema_text(std::span<const Field<T>> fields, std::string_view tail = {}) {
    std::vector<ParamDecl> decls;
    decls.reserve(fields.size());
    for (const Field<T>& f : fields) decls.push_back(f.decl);
    return schema_text(decls, tail);
}

}  // namespace lf::commands::params
