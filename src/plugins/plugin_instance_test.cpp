#include "plugins/plugin_instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace lf::plugins {
namespace {

namespace fs = std::filesystem;
using Kind = PluginError::Kind;

std::shared_ptr<const wasm::Module> assemble(const fs::path& wat) {
    fs::path out = fs::temp_directory_path() / ("lf_plugin_" + std::to_string(::getpid()) + ".wasm");
    std::string cmd = "wat2wasm " + wat.string() + " -o " + out.string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove(out);
    auto m = wasm::decode_module(bytes);
    EXPECT_TRUE(m) << m.error().message();
    return std::make_shared<const wasm::Module>(std::move(*m));
}

std::shared_ptr<const wasm::Module> assemble_text(const std::string& wat) {
    fs::path p = fs::temp_directory_path() / ("lf_plugin_" + std::to_string(::getpid()) + ".wat");
    std::ofstream(p) << wat;
    auto m = assemble(p);
    fs::remove(p);
    return m;
}

LoadedPlugin metered_plugin() {
    LoadedPlugin p;
    p.module = assemble(fs::path(LF_TEST_DATA) / "plugins" / "metered.wat");
    return p;
}

TEST(PluginError, DisplayTexts) {
    struct Case {
        PluginError e;
        const char* text;
    } cases[] = {
        {{Kind::InvalidModule, "x"}, "not a valid plug-in module: x"},
        {{Kind::Abi, "x"}, "plug-in ABI: x"},
        {{Kind::Manifest, "x"}, "plug-in manifest: x"},
        {{Kind::Trapped, "x"}, "plug-in trapped: x"},
        {{Kind::Exceeded, "instruction budget"}, "plug-in exceeded its instruction budget"},
        {{Kind::Params, "x"}, "plug-in parameters: x"},
        {{Kind::Failed, "x"}, "plug-in failed: x"},
        {{Kind::NotInstalled, "blur"}, "no plug-in \"blur\" is installed"},
        {{Kind::NotInstalled, "a\"b\\c\n"}, "no plug-in \"a\\\"b\\\\c\\n\" is installed"},
        {{Kind::Other, "disk full"}, "disk full"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.e.message(), c.text);
}

TEST(RunGuard, StopFlagFirstThenDeadline) {
    auto guard = RunGuard::with_time_limit(0);
    auto first = guard.check();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message(), "plug-in exceeded its time budget");
    auto second = guard.check();
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message(), "plug-in failed: stopped because another band failed");
    // The real cause is kept; a band stopped by it does not replace it.
    guard.fail(second.error());
    ASSERT_TRUE(guard.first_failure());
    EXPECT_EQ(guard.first_failure()->text, "time budget");

    auto open = RunGuard::with_time_limit(60000);
    EXPECT_TRUE(open.check());
    open.fail(PluginError{Kind::Failed, "stopped because another band failed"});
    EXPECT_FALSE(open.first_failure());
    EXPECT_FALSE(open.check());
}

TEST(TypedExport, ChecksKindThenSignatureInOrder) {
    auto plugin = metered_plugin();
    auto in = instantiate_plugin(plugin, RunGuard::with_time_limit(60000));
    ASSERT_TRUE(in) << in.error().message();
    struct Case {
        const char* name;
        ExportSignature sig;
        const char* error;  // nullptr: found
    } cases[] = {
        {"bl_abi_version", ExportSignature::AbiVersion, nullptr},
        {"bl_manifest", ExportSignature::Manifest, nullptr},
        {"bl_alloc", ExportSignature::Alloc, nullptr},
        {"bl_filter", ExportSignature::Filter, nullptr},
        {"bl_missing", ExportSignature::Alloc, "plug-in ABI: export `bl_missing`: could not find exported function"},
        {"g", ExportSignature::Alloc, "plug-in ABI: export `g`: could not find exported function"},
        {"bl_filter", ExportSignature::Alloc, "plug-in ABI: export `bl_filter`: encountered an incorrect number of parameters"},
        {"bad_alloc", ExportSignature::Alloc, "plug-in ABI: export `bad_alloc`: encountered incorrect function parameter type"},
        {"bl_abi_version", ExportSignature::Manifest, "plug-in ABI: export `bl_abi_version`: encountered incorrect function result type"},
        {"spin", ExportSignature::AbiVersion, "plug-in ABI: export `spin`: encountered an incorrect number of parameters"},
    };
    for (const auto& c : cases) {
        auto f = typed_export(*in, c.name, c.sig);
        if (!c.error) {
            EXPECT_TRUE(f) << c.name;
        } else {
            ASSERT_FALSE(f) << c.name;
            EXPECT_EQ(f.error().message(), c.error);
        }
    }
}

