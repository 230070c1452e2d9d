#pragma once
// Family tables are arrays of rows: the static texts of each command
// descriptor and the name of the availability check the family installs once
// its run code lands. A row without its check and body (`check`, `run`) gets the `not_implemented_yet`
// precondition and the `run_not_implemented` body, so such a command is listed
// and refused, never faked.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands::families {

struct Row {
    std::string_view id;
    std::string_view title;
    std::string_view menu = {};          // menu names, outermost first, joined by " › "; empty: in no menu
    std::string_view precondition = {};  // not built yet: the availability check the row will take
    std::string_view shortcut = {};      // empty: no default shortcut
    bool changes_document = true;
    std::string_view schema = {};
    // Once the family's run code lands: the installed check and body (both
    // set, or the row keeps the "not implemented yet" refusal).
    PreconditionFn check = nullptr;
    RunFn run = nullptr;
    // What the engine's road does for the command besides check and body
    // (target, busy rule, floating piece, adjustment kind, ...).
    CommandTraits traits = {};
};

// The menu names of a row's menu text, outermost first.
std::vector<std::string_view> menu_names(std::string_view menu);

// `shared` holds the traits every row of a table has (a filter table's rows
// all take a target, say); each row adds its own.
CommandDescriptor descriptor(const Row& row, const CommandTraits& shared = {});
std::vector<CommandDescriptor> build(std::span<const Row> rows, const CommandTraits& shared = {});

// A text joined from several character arrays at compile time, for schema
// texts that share fragments.
template <std::size_t N>
struct JoinedText {
    std::array<char, N> chars{};
    constexpr std::string_view view() const { return {chars.data(), N}; }
};

template <std::size_t... N>
constexpr JoinedText<((N - 1) + ...)> join(const char (&... parts)[N]) {
    JoinedText<((N - 1) + ...)> out;
    std::size_t at = 0;
    ((std::copy_n(parts, N - 1, out.chars.begin() + at), at += N - 1), ...);
    return out;
}

}  // namespace lf::commands::families
