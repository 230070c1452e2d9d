// Saved bundles against tools nobody here wrote: Info-ZIP's unzip, the zstd
// command-line decoder with b3sum, pngcheck and ImageMagick.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "format/bundle/bundle_fixture.h"
#include "format/bundle/bundle_writer.h"
#include "format/zip.h"

namespace lf::format {
namespace {

namespace fs = std::filesystem;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/lf_bundle_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

void write_file(const fs::path& p, ByteView data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
    return out;
}

SaveOptions previews() {
    SaveOptions o;
    PreviewImage thumb{{}, 7, 5};
    for (std::uint32_t i = 0; i < 7 * 5; ++i) thumb.bytes.insert(thumb.bytes.end(), {std::uint8_t(i * 7), std::uint8_t(255 - i), 40, std::uint8_t(i * 5)});
    o.thumbnail = thumb;
    PreviewImage comp{{}, 3, 9};
    for (std::uint32_t i = 0; i < 3 * 9; ++i) comp.bytes.insert(comp.bytes.end(), {10, std::uint8_t(i * 9), std::uint8_t(i), 255});
    o.composite = comp;
    return o;
}

TEST(BundlePeers, UnzipAcceptsTheArchiveAndZstdB3sumVerifyEveryEntry) {
    if (!have("unzip") || !have("zstd") || !have("b3sum")) GTEST_SKIP() << "unzip, zstd or b3sum missing";
    TempDir dir;
    auto bytes = save_bundle(testing::every_kind_document(), previews());
    ASSERT_TRUE(bytes);
    const fs::path file = dir.path / "doc.brloom";
    write_file(file, *bytes);
    ASSERT_EQ(std::system(("unzip -tq " + file.string() + " >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("cd " + dir.path.string() + " && unzip -q doc.brloom -d out").c_str()), 0);
    std::size_t checked = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.path / "out")) {
        const auto rel = fs::relative(e.path(), dir.path / "out").string();
        if (!e.is_regular_file() || !(rel.starts_with("tiles/") || rel.starts_with("blobs/"))) continue;
        const std::string hash = e.path().stem().string();
        const std::string digest = run("zstd -dqc " + e.path().string() + " | b3sum --no-names");
        EXPECT_EQ(digest.substr(0, 64), hash) << rel;
        ++checked;
    }
    auto archive = zip_open_archive(*bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(checked + 3, archive->entries().size());
}

TEST(BundlePeers, PreviewsArePngsThatImageMagickDecodesToOurBytes) {
    if (!have("pngcheck") || !have("convert")) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    TempDir dir;
    const auto options = previews();
    auto bytes = save_bundle(testing::every_kind_document(), options);
    ASSERT_TRUE(bytes);
    auto archive = zip_open_archive(*bytes);
    ASSERT_TRUE(archive);
    for (const auto& [name, image] : {std::pair{"thumb.png", *options.thumbnail}, std::pair{"composite/preview.png", *options.composite}}) {
        auto png = archive->read_entry(name, 1 << 20);
        ASSERT_TRUE(png);
        const fs::path p = dir.path / "p.png";
        write_file(p, *png);
        EXPECT_EQ(std::system(("pngcheck -q " + p.string() + " >/dev/null").c_str()), 0) << name;
        const fs::path raw = dir.path / "p.rgba";
        ASSERT_EQ(std::system(("convert " + p.string() + " -depth 8 rgba:" + raw.string()).c_str()), 0);
        EXPECT_EQ(read_file(raw), image.bytes) << name;
    }
}

}  // namespace
}  // namespace lf::format
