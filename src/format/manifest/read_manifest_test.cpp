#include "format/manifest/read_manifest.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "format/manifest/json_nesting.h"
#include "format/zip.h"
#include "records/write.h"

namespace lf::format::manifest {
namespace {

using Json = nlohmann::json;

// A bundle zip archive holding the given entries.
class ZipBundle {
public:
    explicit ZipBundle(const std::map<std::string, std::string>& entries) {
        ZipWriter w;
        for (const auto& [name, text] : entries) EXPECT_TRUE(zip_write_entry(w, name, Bytes(text.begin(), text.end())));
        bytes_ = *zip_finish_archive(std::move(w));
        archive_.emplace(*zip_open_archive(bytes_));
    }
    const EntrySource& source() const { return *archive_; }

private:
    Bytes bytes_;
    std::optional<ZipArchive> archive_;
};

LayerM raster_layer(std::uint64_t id) {
    LayerM l;
    l.id = id;
    l.name = "Layer " + std::to_string(id);
    l.content = RasterContentM{SurfaceM{color::kRgba8, "00000000", {}}};
    return l;
}

LayerM group_layer(std::uint64_t id, std::vector<LayerM> children) {
    LayerM l = raster_layer(id);
    l.blend = color::BlendMode::PassThrough;
    l.content = GroupContentM{std::move(children), true, std::nullopt, {}};
    return l;
}

Manifest small_manifest() {
    Manifest m;
    m.document.id = 1;
    m.document.name = "Doc";
    m.document.size = {64, 32};
    m.document.layers = {raster_layer(2), group_layer(3, {raster_layer(4), group_layer(5, {raster_layer(6)})})};
    return m;
}

std::string text_of(const Manifest& m) { return records::write_text(m); }

std::string message(const std::expected<Manifest, FormatError>& r) { return r ? "ok" : r.error().message(); }

TEST(ReadManifest, ReadsTheLayerTreeThroughABundle) {
    const Manifest m = small_manifest();
    ZipBundle bundle(std::map<std::string, std::string>{{"manifest.json", text_of(m)}});
    auto read = read_manifest_json(bundle.source(), 1 << 20);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, m);

