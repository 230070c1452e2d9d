#include "plugins/plugin_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace lf::plugins {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> assemble(const std::string& wat) {
    fs::path dir = fs::temp_directory_path() / ("lf_loader_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "m.wat") << wat;
    std::string cmd = "wat2wasm " + (dir / "m.wat").string() + " -o " + (dir / "m.wasm").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << wat;
    std::ifstream in(dir / "m.wasm", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(dir);
    return bytes;
}

// Every byte as a \hh escape of WebAssembly text strings.
std::string escaped(const std::string& s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += '\\';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// A plug-in module whose manifest lies at `offset`, with `length` reported.
struct Shape {
    std::string manifest = R"({"id":"test.invert","name":"Invert","kind":"filter","version":"1.0"})";
    std::int32_t abi = 1;
    std::int64_t offset = 1024;
    std::int64_t length = -1;  // -1: the manifest's own length
    std::int64_t reported_offset = -1;  // -1: where the manifest lies
    bool filter = true;
    bool alloc_i64 = false;
    std::string extra;
};

std::string module_text(const Shape& s) {
    std::int64_t length = s.length < 0 ? static_cast<std::int64_t>(s.manifest.size()) : s.length;
    std::string wat = "(module (memory (export \"memory\") 2)\n";
    wat += "(data (i32.const " + std::to_string(s.offset) + ") \"" + escaped(s.manifest) + "\")\n";
    wat += "(func (export \"bl_abi_version\") (result i32) (i32.const " + std::to_string(s.abi) + "))\n";
    wat += "(func (export \"bl_manifest\") (result i64) (i64.const " +
           std::to_string((length << 32) | (s.reported_offset < 0 ? s.offset : s.reported_offset)) + "))\n";
    wat += s.alloc_i64 ? "(func (export \"bl_alloc\") (param i64) (result i32) (i32.const 0))\n"
                       : "(func (export \"bl_alloc\") (param i32) (result i32) (i32.const 0))\n";
    if (s.filter)
        wat += "(func (export \"bl_filter\") (param i32 i32 i32 i32 i32 i32 i32 i32) (result i32) (i32.const 0))\n";
    return wat + s.extra + ")";
}

TEST(LoadPluginModule, LoadsAWellFormedPlugin) {
    auto p = load_plugin_module(assemble(module_text({})), {});
    ASSERT_TRUE(p) << p.error().message();
    EXPECT_EQ(p->id, "test.invert");
    EXPECT_EQ(p->name, "Invert");
    EXPECT_EQ(p->version, "1.0");
    EXPECT_FALSE(p->source);
}

TEST(LoadPluginModule, RefusesWithTheFirstBrokenRule) {
    const std::string head = R"({"id":"a","name":"b","kind":"filter","description":"")";
    const std::string manifest_65536 = head + std::string(65536 - head.size() - 1, ' ') + "}";
    auto with = [](auto change) {
        Shape s;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        Shape shape;
        const char* error;
    } cases[] = {
        {"abi 2", with([](Shape& s) { s.abi = 2; }), "plug-in ABI: bl_abi_version returned 2; this host implements version 1"},
        {"abi -1", with([](Shape& s) { s.abi = -1; }), "plug-in ABI: bl_abi_version returned -1; this host implements version 1"},
        {"manifest 65537", with([](Shape& s) { s.length = 65537; }), "plug-in manifest: manifest is 65537 bytes (limit 65536)"},
        {"range past memory", with([](Shape& s) { s.reported_offset = 2 * 65536 - 10; s.length = 11; }), "plug-in ABI: bl_manifest points outside memory"},
        {"no bl_filter", with([](Shape& s) { s.filter = false; }), "plug-in ABI: export `bl_filter`: could not find exported function"},
        {"bl_alloc i64", with([](Shape& s) { s.alloc_i64 = true; }), "plug-in ABI: export `bl_alloc`: encountered incorrect function parameter type"},
        {"bad id", with([](Shape& s) { s.manifest = R"({"id":"my tool","name":"x","kind":"filter"})"; }),
         "plug-in manifest: invalid id \"my tool\": use 1-64 characters from A-Z a-z 0-9 . _ -"},
        {"start loops", with([](Shape& s) { s.extra = "(func $s (loop (br 0))) (start $s)"; }), "plug-in exceeded its instruction budget"},
    };
    for (const auto& c : cases) {
        auto p = load_plugin_module(assemble(module_text(c.shape)), {});
        ASSERT_FALSE(p) << c.what;
        EXPECT_EQ(p.error().message(), c.error) << c.what;
    }
    // A manifest ending exactly at the end of memory is read, and 65,536 bytes are allowed.
    Shape at_end;
    at_end.manifest = manifest_65536;
    at_end.offset = 2 * 65536 - static_cast<std::int64_t>(manifest_65536.size());
    auto p = load_plugin_module(assemble(module_text(at_end)), {});
    ASSERT_EQ(manifest_65536.size(), 65536u);
    ASSERT_TRUE(p) << p.error().message();
}

TEST(LoadPluginModule, SizeHeaderAndImportChecks) {
    PluginLimits limits;
    std::vector<std::uint8_t> at_limit(limits.max_module_bytes, 0);
    std::memcpy(at_limit.data(), "\0asm\x01\0\0\0", 8);
    auto exact = load_plugin_module(at_limit, limits);
    ASSERT_FALSE(exact);
    EXPECT_EQ(exact.error().kind, PluginError::Kind::InvalidModule);  // passes the size check, fails decoding
    EXPECT_EQ(exact.error().message().find("module is"), std::string::npos);
    at_limit.push_back(0);
    auto over = load_plugin_module(at_limit, limits);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message(), "not a valid plug-in module: module is 33554433 bytes (limit 33554432)");

    for (std::vector<std::uint8_t> bad : {std::vector<std::uint8_t>{0, 'a', 's'}, std::vector<std::uint8_t>{'w', 'a', 's', 'm', 1, 0, 0, 0}}) {
        auto r = load_plugin_module(bad, limits);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "not a valid plug-in module: not a WebAssembly binary (missing \\0asm header)");
    }
    auto imp = load_plugin_module(assemble("(module (import \"wasi\" \"fd_write\" (func)) (import \"env\" \"m\" (memory 1)))"), limits);
    ASSERT_FALSE(imp);
    EXPECT_EQ(imp.error().message(),
              "plug-in ABI: the module imports `wasi.fd_write`, but plug-ins get no host imports (no WASI, files or network)");
}

TEST(LoadPluginFile, FoldersAndOversizedFilesFailBeforeReading) {
    fs::path dir = fs::temp_directory_path() / ("lf_loadfile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto folder = load_plugin_file(dir, {});
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message(), dir.string() + " is not a file");
    fs::path big = dir / "big.wasm";
    { std::ofstream(big) << "x"; }
    fs::resize_file(big, 40u << 20);
    auto r = load_plugin_file(big, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not a valid plug-in module: " + big.string() + " is 41943040 bytes (limit 33554432)");
    fs::path good = dir / "good.wasm";
    auto bytes = assemble(module_text({}));
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto ok = load_plugin_file(good, {});
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->source, good.string());
    auto missing = load_plugin_file(dir / "none.wasm", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, PluginError::Kind::Other);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lf::plugins
