// Our zip reader and writer against Info-ZIP's zip and unzip.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "format/zip.h"

namespace lf::format {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/lf_zip_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

void write_file(const fs::path& p, std::string_view data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& cmd, int* status) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    *status = pclose(p);
    return out;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string random_text(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, ' ');
    for (auto& c : s) c = "abcdefgh \n"[rng() % 10];  // compressible, so zip deflates it
    return s;
}

TEST(ZipPeers, UnzipAcceptsOurArchives) {
    if (!have("unzip")) GTEST_SKIP() << "unzip not installed";
    TempDir dir;
    const std::string big = random_text(300'000, 1);
    ZipWriter w;
    ASSERT_TRUE(zip_write_entry(w, "manifest.json", ByteView(reinterpret_cast<const std::uint8_t*>("{}"), 2)));
    ASSERT_TRUE(zip_write_entry(w, "composite/preview.png",
                                ByteView(reinterpret_cast<const std::uint8_t*>(big.data()), big.size())));
    ASSERT_TRUE(zip_write_entry(w, "blobs/empty.zst", {}));
    const fs::path file = dir.path / "ours.brloom";
    auto archive = zip_finish_archive(std::move(w));
    ASSERT_TRUE(archive);
    write_file(file, std::string(archive->begin(), archive->end()));

    int status = 0;
    const std::string tested = run("unzip -t " + quoted(file), &status);
    EXPECT_EQ(status, 0) << tested;
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    EXPECT_EQ(run("unzip -Z1 " + quoted(file), &status), "manifest.json\ncomposite/preview.png\nblobs/empty.zst\n");
    EXPECT_EQ(run("unzip -p " + quoted(file) + " composite/preview.png", &status), big);
}

TEST(ZipPeers, ReadsArchivesMadeByZip) {
    if (!have("zip")) GTEST_SKIP() << "zip not installed";
    TempDir dir;
    const std::string text = random_text(200'000, 2);
    write_file(dir.path / "src/manifest.json", "{\"format_version\": 1}");
    write_file(dir.path / "src/tiles/big.txt", text);
    write_file(dir.path / "src/empty", "");
    int status = 0;
    const fs::path deflated = dir.path / "deflated.zip";
    const fs::path stored = dir.path / "stored.zip";
    const fs::path commented = dir.path / "commented.zip";
    const fs::path streamed = dir.path / "streamed.zip";
    const fs::path encrypted = dir.path / "encrypted.zip";
    const std::string in_src = "cd " + quoted(dir.path / "src") + " && ";
    run(in_src + "zip -q -r -9 " + quoted(deflated) + " .", &status);
    ASSERT_EQ(status, 0);
    run(in_src + "zip -q -r -0 " + quoted(stored) + " .", &status);
    ASSERT_EQ(status, 0);
    run(in_src + "zip -q -r " + quoted(commented) + " . && echo 'a comment' | zip -q -z " + quoted(commented), &status);
    ASSERT_EQ(status, 0);
    // Written to a pipe, zip cannot seek back: sizes and CRC follow the data
    // in data descriptors and the local headers carry zeros.
    run(in_src + "zip -q -fd - tiles/big.txt > " + quoted(streamed), &status);
    ASSERT_EQ(status, 0);
    run(in_src + "zip -q -P secret " + quoted(encrypted) + " manifest.json", &status);
    ASSERT_EQ(status, 0);

    for (const fs::path& file : {deflated, stored, commented}) {
        const Bytes bytes = read_file(file);
        auto a = zip_open_archive(bytes);
        ASSERT_TRUE(a) << file << ": " << a.error().message();
        EXPECT_EQ(a->read_entry("manifest.json", 1000), Bytes(std::string_view("{\"format_version\": 1}").begin(),
                                                               std::string_view("{\"format_version\": 1}").end()));
        auto big = a->read_entry("tiles/big.txt", text.size());
        ASSERT_TRUE(big) << big.error().message();
        EXPECT_EQ(std::string(big->begin(), big->end()), text);
        EXPECT_EQ(a->read_entry("empty", 0), Bytes{});
        EXPECT_EQ(a->read_entry("tiles/big.txt", text.size() - 1).error().kind, FormatErrorKind::LimitExceeded);
    }
    const Bytes deflated_bytes = read_file(deflated);
    bool saw_deflate = false;
    const auto deflated_archive = zip_open_archive(deflated_bytes);
    for (const ZipEntry& e : deflated_archive->entries()) saw_deflate |= e.method == 8;
    EXPECT_TRUE(saw_deflate);

    const Bytes streamed_bytes = read_file(streamed);
    auto s = zip_open_archive(streamed_bytes);
    ASSERT_TRUE(s) << s.error().message();
    ASSERT_EQ(s->entries().size(), 1u);
    auto streamed_entry = s->read_entry(s->entries()[0].name, text.size());
    ASSERT_TRUE(streamed_entry) << streamed_entry.error().message();
    EXPECT_EQ(std::string(streamed_entry->begin(), streamed_entry->end()), text);

    const Bytes encrypted_bytes = read_file(encrypted);
    EXPECT_EQ(zip_open_archive(encrypted_bytes).error().message(),
              "unsupported .brloom feature: encrypted zip entries");
}

}  // namespace
}  // namespace lf::format
