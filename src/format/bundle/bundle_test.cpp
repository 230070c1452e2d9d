// Saving documents as bundles and opening them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "doc/layer_id.h"
#include "format/bundle/bundle_fixture.h"
#include "format/bundle/bundle_loader.h"
#include "format/bundle/bundle_writer.h"
#include "format/bundle/manifest_writer.h"
#include "format/content_hash.h"
#include "format/zip.h"
#include "format/zstd_entry.h"

namespace lf::format {
namespace {

using testing::every_kind_document;
using testing::gradient_surface;

std::string manifest_text(const doc::Document& d) {
    BundleWriteState state;
    auto out = write_manifest_json(state, d, {});
    EXPECT_TRUE(out.has_value());
    return out ? out->manifest_bytes : std::string();
}

std::vector<std::string> entry_names(const Bytes& zip) {
    auto archive = zip_open_archive(zip);
    EXPECT_TRUE(archive.has_value());
    std::vector<std::string> names;
    for (const auto& e : archive->entries()) names.push_back(e.name);
    return names;
}

TEST(Bundle, SaveThenOpenGivesTheSameDocument) {
    const auto original = every_kind_document();
    auto bytes = save_bundle(original);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    auto loaded = load_bundle_from_bytes(*bytes);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    // The manifest names every record, id and tile hash: equal texts mean
    // equal documents, surfaces tile for tile.
    EXPECT_EQ(manifest_text(*loaded), manifest_text(original));
    EXPECT_EQ(loaded->id, original.id);
    EXPECT_EQ(loaded->all_layer_ids(), original.all_layer_ids());
    ASSERT_TRUE(loaded->metadata.exif);
    EXPECT_EQ(*loaded->metadata.exif, *original.metadata.exif);
    EXPECT_EQ(loaded->layers[0].psd_blocks, original.layers[0].psd_blocks);
    EXPECT_EQ(loaded->layers[0].content_as<doc::RasterContent>()->surface,
              original.layers[0].content_as<doc::RasterContent>()->surface);
    // The next fresh id lies past every kept one.
    const auto ids = loaded->all_layer_ids();
    EXPECT_GT(doc::peek_next_layer_id(), *std::ranges::max_element(ids));
}

TEST(Bundle, EqualTilesAndBlobsAreStoredOnceAndShareOneBlockOnLoad) {
    const auto d = every_kind_document();
    auto bytes = save_bundle(d);
    ASSERT_TRUE(bytes);
    const auto names = entry_names(*bytes);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "manifest.json");
    EXPECT_TRUE(std::ranges::is_sorted(names.begin() + 1, names.end()));
    EXPECT_EQ(std::ranges::adjacent_find(names), names.end());
    // Two layers share 3 x 2 tiles; the text's and the smart object's bytes share one blob.
    BundleWriteState state;
    auto out = write_manifest_json(state, d, {});
    ASSERT_TRUE(out);
    std::size_t refs = 0;
    for (std::size_t pos = 0; (pos = out->manifest_bytes.find("\"hash\"", pos)) != std::string::npos; ++pos) ++refs;
    const auto tiles = std::ranges::count_if(names, [](const std::string& n) { return n.starts_with("tiles/"); });
    EXPECT_EQ(static_cast<std::size_t>(tiles) + 6, refs);

