#include "plugins/plugin_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace lf::plugins {
namespace {

namespace fs = std::filesystem;

// Writes a valid plug-in module with manifest id `id` to `path`.
void write_plugin(const fs::path& path, const std::string& id, const std::string& version) {
    std::string manifest = R"({"id":")" + id + R"(","name":"N","kind":"filter","version":")" + version + "\"}";
    std::string escaped;
    for (char c : manifest) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
    std::string wat = "(module (memory (export \"memory\") 1) (data (i32.const 64) \"" + escaped + "\")"
                      "(func (export \"bl_abi_version\") (result i32) (i32.const 1))"
                      "(func (export \"bl_manifest\") (result i64) (i64.const " +
                      std::to_string((std::uint64_t(manifest.size()) << 32) | 64) + "))"
                      "(func (export \"bl_alloc\") (param i32) (result i32) (i32.const 0))"
                      "(func (export \"bl_filter\") (param i32 i32 i32 i32 i32 i32 i32 i32) (result i32) (i32.const 0)))";
    fs::path wat_file = path.string() + ".wat-source";
    std::ofstream(wat_file) << wat;
    ASSERT_EQ(std::system(("wat2wasm " + wat_file.string() + " -o " + path.string()).c_str()), 0);
    fs::remove(wat_file);
}

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("lf_registry_" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(PluginRegistry, InstallFindListRemove) {
    PluginRegistry r;
    EXPECT_TRUE(list_plugins(r).empty());
    for (const char* id : {"B", "a", "A1"}) {
        LoadedPlugin p;
        p.id = id;
        install_plugin(r, p);
    }
    std::vector<std::string> ids;
    for (const auto& p : list_plugins(r)) ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"A1", "B", "a"}));

    auto old = find_plugin(r, "B");
    LoadedPlugin replacement;
    replacement.id = "B";
    replacement.version = "2";
    install_plugin(r, replacement);
    EXPECT_EQ(old->version, "");  // a holder of the old record keeps it
    EXPECT_EQ(find_plugin(r, "B")->version, "2");
    EXPECT_TRUE(remove_plugin(r, "B"));
    EXPECT_FALSE(remove_plugin(r, "B"));
    EXPECT_EQ(find_plugin(r, "B"), nullptr);
}

TEST(PluginRegistry, FileNamesThatCount) {
    struct Case {
        const char* name;
        bool wasm;
    } cases[] = {{"blur.wasm", true}, {"Blur.WASM", true}, {"blur.wasm.bak", false}, {".wasm", false},
                 {"blur.", false},    {"blur.was", false}, {"blur.wasmx", false},    {"a.b.Wasm", true}};
    for (const auto& c : cases) EXPECT_EQ(is_wasm_file_name(c.name), c.wasm) << c.name;
}

TEST(PluginRegistry, FolderLoadInstallsInPathOrderAndReportsFailures) {
    TempFolder dir;
    write_plugin(dir.path / "a.wasm", "same", "1");
    write_plugin(dir.path / "b.WASM", "same", "2");
    write_plugin(dir.path / "c.wasm.bak", "ignored", "1");
    fs::create_directories(dir.path / "x.wasm");
    { std::ofstream(dir.path / "broken.wasm") << "nope"; }
    PluginRegistry r;
    LoadedPlugin kept;
    kept.id = "already.there";
    install_plugin(r, kept);
    auto report = load_plugins_from_folder(r, dir.path);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->loaded, (std::vector<std::string>{"same", "same"}));
    ASSERT_EQ(report->failed.size(), 2u);
    EXPECT_EQ(report->failed[0].file, (dir.path / "broken.wasm").string());
    EXPECT_EQ(report->failed[0].error, "not a valid plug-in module: not a WebAssembly binary (missing \\0asm header)");
    EXPECT_EQ(report->failed[1].error, (dir.path / "x.wasm").string() + " is not a file");
    EXPECT_EQ(find_plugin(r, "same")->version, "2");
    EXPECT_NE(find_plugin(r, "already.there"), nullptr);
    EXPECT_EQ(report->skipped, 0u);

    auto missing = load_plugins_from_folder(r, dir.path / "none");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, PluginError::Kind::Other);
}

TEST(PluginRegistry, PreferenceLoadsANewFolderOnceAndFailuresKeepTheRecord) {
    TempFolder dir;
    write_plugin(dir.path / "p.wasm", "pref.one", "1");
    PluginRegistry r;
    PluginFolderState state;
    EXPECT_FALSE(apply_plugin_folder_preference(r, state, false, dir.path));
    EXPECT_EQ(find_plugin(r, "pref.one"), nullptr);
    auto first = apply_plugin_folder_preference(r, state, true, dir.path);
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((*first)->loaded, std::vector<std::string>{"pref.one"});
    EXPECT_EQ(state.last_loaded, dir.path);
    EXPECT_FALSE(apply_plugin_folder_preference(r, state, true, dir.path));  // already loaded
    auto missing = reload_plugin_folder(r, state, dir.path / "gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(state.last_loaded, dir.path);
    EXPECT_NE(find_plugin(r, "pref.one"), nullptr);
}

TEST(PluginRegistry, FolderLoadReadsTheFirstThousandAndCountsTheRest) {
    TempFolder dir;
    for (int i = 0; i < 1500; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d.wasm", i);
        std::ofstream(dir.path / name) << "x";
    }
    PluginRegistry r;
    auto report = load_plugins_from_folder(r, dir.path);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->loaded.empty());
    ASSERT_EQ(report->failed.size(), 1000u);
    EXPECT_EQ(report->failed.back().file, (dir.path / "p0999.wasm").string());
    EXPECT_EQ(report->skipped, 500u);
}

}  // namespace
}  // namespace lf::plugins
