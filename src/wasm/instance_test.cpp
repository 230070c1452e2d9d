#include "wasm/instance.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace lf::wasm {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<const Module> load(const std::string& wat) {
    fs::path dir = fs::temp_directory_path() / ("lf_wat_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "m.wat") << wat;
    std::string cmd = "wat2wasm " + (dir / "m.wat").string() + " -o " + (dir / "m.wasm").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << wat;
    std::ifstream in(dir / "m.wasm", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(dir);
    auto m = decode_module(bytes);
    EXPECT_TRUE(m) << m.error().message();
    return std::make_shared<const Module>(std::move(*m));
}

std::uint32_t export_index(const Instance& in, const char* name) { return in.module->find_export(name)->index; }

TEST(Call, PausesWhenFuelRunsOutAndResumesExactlyThere) {
    auto m = load(R"((module (func (export "count") (param i32) (result i32) (local i32)
        (block $done (loop $again
          (br_if $done (i32.eqz (local.get 0)))
          (local.set 1 (i32.add (local.get 1) (i32.const 3)))
          (local.set 0 (i32.sub (local.get 0) (i32.const 1)))
          (br $again)))
        (local.get 1))))");
    auto in = instantiate(m, {}, 0);
    ASSERT_TRUE(in);
    const std::uint64_t arg = 1000;
    auto call = start_call(*in, export_index(*in, "count"), std::span(&arg, 1));
    ASSERT_TRUE(call);
    in->fuel = 5;
    int pauses = 0;
    for (;;) {
        auto st = resume(*call);
        ASSERT_TRUE(st);
        if (*st == CallStatus::Finished) break;
        EXPECT_EQ(call->required_fuel, 1u);  // plain instructions need one unit
        EXPECT_EQ(in->fuel, 0u);
        in->fuel = 5;
        ++pauses;
    }
    EXPECT_EQ(call->results, std::vector<std::uint64_t>{3000});
    EXPECT_GT(pauses, 1000);
}

TEST(Call, BulkMemoryPaysByLengthAndReportsWhatItNeeds) {
    auto m = load(R"((module (memory 1) (func (export "fill") (param i32)
        (memory.fill (i32.const 0) (i32.const 7) (local.get 0)))))");
    auto in = instantiate(m, {}, 0);
    ASSERT_TRUE(in);
    const std::uint64_t len = 40000;
    auto call = start_call(*in, export_index(*in, "fill"), std::span(&len, 1));
    in->fuel = 1000;
    auto st = resume(*call);
    ASSERT_TRUE(st);
    ASSERT_EQ(*st, CallStatus::OutOfFuel);
    EXPECT_EQ(call->required_fuel, 40001u);
    EXPECT_EQ(in->memory[0], 0);  // nothing written before it was paid for
    in->fuel = call->required_fuel + 1;
    st = resume(*call);
    ASSERT_TRUE(st);
    EXPECT_EQ(*st, CallStatus::Finished);
    EXPECT_EQ(in->memory[39999], 7);
    EXPECT_EQ(in->memory[40000], 0);
}

TEST(Instance, LimitsRefuseGrowthAndOversizedMemory) {
    auto m = load(R"((module (memory 1) (func (export "grow") (param i32) (result i32) (memory.grow (local.get 0)))))");
    auto in = instantiate(m, InstanceLimits{.memory_bytes = 3 * 65536}, 0);
    ASSERT_TRUE(in);
    struct Case {
        std::uint64_t pages;
        std::uint64_t result;
    } cases[] = {{2, 1}, {1, 0xFFFFFFFF}, {0, 3}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        in->fuel = 1'000'000;
        auto call = start_call(*in, export_index(*in, "grow"), std::span(&c.pages, 1));
        ASSERT_EQ(resume(*call), CallStatus::Finished);
        EXPECT_EQ(call->results[0], c.result) << c.pages;
    }
    EXPECT_EQ(in->memory.size(), 3u * 65536);

    auto big = load("(module (memory 10))");
    auto refused = instantiate(big, InstanceLimits{.memory_bytes = 65536}, 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::Limit);
}

TEST(Instance, StartFunctionThatLoopsRunsOutOfFuel) {
    auto m = load("(module (func $spin (loop (br 0))) (start $spin))");
    auto in = instantiate(m, {}, 100000);
    ASSERT_FALSE(in);
    EXPECT_EQ(in.error().kind, ErrorKind::OutOfFuel);
}

TEST(Call, NestingAndValueStackAreCapped) {
    auto m = load(R"((module
        (func $deep (export "deep") (param i32) (result i32)
          (if (result i32) (i32.eqz (local.get 0)) (then (i32.const 0))
            (else (i32.add (i32.const 1) (call $deep (i32.sub (local.get 0) (i32.const 1)))))))))");
    auto in = instantiate(m, {}, 0);
    ASSERT_TRUE(in);
    struct Case {
        std::uint64_t depth;
        CallOptions options;
        bool ok;
    } cases[] = {
        {14, CallOptions{.max_call_depth = 4}, true},       // never fewer than 16 levels
        {16, CallOptions{.max_call_depth = 4}, false},
        {500, CallOptions{.max_call_depth = 1000}, true},
        {500, CallOptions{.max_call_depth = 1000, .max_stack_values = 600}, false},
    };
    for (const auto& c : cases) {
        in->fuel = 1'000'000;
        auto call = start_call(*in, export_index(*in, "deep"), std::span(&c.depth, 1), c.options);
        ASSERT_TRUE(call);
        auto st = resume(*call);
        if (c.ok) {
            ASSERT_TRUE(st) << c.depth;
            EXPECT_EQ(call->results[0], c.depth);
        } else {
            ASSERT_FALSE(st) << c.depth;
            EXPECT_EQ(st.error().message(), "call stack exhausted");
        }
    }
}

}  // namespace
}  // namespace lf::wasm