    auto loaded = load_bundle_from_bytes(*bytes);
    ASSERT_TRUE(loaded);
    const auto& a = loaded->layers[0].content_as<doc::RasterContent>()->surface.tiles;
    const auto& b = loaded->layers[1].content_as<doc::RasterContent>()->surface.tiles;
    ASSERT_EQ(a.size(), 6u);
    for (const auto& [key, tile] : a) EXPECT_EQ(tile.get(), b.at(key).get());
}

TEST(Bundle, EmptyDocumentHoldsOnlyTheManifestAndThePreviewsInOrder) {
    const auto d = doc::Document::new_empty("e", 4, 4, color::ColorMode::Rgb, color::SampleType::U8);
    auto plain = save_bundle(d);
    ASSERT_TRUE(plain);
    EXPECT_EQ(entry_names(*plain), std::vector<std::string>{"manifest.json"});
    SaveOptions options;
    options.thumbnail = PreviewImage{std::vector<std::uint8_t>(4 * 2 * 3, 200), 2, 3};
    options.composite = PreviewImage{std::vector<std::uint8_t>(4 * 5 * 1, 9), 5, 1};
    auto with = save_bundle(d, options);
    ASSERT_TRUE(with);
    EXPECT_EQ(entry_names(*with), (std::vector<std::string>{"manifest.json", "thumb.png", "composite/preview.png"}));
    options.thumbnail->width = 3;  // bytes no longer match the size
    auto bad = save_bundle(d, options);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().message().starts_with("unsupported .brloom feature: preview: ")) << bad.error().message();
}

TEST(Bundle, WorkerCountDoesNotChangeTheArchiveAndASecondWriteReusesEverything) {
    const auto d = every_kind_document();
    BundleWriteState one, many;
    auto a = write_bundle_zip(one, d, {}, 1);
    auto b = write_bundle_zip(many, d, {}, 32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_GT(many.tiles_hashed, 0u);
    EXPECT_GT(many.entries_compressed, 0u);
    auto again = write_bundle_zip(many, d, {}, 32);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *b);
    EXPECT_EQ(many.tiles_hashed, 0u);
    EXPECT_EQ(many.entries_compressed, 0u);
    // A changed tile is hashed and compressed alone.
    auto changed = d;
    changed.edit_layer(changed.layers[0].id, [](doc::Layer& l) {
        std::get<doc::RasterContent>(l.content).surface.tile_mut(0, 0)[0] ^= 0xff;
    });
    ASSERT_TRUE(write_bundle_zip(many, changed, {}, 32));
    EXPECT_EQ(many.tiles_hashed, 1u);
    EXPECT_EQ(many.entries_compressed, 1u);
}

TEST(Bundle, ACompressionWorkerThatCannotStartFailsTheSave) {
    const auto d = every_kind_document();
    const auto expected = save_bundle(d);
    ASSERT_TRUE(expected);
    // The first worker, or a later one once others run: either way the started
    // workers are joined and the save fails with Io.
    for (int refuse_at : {0, 2}) {
        SCOPED_TRACE(refuse_at);
        BundleWriteState state;
        int started = 0;
        auto starter = [&](std::function<void()> work) {
            if (started == refuse_at) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(std::move(work));
        };
        auto failed = write_bundle_zip(state, d, {}, 4, starter);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().kind, FormatErrorKind::Io);
        EXPECT_EQ(failed.error().message(), "I/O: cannot start a compression worker");
        EXPECT_EQ(started, refuse_at);
        EXPECT_TRUE(state.compressed_cache.empty());
        // Nothing half-written stays behind: the same state then writes the full archive.
        auto retry = write_bundle_zip(state, d, {}, 4);
        ASSERT_TRUE(retry);
        EXPECT_EQ(*retry, *expected);
    }
}

TEST(Bundle, NonFiniteNumbersSaveAndReopen) {
    auto d = every_kind_document();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    d.guides.horizontal = {nan, inf, -inf};
    d.resolution_dpi = inf;
    d.edit_layer(d.layers[0].id, [&](doc::Layer& l) { l.opacity = nan; });
    auto bytes = save_bundle(d);
    ASSERT_TRUE(bytes);
    auto loaded = load_bundle_from_bytes(*bytes);
    ASSERT_TRUE(loaded) << loaded.error().message();
    // Stored as the nearest value the file can hold: NaN as 0, infinities as the largest finite float.
    EXPECT_EQ(loaded->guides.horizontal, (std::vector<float>{0, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}));
    EXPECT_EQ(loaded->resolution_dpi, std::numeric_limits<float>::max());
    EXPECT_EQ(loaded->layers[0].opacity, 0.0f);
}

