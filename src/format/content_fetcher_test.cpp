#include "format/content_fetcher.h"

#include <sys/resource.h>

#include <fstream>
#include <map>
#include <random>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "format/content_hash.h"
#include "format/zip.h"
#include "format/zstd_entry.h"

namespace lf::format {
namespace {

Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// A real zip bundle of the given entries, counting the reads that reach it.
class Bundle final : public EntrySource {
public:
    explicit Bundle(const std::map<std::string, Bytes>& entries) {
        ZipWriter w;
        for (const auto& [name, data] : entries) EXPECT_TRUE(zip_write_entry(w, name, data));
        bytes_ = *zip_finish_archive(std::move(w));
        archive_.emplace(*zip_open_archive(bytes_));
    }
    std::expected<Bytes, FormatError> read_entry(std::string_view name, std::uint64_t max_bytes) const override {
        ++reads;
        return archive_->read_entry(name, max_bytes);
    }
    mutable int reads = 0;

private:
    Bytes bytes_;
    std::optional<ZipArchive> archive_;
};

constexpr std::size_t kTile = 65536 * 4;

struct Content {
    Bytes raw;
    std::string hash;
};

Content content(Bytes raw) {
    std::string hash = content_hash_hex(raw);
    return {std::move(raw), std::move(hash)};
}

std::string text_of(const std::expected<SharedBytes, FormatError>& r) { return r ? "ok" : r.error().message(); }

TEST(ContentFetcher, FetchesAndSharesVerifiedContent) {
    const Content tile = content(noise(kTile, 1));
    const Content blob = content(noise(3000, 2));
    Bundle bundle({{tile_entry_name(tile.hash), compress_entry(tile.raw)},
                   {blob_entry_name(blob.hash), compress_entry(blob.raw)}});
    ContentFetcher f(bundle, LoadOptions{});

    auto t1 = f.fetch_tile(tile.hash, kTile);
    ASSERT_TRUE(t1) << t1.error().message();
    EXPECT_EQ(**t1, tile.raw);
    auto t2 = f.fetch_tile(tile.hash, kTile);
    ASSERT_TRUE(t2);
    EXPECT_EQ(t1->get(), t2->get()) << "one buffer per hash";
    EXPECT_EQ(f.expanded_total(), 2 * kTile) << "every reference is charged";

    auto b1 = f.fetch_blob(blob.hash);
    auto b2 = f.fetch_blob(blob.hash);
    ASSERT_TRUE(b1 && b2);
    EXPECT_EQ(**b1, blob.raw);
    EXPECT_EQ(b1->get(), b2->get());
    EXPECT_EQ(f.expanded_total(), 2 * kTile + blob.raw.size()) << "a cached blob is charged once";
    EXPECT_EQ(bundle.reads, 2);

    // A tile named with another size than its bytes have.
    EXPECT_EQ(text_of(f.fetch_tile(tile.hash, kTile / 2)),
              fmt::format("corrupt .brloom bundle: tiles/{}.zst: expected {} bytes, got {}", tile.hash, kTile / 2,
                          kTile / 2 + 1));
}

// A manifest of a few megabytes may name one tiny frame tens of thousands of
// times; the load must hold one decoded copy, not one per reference.
TEST(ContentFetcher, RepeatedTileReferencesShareOneBuffer) {
    const Content tile = content(Bytes(kTile, 0x80));
    Bundle bundle({{tile_entry_name(tile.hash), compress_entry(tile.raw)}});
    ContentFetcher f(bundle, LoadOptions{});
    std::vector<SharedBytes> held;
    for (int i = 0; i < 40'000; ++i) {
        auto t = f.fetch_tile(tile.hash, kTile);
        ASSERT_TRUE(t) << t.error().message();
        held.push_back(*t);
    }
    EXPECT_EQ(bundle.reads, 1);
    EXPECT_EQ(held.front().get(), held.back().get());
    EXPECT_EQ(f.expanded_total(), 40'000ull * kTile);
    // The budget still counts every reference.
    EXPECT_EQ(text_of(f.fetch_tile(tile.hash, kTile)), "ok");
    LoadOptions small;
    small.max_expanded_bytes = 3 * kTile;
    ContentFetcher g(bundle, small);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(text_of(g.fetch_tile(tile.hash, kTile)), "ok");
    EXPECT_EQ(text_of(g.fetch_tile(tile.hash, kTile)),
              fmt::format("limit exceeded: bundle expands beyond {} bytes", 3 * kTile));
}

TEST(ContentFetcher, RefusesBadHashesAndContent) {
    const Content tile = content(noise(kTile, 3));
    const Content other = content(noise(kTile, 4));
    const std::string upper = [&] {
        std::string s = tile.hash;
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }();
    const Bytes long_frame = compress_entry(noise(kTile + 1, 5));
    const Bytes short_frame = compress_entry(noise(kTile - 1, 6));
    // Names whose content is wrong: too long, too short, other bytes, and an
    // entry stored larger than a tile may be.
    const std::string h_long(64, '1'), h_short(64, '2'), h_swapped(64, '3'), h_huge(64, '4');
    Bundle bundle({{tile_entry_name(tile.hash), compress_entry(tile.raw)},
                   {tile_entry_name(h_long), long_frame},
                   {tile_entry_name(h_short), short_frame},
                   {tile_entry_name(h_swapped), compress_entry(other.raw)},
                   {tile_entry_name(h_huge), Bytes(kTile + kTile / 8 + 4097, 0)}});
    ContentFetcher f(bundle, LoadOptions{});
    const std::string t = "corrupt .brloom bundle: ";
    struct Case {
        std::string hash;
        std::string expected;
    };
    const Case tile_cases[] = {
        {upper, t + "invalid tile hash `" + upper + "`"},
        {tile.hash.substr(1), t + "invalid tile hash `" + tile.hash.substr(1) + "`"},
        {tile.hash + "0", t + "invalid tile hash `" + tile.hash + "0`"},
        {h_long, fmt::format("{}tiles/{}.zst: expected {} bytes, got {}", t, h_long, kTile, kTile + 1)},
        {h_short, fmt::format("{}tiles/{}.zst: expected {} bytes, got {}", t, h_short, kTile, kTile - 1)},
        {h_swapped, fmt::format("{}tiles/{}.zst: content does not match its hash", t, h_swapped)},
        {h_huge, fmt::format("limit exceeded: zip entry `tiles/{}.zst` is {} bytes (max {})", h_huge,
                             kTile + kTile / 8 + 4097, kTile + kTile / 8 + 4096)},
        {std::string(64, 'f'), fmt::format("{}missing `tiles/{}.zst`", t, std::string(64, 'f'))},
    };
    for (const Case& c : tile_cases) EXPECT_EQ(text_of(f.fetch_tile(c.hash, kTile)), c.expected) << c.hash;
    EXPECT_EQ(text_of(f.fetch_blob(upper)), t + "invalid blob hash `" + upper + "`");
    EXPECT_EQ(text_of(f.fetch_blob(tile.hash)), fmt::format("{}missing `blobs/{}.zst`", t, tile.hash));
}

TEST(ContentFetcher, BudgetsAreInclusive) {
    const Content tile = content(noise(kTile, 7));
    const Content blob = content(Bytes(10'000, 'b'));
    Bundle bundle({{tile_entry_name(tile.hash), compress_entry(tile.raw)},
                   {blob_entry_name(blob.hash), compress_entry(blob.raw)}});

    LoadOptions exact;
    exact.max_blob_bytes = blob.raw.size();
    exact.max_expanded_bytes = 2 * kTile + blob.raw.size();
    ContentFetcher f(bundle, exact);
    EXPECT_EQ(text_of(f.fetch_blob(blob.hash)), "ok");
    EXPECT_EQ(text_of(f.fetch_tile(tile.hash, kTile)), "ok");
    EXPECT_EQ(text_of(f.fetch_tile(tile.hash, kTile)), "ok");
    const int reads = bundle.reads;
    EXPECT_EQ(text_of(f.fetch_tile(tile.hash, 1)),
              fmt::format("limit exceeded: bundle expands beyond {} bytes", exact.max_expanded_bytes));
    EXPECT_EQ(bundle.reads, reads) << "a tile is charged before it is read";

    LoadOptions tight;
    tight.max_blob_bytes = blob.raw.size() - 1;
    ContentFetcher g(bundle, tight);
    EXPECT_EQ(text_of(g.fetch_blob(blob.hash)),
              fmt::format("limit exceeded: blobs/{}.zst exceeds max_blob_bytes", blob.hash));
    EXPECT_EQ(g.expanded_total(), 0u);
}

// Running out of memory while a blob expands is the budget's error, not a crash.
int fetch_with_little_memory(const Bundle& bundle, const std::string& hash) {
    ContentFetcher f(bundle, LoadOptions{});
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto limit = static_cast<rlim_t>(pages) * 4096 + (32u << 20);
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
    auto r = f.fetch_blob(hash);
    return !r && r.error().message() == "limit exceeded: bundle expands beyond 17179869184 bytes" ? 0 : 1;
}

TEST(ContentFetcherDeathTest, AllocationFailureIsTheLimitError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer's shadow memory";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Content blob = content(Bytes(128u << 20, 0));
    Bundle bundle({{blob_entry_name(blob.hash), compress_entry(blob.raw)}});
    EXPECT_EXIT(std::exit(fetch_with_little_memory(bundle, blob.hash)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lf::format
