// A plug-in written in C and built by clang for wasm32 goes through the
// loader and the metered calls, and computes what the same code computes here.

#include "plugins/plugin_instance.h"
#include "plugins/plugin_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace lf::plugins {
namespace {

namespace fs = std::filesystem;

fs::path build_plugin(const char* source, const char* opt, const std::string& extra = "") {
    fs::path out = fs::temp_directory_path() / ("lf_cplugin_" + std::to_string(::getpid()) + opt + ".wasm");
    std::string cmd = std::string("clang-14 --target=wasm32 -nostdlib ") + opt + extra +
                      " -mbulk-memory -fuse-ld=lld -Wl,--no-entry -Wl,--export=bl_abi_version -Wl,--export=bl_manifest"
                      " -Wl,--export=bl_alloc -Wl,--export=bl_filter -o " + out.string() + " " +
                      (fs::path(LF_TEST_DATA) / "plugins" / source).string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
}

TEST(CPlugin, InvertComputesTheInversionAtEveryOptimisationLevel) {
    for (const char* opt : {"-O0", "-O2"}) {
        SCOPED_TRACE(opt);
        fs::path wasm = build_plugin("invert.c", opt);
        auto plugin = load_plugin_file(wasm, {});
        fs::remove(wasm);
        ASSERT_TRUE(plugin) << plugin.error().message();
        EXPECT_EQ(plugin->id, "test.invert");

        auto guard = RunGuard::with_time_limit(60000);
        auto in = instantiate_plugin(*plugin, guard);
        ASSERT_TRUE(in) << in.error().message();
        auto alloc = typed_export(*in, "bl_alloc", ExportSignature::Alloc);
        auto filter = typed_export(*in, "bl_filter", ExportSignature::Filter);
        ASSERT_TRUE(alloc && filter);

        const int w = 33, h = 7, ch = 4;
        std::vector<float> block(w * h * ch);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>((i * 37) % 101) / 100.0f;
        const std::uint64_t bytes = block.size() * 4;
        auto at = call_metered(*in, *alloc, std::span(&bytes, 1), plugin->limits.base_fuel, guard);
        ASSERT_TRUE(at && *at != 0);
        std::memcpy(in->instance.memory.data() + *at, block.data(), bytes);
        const std::uint64_t args[8] = {*at, bytes, w, h, ch, (3u << 16) | (1u << 8) | 8u, 0, 0};
        auto rc = call_metered(*in, *filter, args, plugin->limits.base_fuel + block.size() * 4000, guard);
        ASSERT_TRUE(rc) << rc.error().message();
        EXPECT_EQ(*rc, 0u);
        std::vector<float> out(block.size());
        std::memcpy(out.data(), in->instance.memory.data() + *at, bytes);
        for (std::size_t i = 0; i < block.size(); ++i) {
            float want = i % 4 == 3 ? block[i] : 1.0f - block[i];
            ASSERT_EQ(out[i], want) << i;
        }
        const std::uint64_t bad[8] = {*at, bytes, w, h, 0, 8, 0, 0};
        auto code = call_metered(*in, *filter, bad, plugin->limits.base_fuel, guard);
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 3u);  // the plug-in's own error code
    }
}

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

// The box blur's own sample-making and checksum, run by wabt's wasm-interp and
// by us on the same file, give the same checksum.
TEST(CPlugin, BoxBlurChecksumAgreesWithWasmInterp) {
    for (const char* opt : {"-O0", "-O2"}) {
        SCOPED_TRACE(opt);
        fs::path wasm = build_plugin("box_blur.c", opt, " -DBENCH_SIZE=24 -Wl,--export=bench");
        std::string peer = run_capture("wasm-interp --run-all-exports " + wasm.string());
        auto at = peer.find("bench() => i32:");
        ASSERT_NE(at, std::string::npos) << peer;
        std::uint64_t want = std::stoull(peer.substr(at + 15));

        auto plugin = load_plugin_file(wasm, {});
        fs::remove(wasm);
        ASSERT_TRUE(plugin) << plugin.error().message();
        auto guard = RunGuard::with_time_limit(60000);
        auto in = instantiate_plugin(*plugin, guard);
        ASSERT_TRUE(in);
        auto fn = typed_export(*in, "bench", ExportSignature::AbiVersion);
        ASSERT_TRUE(fn);
        auto got = call_metered(*in, *fn, {}, 1'000'000'000, guard);
        ASSERT_TRUE(got) << got.error().message();
        EXPECT_EQ(*got, want);
    }
}

}  // namespace
}  // namespace lf::plugins