TEST(Bundle, GroupsNestedTooDeepAreRefusedOnSave) {
    auto d = doc::Document::new_empty("deep", 4, 4, color::ColorMode::Rgb, color::SampleType::U8);
    doc::Layer inner = doc::Layer::create("leaf", doc::RasterContent{});
    for (int i = 0; i < 101; ++i) inner = doc::Layer::create_group("g", {inner});
    d.layers.push_back(std::move(inner));
    auto r = save_bundle(d);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "limit exceeded: layer groups nested deeper than 100");
}

// ---- crafted bundles ------------------------------------------------------------

struct Crafted {
    std::string manifest;
    std::vector<std::pair<std::string, Bytes>> entries;
    Bytes zip() const {
        ZipWriter w;
        EXPECT_TRUE(zip_write_entry(w, "manifest.json",
                                    ByteView(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size())));
        for (const auto& [name, bytes] : entries) EXPECT_TRUE(zip_write_entry(w, name, bytes));
        return *zip_finish_archive(std::move(w));
    }
};

// A one-layer document's bundle with its manifest text edited by `edit`.
Crafted one_layer_bundle(color::PixelFormat format = color::kRgba8) {
    auto d = doc::Document::new_empty("c", 256, 256, color::ColorMode::Rgb, color::SampleType::U8);
    d.layers.push_back(doc::Layer::create("p", doc::RasterContent{gradient_surface(format, 256, 256, 2)}));
    BundleWriteState state;
    auto out = write_manifest_json(state, d, {});
    Crafted c{out->manifest_bytes, {}};
    for (const auto& [name, entry] : out->pending_entries) c.entries.emplace_back(name, compress_entry(pending_entry_bytes(entry)));
    return c;
}

void replace_once(std::string& text, std::string_view from, std::string_view to) {
    const auto pos = text.find(from);
    ASSERT_NE(pos, std::string::npos) << from;
    text.replace(pos, from.size(), to);
}

TEST(Bundle, CraftedBundlesFailWithTheirTextAndGiveNoDocument) {
    const auto base = one_layer_bundle();
    const std::string hash = base.entries[0].first.substr(6, 64);
    struct Case {
        const char* what;
        std::function<void(Crafted&)> edit;
        std::string message;
    };
    const std::string tile_ref = "\"tx\": 0,\n                \"ty\": 0,";
    const Case cases[] = {
        {"tile column beyond the model", [&](Crafted& c) { replace_once(c.manifest, "\"tx\": 0", "\"tx\": 8388608"); },
         "corrupt .brloom bundle: tile (8388608, 0) out of range"},
        {"tile row below the model", [&](Crafted& c) { replace_once(c.manifest, "\"ty\": 0", "\"ty\": -8388609"); },
         "corrupt .brloom bundle: tile (0, -8388609) out of range"},
        {"wrong default size", [](Crafted& c) { replace_once(c.manifest, "\"default\": \"00000000\"", "\"default\": \"000000\""); },
         "corrupt .brloom bundle: default pixel has wrong size for its format"},
        {"odd default", [](Crafted& c) { replace_once(c.manifest, "\"default\": \"00000000\"", "\"default\": \"0000000\""); },
         "corrupt .brloom bundle: bad hex `0000000`"},
        {"canvas beyond 32 bits", [](Crafted& c) { replace_once(c.manifest, "\"width\": 256", "\"width\": 2147483648"); },
         "corrupt .brloom bundle: canvas size 2147483648 x 256 out of range"},
        {"missing tile", [](Crafted& c) { c.entries.clear(); },
         "corrupt .brloom bundle: missing `tiles/" + hash + ".zst`"},
        {"content not matching its hash",
         [](Crafted& c) { c.entries[0].second = compress_entry(Bytes(65536 * 4, 1)); }, ""},
        {"newer version", [](Crafted& c) { replace_once(c.manifest, "\"format_version\": 1", "\"format_version\": 2"); },
         "bundle written by a newer version (format 2, this build reads up to 1)"},
    };
    for (const auto& tc : cases) {
        Crafted c = base;
        tc.edit(c);
        const auto zip = c.zip();
        auto r = load_bundle_from_bytes(zip);
        ASSERT_FALSE(r) << tc.what;
        if (!tc.message.empty()) EXPECT_EQ(r.error().message(), tc.message) << tc.what;
        else EXPECT_EQ(r.error().kind, FormatErrorKind::Corrupt) << tc.what << ": " << r.error().message();
    }
}

