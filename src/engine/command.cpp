#include "engine/command.h"

#include <fmt/format.h>

namespace lf::engine {

namespace {
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;
}  // namespace

std::string CommandError::message() const {
    return std::visit(
        Overloaded{
            [](const UnknownCommand& e) { return fmt::format("unknown command `{}`", e.id); },
            [](const NotAvailable& e) { return fmt::format("command `{}` is not available right now: {}", e.cmd, e.why); },
            [](const InvalidParams& e) { return fmt::format("invalid parameters for `{}`: {}", e.cmd, e.msg); },
            [](const NoActiveDocument&) { return std::string("no active document"); },
            [](const NoSuchLayer& e) { return fmt::format("no such layer LayerId({})", e.id); },
            [](const Failed& e) { return e.message; },
            [](const Cancelled&) { return std::string("cancelled"); },
        },
        kind);
}

std::expected<void, std::string> not_implemented_yet(const Engine&) {
    return std::unexpected(std::string("not implemented yet"));
}

CommandResult run_not_implemented(Engine&, const Json&) {
    return std::unexpected(CommandError::failed("not implemented yet"));
}

}  // namespace lf::engine
