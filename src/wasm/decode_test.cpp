#include "wasm/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace lf::wasm {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Assembles WebAssembly text with wabt's wat2wasm (all features it knows on,
// so that the decoder, not the assembler, is the one to refuse).
std::vector<std::uint8_t> assemble(const std::string& wat) {
    fs::path dir = fs::temp_directory_path() / ("lf_wat_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "m.wat") << wat;
    std::string cmd = "wat2wasm --enable-all " + (dir / "m.wat").string() + " -o " + (dir / "m.wasm").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << wat;
    auto bytes = read_bytes(dir / "m.wasm");
    fs::remove_all(dir);
    return bytes;
}

TEST(DecodeModule, RefusesMalformedFixturesWithoutAllocating) {
    const fs::path data = fs::path(LF_TEST_DATA) / "plugins";
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"truncated_leb.wasm", "unexpected end of module"},
        {"section_past_end.wasm", "unexpected end: section 1 extends past the end of the module"},
        {"count_four_billion.wasm", "declared count 4294967295 is larger than the bytes left"},
    };
    for (const auto& c : cases) {
        auto m = decode_module(read_bytes(data / c.file));
        ASSERT_FALSE(m) << c.file;
        EXPECT_EQ(m.error().message(), c.text) << c.file;
    }
}

TEST(DecodeModule, EveryTruncationOfAValidModuleIsRefused) {
    auto bytes = assemble(R"((module (memory 1) (func (export "f") (param i32) (result i32)
        (block (result i32) (i32.add (local.get 0) (i32.load (i32.const 4)))))))");
    ASSERT_TRUE(decode_module(bytes));
    // A cut between two sections leaves a shorter valid module; any other cut must be refused.
    std::vector<std::size_t> boundaries{8};
    for (std::size_t at = 8; at < bytes.size();) {
        ASSERT_LT(bytes[at + 1], 0x80);  // one-byte section sizes in this small module
        at += 2 + bytes[at + 1];
        boundaries.push_back(at);
    }
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        if (std::find(boundaries.begin(), boundaries.end(), n) != boundaries.end()) continue;
        EXPECT_FALSE(decode_module(std::span(bytes.data(), n))) << "length " << n;
    }
}

TEST(DecodeModule, RefusesFeaturesOutsideTheSupportedSetByName) {
    struct Case {
        const char* wat;
        const char* names;
    } cases[] = {
        {"(module (func (drop (v128.const i32x4 0 0 0 0))))", "SIMD"},
        {"(module (func (param v128)))", "SIMD"},
        {"(module (memory 1 1 shared))", "threads"},
        {"(module (memory i64 1))", "memory64"},
        {"(module (func (drop (ref.null func))))", "reference types"},
        {"(module (table 1 externref))", "reference types"},
        {"(module (tag) (func (try (do))))", "exception handling"},
        {"(module (import \"env\" \"f\" (func)))", "imports are not allowed: the module imports `env`.`f`"},
    };
    for (const auto& c : cases) {
        auto m = decode_module(assemble(c.wat));
        ASSERT_FALSE(m) << c.wat;
        EXPECT_NE(m.error().message().find(c.names), std::string::npos) << c.wat << ": " << m.error().message();
    }
}

TEST(DecodeModule, AcceptsTheSupportedExtensions) {
    // sign extension, saturating truncation, multi-value, bulk memory, mutable globals
    auto m = decode_module(assemble(R"((module (memory 1) (global (mut i64) (i64.const 0))
        (data "ab")
        (func (export "f") (param f32) (result i32 i32)
          (i32.extend8_s (i32.trunc_sat_f32_s (local.get 0)))
          (memory.fill (i32.const 0) (i32.const 0) (i32.const 1))
          (memory.copy (i32.const 0) (i32.const 1) (i32.const 1))
          (memory.init 0 (i32.const 0) (i32.const 0) (i32.const 1))
          (data.drop 0)
          (i32.const 1))))"));
    ASSERT_TRUE(m) << m.error().message();
    ASSERT_NE(m->find_export("f"), nullptr);
    EXPECT_EQ(m->types[m->functions[0].type].results.size(), 2u);
}

}  // namespace
}  // namespace lf::wasm