TEST(Bundle, DuplicateTilesAndMaskFormatsAreCorrupt) {
    // Duplicate tile position.
    {
        auto c = one_layer_bundle();
        const auto pos = c.manifest.find("\"tiles\": [");
        const auto open = c.manifest.find('{', pos);
        const auto close = c.manifest.find('}', open);
        const std::string ref = c.manifest.substr(open, close - open + 1);
        c.manifest.insert(close + 1, ", " + ref);
        auto r = load_bundle_from_bytes(c.zip());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "corrupt .brloom bundle: duplicate tile (0, 0)");
    }
    // A layer mask stored with colour and alpha.
    {
        auto d = doc::Document::new_empty("m", 8, 8, color::ColorMode::Rgb, color::SampleType::U8);
        auto layer = doc::Layer::create("p", doc::RasterContent{});
        doc::LayerMask mask;
        mask.surface = raster::Surface(color::kRgba8);
        layer.mask = mask;
        d.layers.push_back(std::move(layer));
        auto bytes = save_bundle(d);
        ASSERT_TRUE(bytes);
        auto r = load_bundle_from_bytes(*bytes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "corrupt .brloom bundle: layer mask must have one channel without alpha");
    }
}

TEST(Bundle, SixteenBitRgbaTilesAre524288Bytes) {
    const color::PixelFormat rgba16{color::ColorMode::Rgb, color::SampleType::U16, true};
    auto c = one_layer_bundle(rgba16);
    ASSERT_EQ(c.entries.size(), 1u);
    auto ok = load_bundle_from_bytes(c.zip());
    ASSERT_TRUE(ok) << ok.error().message();
    EXPECT_EQ(ok->layers[0].content_as<doc::RasterContent>()->surface.tiles.begin()->second->bytes.size(), 524288u);
    // The same stored bytes read as an 8-bit surface have the wrong length.
    replace_once(c.manifest, "\"sample\": \"U16\"", "\"sample\": \"U8\"");
    replace_once(c.manifest, "\"default\": \"0000000000000000\"", "\"default\": \"00000000\"");
    auto bad = load_bundle_from_bytes(c.zip());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, FormatErrorKind::Corrupt);
}

// ---- ids ---------------------------------------------------------------------------

TEST(BundleIds, OneBundleOpenedTwiceGetsDistinctIdsAndCompsFollowTheirLayers) {
    const auto original = every_kind_document();
    auto bytes = save_bundle(original);
    ASSERT_TRUE(bytes);
    auto first = load_bundle_from_bytes(*bytes);
    ASSERT_TRUE(first);
    const auto held = first->all_layer_ids();
    LoadOptions options;
    options.id_in_use = [&](std::uint64_t id) { return id == first->id || std::ranges::find(held, id) != held.end(); };
    auto second = load_bundle_from_bytes(*bytes, options);
    ASSERT_TRUE(second) << second.error().message();
    EXPECT_NE(second->id, first->id);
    for (auto id : second->all_layer_ids()) EXPECT_EQ(std::ranges::find(held, id), held.end());
    // Comps, the last state, slices and variables name the second copy's own layers.
    const auto& comp = second->layer_comps[0];
    EXPECT_EQ(comp.states[0].layer, second->layers[0].id);
    EXPECT_EQ(second->last_document_state->states[1].layer, second->layers[2].children()[0].id);
    EXPECT_EQ(second->slices.list[0].layer, second->layers[2].children()[0].id);
    EXPECT_EQ(second->variables.defs[0].layer, second->layers[0].id);
    EXPECT_TRUE(comp.missing_layers(*second).empty());
}