TEST(CallMetered, SlicesTheBudgetAndChecksTheGuardBetweenSlices) {
    auto plugin = metered_plugin();
    auto in = instantiate_plugin(plugin, RunGuard::with_time_limit(60000));
    ASSERT_TRUE(in);
    auto spin = in->instance.module->find_export("spin")->index;
    const std::uint64_t iterations = 9'000'000;  // 45,000,000 units and a few
    struct Case {
        std::uint64_t budget;
        std::uint64_t checks;
        const char* error;
    } cases[] = {
        {50'000'000, 2, nullptr},  // slices of 20M, 20M and 10M
        {45'000'000, 2, "plug-in exceeded its instruction budget"},
        {20'000'000, 0, "plug-in exceeded its instruction budget"},
        {0, 0, "plug-in exceeded its instruction budget"},
    };
    for (const auto& c : cases) {
        auto guard = RunGuard::with_time_limit(60000);
        auto r = call_metered(*in, PluginFunction{spin, ExportSignature::Alloc}, std::span(&iterations, 1), c.budget, guard);
        if (!c.error) {
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, 7u);
        } else {
            ASSERT_FALSE(r) << c.budget;
            EXPECT_EQ(r.error().message(), c.error) << c.budget;
        }
        EXPECT_EQ(guard.state->checks.load(), c.checks) << c.budget;
    }

    // A stopped run ends at the next slice boundary with the guard's error.
    auto stopped = RunGuard::with_time_limit(60000);
    stopped.state->stop = true;
    auto r = call_metered(*in, PluginFunction{spin, ExportSignature::Alloc}, std::span(&iterations, 1), 50'000'000, stopped);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "plug-in failed: stopped because another band failed");
}

TEST(InstantiatePlugin, MapsStartLoopsTrapsAndMissingMemory) {
    auto guard = RunGuard::with_time_limit(60000);
    struct Case {
        const char* wat;
        const char* error;
    } cases[] = {
        {"(module (memory (export \"memory\") 1) (func $s (loop (br 0))) (start $s))",
         "plug-in exceeded its instruction budget"},
        {"(module (memory (export \"memory\") 1) (func $s (unreachable)) (start $s))",
         "plug-in trapped: wasm `unreachable` instruction executed"},
        {"(module (memory 1))", "plug-in ABI: the module must export its linear memory as `memory`"},
        {"(module (func (export \"memory\")))", "plug-in ABI: the module must export its linear memory as `memory`"},
    };
    for (const auto& c : cases) {
        LoadedPlugin p;
        p.limits.base_fuel = 1'000'000;
        p.module = assemble_text(c.wat);
        auto in = instantiate_plugin(p, guard);
        ASSERT_FALSE(in) << c.wat;
        EXPECT_EQ(in.error().message(), c.error);
    }
    auto plugin = metered_plugin();
    auto in = instantiate_plugin(plugin, guard);
    ASSERT_TRUE(in);
    const std::uint64_t arg = 0;
    auto trap = in->instance.module->find_export("trap")->index;
    auto r = call_metered(*in, PluginFunction{trap, ExportSignature::Alloc}, std::span(&arg, 1), 1000, guard);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "plug-in trapped: wasm `unreachable` instruction executed");
}

}  // namespace
}  // namespace lf::plugins