    ZipBundle empty(std::map<std::string, std::string>{{"other.json", "{}"}});
    EXPECT_EQ(message(read_manifest_json(empty.source(), 1 << 20)), "corrupt .brloom bundle: missing `manifest.json`");
    EXPECT_EQ(read_manifest_json(bundle.source(), 10).error().kind, FormatErrorKind::LimitExceeded);
}

TEST(ReadManifest, VersionIsCheckedBeforeTheRecords) {
    struct Case {
        std::string version;  // JSON text of format_version, or empty for none
        std::string expected;
    };
    const Case cases[] = {
        {"1.0", "corrupt .brloom bundle: manifest has no format_version"},
        {"-1", "corrupt .brloom bundle: manifest has no format_version"},
        {"\"1\"", "corrupt .brloom bundle: manifest has no format_version"},
        {"null", "corrupt .brloom bundle: manifest has no format_version"},
        {"", "corrupt .brloom bundle: manifest has no format_version"},
        {"4294967296", "corrupt .brloom bundle: format_version out of range"},
        {"0", "corrupt .brloom bundle: format_version 0 is invalid"},
        {"2", "bundle written by a newer version (format 2, this build reads up to 1)"},
        {"1", "manifest JSON: missing field `id`"},
    };
    for (const Case& c : cases) {
        // The rest of the manifest is unreadable: the version decides first.
        const std::string text =
            c.version.empty() ? R"({"document": {}})" : R"({"document": {}, "format_version": )" + c.version + "}";
        EXPECT_EQ(message(read_manifest_text(text)), c.expected) << c.version;
    }
    EXPECT_EQ(message(read_manifest_text("[1]")), "corrupt .brloom bundle: manifest has no format_version");
    EXPECT_EQ(message(read_manifest_text("7")), "corrupt .brloom bundle: manifest has no format_version");
    // A repeated key counts once, with its later value.
    EXPECT_EQ(message(read_manifest_text(R"({"format_version": 1, "format_version": 3})")),
              "bundle written by a newer version (format 3, this build reads up to 1)");
    EXPECT_EQ(read_manifest_text(R"({"format_version": 9})").error().kind, FormatErrorKind::NewerVersion);
}

TEST(ReadManifest, NestingThenSyntaxThenSchema) {
    // 367 open levels pass the scan (and then fail as JSON), 368 fail it even
    // though the text is not JSON at all.
    EXPECT_EQ(read_manifest_text(std::string(367, '[')).error().kind, FormatErrorKind::Json);
    EXPECT_EQ(message(read_manifest_text(std::string(368, '['))),
              "limit exceeded: manifest JSON nested deeper than 367 levels");
    EXPECT_EQ(message(read_manifest_text(R"({"format_version": 1,})")).rfind("manifest JSON: ", 0), 0u);
    EXPECT_EQ(message(read_manifest_text(R"({"format_version": 1} x)")).rfind("manifest JSON: trailing characters", 0),
              0u);

    Json tree = Json::parse(text_of(small_manifest()));
    tree["document"].erase("layers");
    EXPECT_EQ(message(read_manifest_text(tree.dump())), "manifest JSON: missing field `layers`");
    tree["document"]["layers"] = Json::array();
    auto empty = read_manifest_text(tree.dump());
    ASSERT_TRUE(empty) << empty.error().message();
    EXPECT_TRUE(empty->document.layers.empty());
    tree["document"]["layers"] = 5;
    EXPECT_EQ(message(read_manifest_text(tree.dump())), "manifest JSON: invalid type: integer `5`, expected a sequence");
}

TEST(ReadManifest, ChildrenOfAnyLayerAreReadAndKeptOnlyForGroups) {
    Json tree = Json::parse(text_of(small_manifest()));
    Json child = Json::parse(records::write_text(raster_layer(9)));
    // A pixel layer whose content carries children: read, then dropped.
    tree["document"]["layers"][0]["content"]["children"] = Json::array({child});
    auto read = read_manifest_text(tree.dump());
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, small_manifest());
    // An invalid child still fails the load.
    child.erase("name");
    tree["document"]["layers"][0]["content"]["children"] = Json::array({child});
    EXPECT_EQ(message(read_manifest_text(tree.dump())), "manifest JSON: missing field `name`");
    // A child deep in the tree: the same message.
    tree = Json::parse(text_of(small_manifest()));
    tree["document"]["layers"][1]["content"]["children"][1]["content"]["children"][0]["content"]["kind"] = "Raster";
    EXPECT_EQ(message(read_manifest_text(tree.dump())).rfind("manifest JSON: unknown variant `Raster`", 0), 0u);
}

// A chain of `levels` groups around one pixel layer.
Manifest nested_manifest(int levels) {
    LayerM inner = raster_layer(1000);
    for (int i = 0; i < levels; ++i) inner = group_layer(1000 + static_cast<std::uint64_t>(i) + 1, {std::move(inner)});
    Manifest m = small_manifest();
    m.document.layers = {std::move(inner)};
    return m;
}

struct SmallStackRun {
    const std::string* text;
    std::expected<Manifest, FormatError> result = std::unexpected(FormatError{});
};

// Reads on a thread whose stack is 256 KiB.
// A worker thread's stack of 256 KiB; AddressSanitizer's frames with their
// red zones take several times the room, so its builds give the same reader
// four times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSmallStack = 1024 * 1024;
#else
constexpr std::size_t kSmallStack = 256 * 1024;
#endif

std::expected<Manifest, FormatError> read_on_small_stack(const std::string& text) {
    SmallStackRun run{&text};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kSmallStack);
    pthread_t thread;
    const int rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
            auto* r = static_cast<SmallStackRun*>(arg);
            r->result = read_manifest_text(*r->text);
            return nullptr;
        },
        &run);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(rc, 0);
    if (rc == 0) pthread_join(thread, nullptr);
    return std::move(run.result);
}

TEST(ReadManifest, GroupsAsDeepAsTheScanAllowsReadOnASmallStack) {
    // The deepest chain of groups whose text passes the nesting scan.
    int levels = 1;
    while (json_nesting_within(text_of(nested_manifest(levels + 1)))) ++levels;
    EXPECT_GT(levels, 100);
    const std::string deepest = text_of(nested_manifest(levels));
    auto read = read_on_small_stack(deepest);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, nested_manifest(levels));
    EXPECT_EQ(message(read_on_small_stack(text_of(nested_manifest(levels + 1)))),
              "limit exceeded: manifest JSON nested deeper than 367 levels");
}

}  // namespace
}  // namespace lf::format::manifest