TEST(BundleIds, RepeatedStoredIdsAndFarIdsAreRenewed) {
    auto d = doc::Document::new_empty("r", 8, 8, color::ColorMode::Rgb, color::SampleType::U8);
    auto a = doc::Layer::create("a", doc::RasterContent{});
    auto b = a;  // same id twice
    d.layers.push_back(a);
    d.layers.push_back(b);
    auto bytes = save_bundle(d);
    ASSERT_TRUE(bytes);
    auto loaded = load_bundle_from_bytes(*bytes);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->layers[0].id, loaded->layers[1].id);

    // The 10,000,000 rule: exactly that far ahead keeps the ids, one more renews them.
    for (std::uint64_t lead : {std::uint64_t{10'000'000}, std::uint64_t{10'000'001}}) {
        auto far = doc::Document::new_empty("f", 8, 8, color::ColorMode::Rgb, color::SampleType::U8);
        auto layer = doc::Layer::create("x", doc::RasterContent{});
        far.layers.push_back(layer);
        BundleWriteState state;
        auto out = write_manifest_json(state, far, {});
        ASSERT_TRUE(out);
        // The counter value the load will take is the next one after the
        // fresh ids below; store the layer that far ahead of it.
        std::string text = out->manifest_bytes;
        const std::uint64_t next = doc::peek_next_layer_id();
        const std::uint64_t stored = next + lead;
        replace_once(text, fmt::format("\"id\": {},", layer.id), fmt::format("\"id\": {},", stored));
        Crafted c{text, {}};
        auto r = load_bundle_from_bytes(c.zip());
        ASSERT_TRUE(r) << r.error().message();
        if (lead == 10'000'000) {
            EXPECT_EQ(r->layers[0].id, stored);
            EXPECT_GT(doc::peek_next_layer_id(), stored);
        } else {
            EXPECT_NE(r->layers[0].id, stored);
        }
    }
}

TEST(BundleIds, UnresolvedSliceAndCompLayers) {
    auto d = every_kind_document();
    d.slices.list[0].layer = 0xfffffffffffull;
    d.layer_comps[0].states[0].layer = 0xabcdefull;
    auto bytes = save_bundle(d);
    ASSERT_TRUE(bytes);
    auto r = load_bundle_from_bytes(*bytes);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->slices.list[0].layer.has_value());
    EXPECT_EQ(r->slices.list[0].origin, doc::SliceOrigin::User);
    EXPECT_EQ(r->layer_comps[0].states[0].layer, ~std::uint64_t{0xabcdef});
}

// ---- files ---------------------------------------------------------------------------

