// Commands from outside, as automation sends them: the input is a JSON array
// of [command id, parameters] pairs, run in order on a new 64 x 48 document.
// Commands that make new documents are left out (their size is the one thing
// that may legitimately ask for more memory than a fuzzer grants).

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include <tbb/global_control.h>

#include "commands/command_tables.h"
#include "engine/engine.h"

namespace {
// One worker: a fuzzing process takes one core of the machine, and every run
// is the same whatever the machine.
const tbb::global_control g_one_thread(tbb::global_control::max_allowed_parallelism, 1);
const bool g_commands_installed = (lf::commands::install(), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto script = nlohmann::json::parse(data, data + size, nullptr, false);
    if (script.is_discarded() || !script.is_array() || script.size() > 24) return 0;
    lf::engine::Engine engine;
    (void)engine.execute_and_wait("file.new", {{"width", 64}, {"height", 48}, {"background", "white"}});
    for (const auto& step : script) {
        if (!step.is_array() || step.size() != 2 || !step[0].is_string()) continue;
        const std::string id = step[0].get<std::string>();
        if (id.rfind("file.", 0) == 0) continue;
        (void)engine.execute_and_wait(id, step[1]);
    }
    return 0;
}
