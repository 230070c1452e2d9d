// Conformance: our .wast scripts are converted by wabt's wast2json, checked by
// wabt's own spectest-interp, and then every command is run here. Every call
// that returns is also run again in small fuel slices on a copy of the
// instance, and must give the same results and leave the same memory.

#include "wasm/instance.h"
#include "wasm/module.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace lf::wasm {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string run_capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint64_t> values(const Json& list) {
    std::vector<std::uint64_t> out;
    for (const auto& v : list) out.push_back(std::stoull(v.at("value").get<std::string>()));
    return out;
}

bool matches(const Json& expected, std::uint64_t got) {
    std::string type = expected.at("type");
    std::string value = expected.at("value");
    if (value == "nan:canonical" || value == "nan:arithmetic") {
        bool canonical = value == "nan:canonical";
        if (type == "f32") {
            std::uint32_t b = static_cast<std::uint32_t>(got) & 0x7FFFFFFFu;
            return canonical ? b == 0x7FC00000u : (b & 0x7FC00000u) == 0x7FC00000u;
        }
        std::uint64_t b = got & 0x7FFFFFFFFFFFFFFFull;
        return canonical ? b == 0x7FF8000000000000ull : (b & 0x7FF8000000000000ull) == 0x7FF8000000000000ull;
    }
    return std::stoull(value) == got;
}

constexpr std::uint64_t kFuel = 1'000'000'000;

struct Outcome {
    std::vector<std::uint64_t> results;
    std::optional<Error> error;
};

Outcome invoke(Instance& in, const Json& action, std::uint64_t slice) {
    const Export* e = in.module->find_export(action.at("field").get<std::string>());
    if (!e || e->kind != ExternKind::Function) return {{}, Error{ErrorKind::Usage, {}, "no such export"}};
    auto args = values(action.at("args"));
    auto call = start_call(in, e->index, args, CallOptions{.max_call_depth = 1000});
    if (!call) return {{}, call.error()};
    std::uint64_t spent = 0;
    for (;;) {
        in.fuel = slice;
        auto st = resume(*call);
        if (!st) return {{}, st.error()};
        if (*st == CallStatus::Finished) return {call->results, std::nullopt};
        spent += slice;
        if (spent > kFuel) return {{}, Error{ErrorKind::OutOfFuel, {}, "out of fuel"}};
        slice = std::max(slice, call->required_fuel);
    }
}

class WastScript : public testing::TestWithParam<const char*> {};

TEST_P(WastScript, AgreesWithWabtOnEveryCommand) {
    const fs::path data = fs::path(LF_TEST_DATA) / "plugins" / "wast";
    const fs::path dir = fs::temp_directory_path() / ("lf_wast_" + std::to_string(::getpid()) + "_" + GetParam());
    fs::create_directories(dir);
    const std::string name = GetParam();
    const fs::path json = dir / (name + ".json");
    const std::string flags = " --disable-simd --disable-reference-types ";
    ASSERT_EQ(std::system(("wast2json" + flags + (data / (name + ".wast")).string() + " -o " + json.string()).c_str()), 0);

    // wabt's own interpreter passes every command of the script.
    std::string summary = run_capture("spectest-interp" + flags + json.string());
    auto slash = summary.rfind(" tests passed.");
    ASSERT_NE(slash, std::string::npos) << summary;
    auto line = summary.substr(summary.rfind('\n', slash) + 1);
    int passed = 0, total = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d/%d", &passed, &total), 2);
    EXPECT_EQ(passed, total) << summary;

    Json script;
    std::ifstream(json) >> script;
    std::optional<Instance> instance;
    std::shared_ptr<const Module> module;
    int ran = 0;
    for (const auto& cmd : script.at("commands")) {
        const std::string type = cmd.at("type");
        const int at = cmd.at("line");
        SCOPED_TRACE(testing::Message() << name << ".wast:" << at);
        if (type == "module") {
            auto m = decode_module(read_bytes(dir / cmd.at("filename").get<std::string>()));
            ASSERT_TRUE(m) << m.error().message();
            module = std::make_shared<const Module>(std::move(*m));
            auto in = instantiate(module, {}, kFuel);
            ASSERT_TRUE(in) << in.error().message();
            instance = std::move(*in);
        } else if (type == "assert_invalid" || type == "assert_malformed") {
            if (cmd.at("module_type") != "binary") continue;
            auto m = decode_module(read_bytes(dir / cmd.at("filename").get<std::string>()));
            ASSERT_FALSE(m);
            EXPECT_NE(m.error().message().find(cmd.at("text").get<std::string>()), std::string::npos)
                << m.error().message();
        } else if (type == "assert_return" || type == "action") {
            Instance sliced = *instance;
            Outcome whole = invoke(*instance, cmd.at("action"), kFuel);
            ASSERT_FALSE(whole.error) << whole.error->message();
            if (type == "assert_return") {
                const auto& exp = cmd.at("expected");
                ASSERT_EQ(whole.results.size(), exp.size());
                for (std::size_t i = 0; i < exp.size(); ++i)
                    EXPECT_TRUE(matches(exp[i], whole.results[i])) << "result " << i << " got " << whole.results[i];
            }
            for (std::uint64_t slice : {1, 2, 7}) {
                Instance copy = sliced;
                Outcome part = invoke(copy, cmd.at("action"), slice);
                ASSERT_FALSE(part.error) << part.error->message();
                EXPECT_EQ(part.results, whole.results) << "slice " << slice;
                EXPECT_EQ(copy.memory, instance->memory) << "slice " << slice;
                EXPECT_EQ(copy.globals, instance->globals) << "slice " << slice;
            }
        } else if (type == "assert_trap" || type == "assert_exhaustion") {
            Outcome out = invoke(*instance, cmd.at("action"), kFuel);
            ASSERT_TRUE(out.error);
            EXPECT_EQ(out.error->kind, ErrorKind::Trap);
            EXPECT_NE(out.error->message().find(cmd.at("text").get<std::string>()), std::string::npos)
                << out.error->message();
        } else {
            ADD_FAILURE() << "command not run: " << type;
            continue;
        }
        ++ran;
    }
    EXPECT_GT(ran, 0);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WastScript, testing::Values("numerics", "control", "memory", "invalid"));

}  // namespace
}  // namespace lf::wasm