TEST(BundleFiles, SizeTextsAndWholeFiles) {
    EXPECT_EQ(file_size_text(999), "999 bytes");
    EXPECT_EQ(file_size_text(1000), "1.00 KB");
    EXPECT_EQ(file_size_text(1'500'000), "1.50 MB");
    EXPECT_EQ(file_size_text(2'500'000'000), "2.50 GB");
    EXPECT_EQ(file_size_text(5'000'000'000'000'000), "5000.00 TB");
    auto huge = reserve_file_buffer(std::uint64_t{1} << 62);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message(), "not enough memory to read the whole file (4611686.02 TB)");

    auto missing = load_bundle_from_path("/nonexistent/x.brloom");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, FormatErrorKind::Io);
    EXPECT_EQ(missing.error().io.kind, IoErrorKind::NotFound);
}

TEST(BundleFiles, WholeFileReadsStopWhenCancelled) {
    char tmpl[] = "/tmp/lf_whole_XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const auto path = dir / "f.bin";
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));

    // The hook is asked before each 64-byte chunk; never cancelling reads it all.
    int asked = 0;
    auto whole = read_whole_file(path, 64, [&] { return ++asked, false; });
    ASSERT_TRUE(whole);
    EXPECT_EQ(*whole, data);
    EXPECT_GE(asked, 16);  // 16 chunks, then the read that finds the end

    // Cancelling after the third chunk stops there, with no bytes handed back.
    asked = 0;
    auto stopped = read_whole_file(path, 64, [&] { return ++asked > 3; });
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind, IoErrorKind::Interrupted);
    EXPECT_EQ(stopped.error().message(), "reading was cancelled");
    EXPECT_EQ(asked, 4);
    std::filesystem::remove_all(dir);
}

TEST(BundleFiles, FoldersAndFilesOpenLikeArchives) {
    const auto original = every_kind_document();
    auto bytes = save_bundle(original);
    ASSERT_TRUE(bytes);
    auto archive = zip_open_archive(*bytes);
    ASSERT_TRUE(archive);
    char tmpl[] = "/tmp/lf_folder_XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    for (const auto& e : archive->entries()) {
        const auto path = dir / "b" / e.name;
        std::filesystem::create_directories(path.parent_path());
        auto data = archive->read_entry(e.name, 1 << 30);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    }
    std::ofstream(dir / "x.brloom", std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    for (const auto& path : {dir / "b", dir / "x.brloom"}) {
        auto loaded = load_bundle_from_path(path);
        ASSERT_TRUE(loaded) << path << ": " << loaded.error().message();
        EXPECT_EQ(manifest_text(*loaded), manifest_text(original)) << path;
    }
    // An entry over its limit is refused before it is read; a folder without
    // a manifest is corrupt.
    auto small = FolderEntrySource(dir / "b").read_entry("manifest.json", 10);
    ASSERT_FALSE(small);
    EXPECT_TRUE(small.error().message().starts_with("limit exceeded: `manifest.json` is ")) << small.error().message();
    std::filesystem::remove(dir / "b" / "manifest.json");
    auto missing = load_bundle_from_path(dir / "b");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "corrupt .brloom bundle: missing `manifest.json`");
    std::filesystem::remove_all(dir);
}

TEST(BundleFiles, IsNativeBundle) {
    const auto d = doc::Document::new_empty("e", 4, 4, color::ColorMode::Rgb, color::SampleType::U8);
    auto bytes = *save_bundle(d);
    EXPECT_TRUE(is_native_bundle(bytes));
    EXPECT_TRUE(is_native_bundle(ByteView(bytes).first(43)));
    EXPECT_FALSE(is_native_bundle({}));
    EXPECT_FALSE(is_native_bundle(ByteView(bytes).first(3)));
    ZipWriter w;
    const std::string m = "{}";
    ASSERT_TRUE(zip_write_entry(w, "a.txt", ByteView(reinterpret_cast<const std::uint8_t*>(m.data()), m.size())));
    ASSERT_TRUE(zip_write_entry(w, "manifest.json", ByteView(reinterpret_cast<const std::uint8_t*>(m.data()), m.size())));
    EXPECT_TRUE(is_native_bundle(*zip_finish_archive(std::move(w))));
    ZipWriter w2;
    ASSERT_TRUE(zip_write_entry(w2, "a.txt", ByteView(reinterpret_cast<const std::uint8_t*>(m.data()), m.size())));
    ASSERT_TRUE(zip_write_entry(w2, "Manifest.json", ByteView(reinterpret_cast<const std::uint8_t*>(m.data()), m.size())));
    EXPECT_FALSE(is_native_bundle(*zip_finish_archive(std::move(w2))));
}

}  // namespace
}  // namespace lf::format
