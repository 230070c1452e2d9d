#include "raster/surface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/parallel.h"

namespace lf::raster {
namespace {

using color::ColorMode;
using color::PixelFormat;
using color::SampleType;
using geom::Rect;

constexpr PixelFormat kGray8 = color::kGray8;
constexpr PixelFormat kRgba8 = color::kRgba8;
constexpr PixelFormat kRgbF32{ColorMode::Rgb, SampleType::F32, false};

std::vector<TileKey> keys_of(const Surface& s) {
    std::vector<TileKey> out;
    for (const auto& [k, t] : s.tiles) out.push_back(k);
    return out;
}

void set_gray(Surface& s, std::int32_t x, std::int32_t y, float v) {
    const float values[] = {v};
    s.set_pixel_f32(x, y, values);
}

TEST(TileGrid, PixelsMapToTilesAndPositionsByArithmeticShift) {
    struct Case {
        std::int32_t x, y;
        TileKey key;
        std::size_t offset;
    };
    const Case cases[] = {
        {-1, -1, {-1, -1}, 255 * 256 + 255},
        {-256, 0, {-1, 0}, 0},
        {-257, 0, {-2, 0}, 255},
        {256, 511, {1, 1}, 255 * 256},
        {255, 0, {0, 0}, 255},
    };
    for (const Case& c : cases) {
        Surface s(kGray8);
        set_gray(s, c.x, c.y, 1.0f);
        ASSERT_THAT(keys_of(s), testing::ElementsAre(c.key)) << c.x << "," << c.y;
        const auto& bytes = s.tiles.begin()->second->bytes;
        ASSERT_EQ(bytes.size(), TILE_PIXELS);
        EXPECT_EQ(bytes[c.offset], 255) << c.x << "," << c.y;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 255), 1);
    }
}

TEST(TileGrid, TileSquareSaturatesAtTheFarEdge) {
    EXPECT_EQ(tile_square({-1, 2}), (Rect{-256, 512, 0, 768}));
    const Rect far = tile_square({8388607, 8388607});
    EXPECT_EQ(far.x0, 2147483392);
    EXPECT_EQ(far.x1, 2147483647);
    EXPECT_EQ(far.y1, 2147483647);
}

TEST(Surface, NewSurfaceReadsDefaultEverywhereWithoutCreatingTiles) {
    Surface s = Surface::filled(kRgba8, {0.2f, 0.4f, 0.6f, 1.0f});
    std::array<float, 4> px{};
    s.pixel_f32(-100000, 77, px);
    EXPECT_THAT(px, testing::ElementsAre(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f));
    EXPECT_TRUE(s.tiles.empty());
    EXPECT_EQ(s.content_bounds(), Rect{});
    EXPECT_EQ(s.tile_bounds(), Rect{});
    EXPECT_EQ(s.revealed_bounds(), Rect{});
    EXPECT_FALSE(s.has_tiles_in({-1000, -1000, 1000, 1000}));
    // A short output span takes only what fits.
    std::array<float, 2> two{};
    s.pixel_f32(0, 0, two);
    EXPECT_FLOAT_EQ(two[1], 102 / 255.0f);
}

TEST(Surface, FilledSetsOnlyTheGivenSamples) {
    const Surface few = Surface::filled(kRgba8, {1.0f, 0.5f});
    EXPECT_THAT(few.default_pixel, testing::ElementsAre(255, 128, 0, 0));
    const Surface many = Surface::filled(kGray8, {0.2f, 0.9f, 0.9f});
    EXPECT_THAT(many.default_pixel, testing::ElementsAre(51));
    const Surface zero(PixelFormat{ColorMode::Cmyk, SampleType::U16, true});
    EXPECT_EQ(zero.default_pixel, std::vector<std::uint8_t>(10, 0));
}

TEST(Surface, WritingTheDefaultCreatesATileThatOnlyPruningRemoves) {
    Surface s = Surface::filled(kGray8, {0.5f});
    set_gray(s, 5, 5, 0.5f);
    EXPECT_THAT(keys_of(s), testing::ElementsAre(TileKey{0, 0}));
    EXPECT_EQ(s.content_bounds(), Rect{});
    EXPECT_EQ(s.revealed_bounds(), Rect{});
    EXPECT_EQ(s.tile_bounds(), (Rect{0, 0, 256, 256}));
    s.prune_default_tiles();
    EXPECT_TRUE(s.tiles.empty());
}

TEST(Surface, ContentBoundsOfSinglePixelsAndPairs) {
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> pixels;
        Rect expected;
    };
    const Case cases[] = {
        {{{0, 0}}, {0, 0, 1, 1}},
        {{{-1, -1}}, {-1, -1, 0, 0}},
        {{{-300, 1000}}, {-300, 1000, -299, 1001}},
        {{{10, 10}, {600, -5}}, {10, -5, 601, 11}},
        {{{255, 3}, {256, 3}}, {255, 3, 257, 4}},
    };
    for (const Case& c : cases) {
        Surface s(kGray8);
        for (auto [x, y] : c.pixels) set_gray(s, x, y, 1.0f);
        EXPECT_EQ(s.content_bounds(), c.expected);
        EXPECT_EQ(s.revealed_bounds(), c.expected);
    }
}

// Bounds against a brute-force answer on scattered pixels across many tiles:
// exercises the ring order and the skipping of tiles inside the bounds found.
TEST(Surface, ContentBoundsMatchesBruteForce) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        Surface s = Surface::filled(kRgba8, {0.1f, 0.2f, 0.3f, 0.4f});
        std::uniform_int_distribution<std::int32_t> coord(-900, 900);
        Rect expected{};
        const int n = 1 + round * 3;
        for (int i = 0; i < n; ++i) {
            const std::int32_t x = coord(rng), y = coord(rng);
            const float v[] = {0.9f, 0.2f, 0.3f, 0.4f};
            s.set_pixel_f32(x, y, v);
            expected = expected.unite(Rect{x, y, x + 1, y + 1});
        }
        // Some default-only tiles further out must not count.
        s.tile_mut(10, 10);
        s.tile_mut(-10, 0);
        EXPECT_EQ(s.content_bounds(), expected);
        EXPECT_EQ(s.revealed_bounds(), expected);
    }
}

TEST(Surface, ContentIsDecidedOnBytes) {
    Surface s(kRgbF32);
    const float neg_zero[] = {-0.0f, 0.0f, 0.0f};
    s.set_pixel_f32(3, 4, neg_zero);
    EXPECT_EQ(s.content_bounds(), (Rect{3, 4, 4, 5}));
    s.prune_default_tiles();
    EXPECT_EQ(s.tiles.size(), 1u);
}

TEST(Surface, PruneKeepsTilesWithOneDifferingByteAndSparesSharers) {
    Surface s(kRgba8);
    s.tile_mut(0, 0)[65535 * 4 + 3] = 1;  // the last alpha byte of the tile
    s.tile_mut(1, 0);
    Surface sharer = s;
    s.prune_default_tiles();
    EXPECT_THAT(keys_of(s), testing::ElementsAre(TileKey{0, 0}));
    EXPECT_THAT(keys_of(sharer), testing::ElementsAre(TileKey{0, 0}, TileKey{1, 0}));
}

TEST(Surface, PruneWithAZeroSizeDefaultPixelPanics) {
    Surface s(kGray8);
    s.default_pixel.clear();
    EXPECT_NO_THROW(s.prune_default_tiles());  // no tiles: never reaches the check
    s.tiles.emplace(TileKey{0, 0}, std::make_shared<Tile>(TILE_PIXELS));
    EXPECT_THROW(
        {
            try {
                s.prune_default_tiles();
            } catch (const Panic& p) {
                EXPECT_STREQ(p.what(), "chunk size must be non-zero");
                throw;
            }
        },
        Panic);
}

TEST(Surface, TileBoundsAndHasTilesIn) {
    Surface s(kGray8);
    s.tile_mut(0, 0);
    s.tile_mut(2, 1);
    EXPECT_EQ(s.tile_bounds(), (Rect{0, 0, 768, 512}));

    Surface t(kGray8);
    t.tile_mut(1, 0);
    EXPECT_TRUE(t.has_tiles_in({255, 0, 257, 1}));
    EXPECT_FALSE(t.has_tiles_in({0, 0, 256, 256}));
    EXPECT_FALSE(t.has_tiles_in({256, 0, 256, 10}));
    EXPECT_TRUE(t.has_tiles_in({511, 255, 512, 256}));
    // The widest rectangles answer at once.
    EXPECT_TRUE(t.has_tiles_in({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
    EXPECT_FALSE(t.has_tiles_in({INT32_MIN, INT32_MIN, 0, INT32_MAX}));
}

TEST(Surface, TilesInRectTakesTilesOutAndSharesOneDefaultTile) {
    Surface empty = Surface::filled(kGray8, {0.25f});
    auto one = empty.tiles_in_rect({0, 0, 1, 1});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, (TileKey{0, 0}));
    EXPECT_EQ(one[0].second->bytes, std::vector<std::uint8_t>(TILE_PIXELS, 64));
    EXPECT_TRUE(empty.tiles.empty());

    Surface s(kGray8);
    set_gray(s, 300, 0, 1.0f);
    const Tile* stored = s.tiles.at({1, 0}).get();
    auto taken = s.tiles_in_rect({0, 0, 512, 256});
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].first, (TileKey{0, 0}));
    EXPECT_EQ(taken[1].first, (TileKey{1, 0}));
    EXPECT_EQ(taken[1].second.get(), stored);
    EXPECT_TRUE(s.tiles.empty());

    // Absent positions of one call share a default tile; writing one of them
    // through make_tile_mut copies it first.
    Surface g(kGray8);
    auto many = g.tiles_in_rect({-512, 0, 0, 256});
    ASSERT_EQ(many.size(), 2u);
    EXPECT_EQ(many[0].second, many[1].second);
    make_tile_mut(many[0].second)[0] = 9;
    EXPECT_EQ(many[1].second->bytes[0], 0);
    EXPECT_TRUE(g.tiles_in_rect({}).empty());
}

// Copying a rectangle from another surface gives the pixels of the float
// round trip in every format: whole tiles shared, partial tiles row by row,
// source tiles that are missing read as the source's default pixel.
TEST(Surface, CopyRectFromGivesTheRoundTripsPixelsAndSharesWholeTiles) {
    const PixelFormat formats[] = {kGray8, kRgba8, {ColorMode::Rgb, SampleType::U16, true}, kRgbF32};
    for (const PixelFormat& f : formats) {
        Surface source(f), target(f);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<float> px(f.channel_count());
        for (int i = 0; i < 4000; ++i) {
            for (float& v : px) v = unit(rng);
            source.set_pixel_f32(static_cast<std::int32_t>(rng() % 900) - 300, static_cast<std::int32_t>(rng() % 700) - 200, px);
            for (float& v : px) v = unit(rng);
            target.set_pixel_f32(static_cast<std::int32_t>(rng() % 900) - 300, static_cast<std::int32_t>(rng() % 700) - 200, px);
        }
        source.tiles.erase(TileKey{0, 0});  // reads as the source's default there
        for (float& v : px) v = 0.5f;
        source.default_pixel = Surface::filled(f, px).default_pixel;
        const Rect r{-260, -3, 530, 300};  // whole tiles (-1..1, 0) inside, the rest partial
        Surface want = target;
        want.write_f32(r, source.read_f32(r));
        const Surface original = target;
        Surface got = target;
        got.copy_rect_from(source, r);
        EXPECT_EQ(target, original);
        const Rect all{-300, -200, 600, 500};
        EXPECT_EQ(got.read_f32(all), want.read_f32(all));
        const auto whole = source.tiles.find(TileKey{1, 0});
        ASSERT_NE(whole, source.tiles.end());
        EXPECT_EQ(got.tiles.at(TileKey{1, 0}).get(), whole->second.get());
    }
    Surface gray(kGray8);
    EXPECT_THROW(gray.copy_rect_from(Surface(kRgba8), Rect{0, 0, 1, 1}), Panic);
}

TEST(CopyOnWrite, CopiesShareTilesAndNeitherSeesTheOthersWrites) {
    Surface a(kGray8);
    set_gray(a, 1, 1, 0.5f);
    Surface b = a;
    EXPECT_EQ(a.tiles.at({0, 0}), b.tiles.at({0, 0}));

    set_gray(b, 1, 1, 1.0f);
    set_gray(a, 2, 2, 0.25f);
    float v[1];
    a.pixel_f32(1, 1, v);
    EXPECT_FLOAT_EQ(v[0], 128 / 255.0f);
    b.pixel_f32(1, 1, v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    b.pixel_f32(2, 2, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_NE(a.tiles.at({0, 0}), b.tiles.at({0, 0}));
}

TEST(CopyOnWrite, SerialsAreNewOnCreateCopyAndWrite) {
    Surface a(kGray8);
    a.tile_mut(0, 0);
    const std::uint64_t first = a.tiles.at({0, 0})->serial;
    const Tile* block = a.tiles.at({0, 0}).get();

    // A private tile is written in place but gets a new serial.
    a.tile_mut(0, 0);
    EXPECT_EQ(a.tiles.at({0, 0}).get(), block);
    const std::uint64_t second = a.tiles.at({0, 0})->serial;
    EXPECT_GT(second, first);

    // A shared tile is copied: the other holder keeps the old block and serial.
    Surface b = a;
    b.tile_mut(0, 0);
    EXPECT_EQ(a.tiles.at({0, 0}).get(), block);
    EXPECT_EQ(a.tiles.at({0, 0})->serial, second);
    EXPECT_NE(b.tiles.at({0, 0})->serial, second);
    EXPECT_GT(b.tiles.at({0, 0})->serial, second);

    const Tile copy = *block;
    EXPECT_NE(copy.serial, block->serial);
    EXPECT_EQ(copy.bytes, block->bytes);
}

// Workers write their own copies of one surface at once; the shared tiles must
// stay untouched and each copy must see only its own writes.
TEST(CopyOnWrite, ConcurrentWritersOfCopiesNeverTouchSharedTiles) {
    Surface base(kGray8);
    base.fill_rect({0, 0, 512, 512}, std::array{0.5f});
    const Surface snapshot = base;
    std::vector<Surface> copies(32, base);
    std::vector<Rect> revealed(copies.size());
    std::vector<std::uint64_t> digests(copies.size());
    core::parallel_for(copies.size(), [&](std::size_t i) {
        // Cached queries over the shared tiles, then writes, then queries again.
        (void)copies[i].revealed_bounds();
        (void)copies[i].digest();
        for (std::int32_t k = 0; k < 50; ++k) set_gray(copies[i], k * 10, k * 10, static_cast<float>(i) / 255.0f);
        revealed[i] = copies[i].revealed_bounds();
        digests[i] = copies[i].digest();
    });
    EXPECT_TRUE(base == snapshot);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(revealed[i], copies[i].content_bounds());
        Surface fresh(kGray8);
        fresh.write_interleaved({0, 0, 512, 512}, copies[i].read_interleaved({0, 0, 512, 512}));
        EXPECT_EQ(digests[i], fresh.digest());
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        float v[1];
        copies[i].pixel_f32(490, 490, v);
        EXPECT_FLOAT_EQ(v[0], static_cast<float>(i) / 255.0f);
        copies[i].pixel_f32(491, 490, v);
        EXPECT_FLOAT_EQ(v[0], 128 / 255.0f);
    }
}

TEST(Equality, ComparesStorageNotAppearance) {
    Surface a(kGray8), b(kGray8);
    set_gray(a, 7, 7, 0.5f);
    set_gray(b, 7, 7, 0.5f);
    EXPECT_TRUE(a == b);  // same bytes in different blocks
    EXPECT_EQ(a.digest(), b.digest());

    b.tile_mut(3, 3);  // an explicit tile of default pixels
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.digest(), b.digest());
    a.prune_default_tiles();
    b.prune_default_tiles();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.digest(), b.digest());

    EXPECT_FALSE(Surface(kGray8) == Surface::filled(kGray8, {0.5f}));
    EXPECT_FALSE(Surface(kGray8) == Surface(PixelFormat{ColorMode::Grayscale, SampleType::U8, true}));
}

TEST(Digest, FollowsContentKeysFormatAndDefault) {
    Surface a(kRgba8);
    a.fill_rect({0, 0, 10, 10}, std::array{0.1f, 0.2f, 0.3f, 1.0f});
    const std::uint64_t d = a.digest();
    EXPECT_EQ(a.digest(), d);  // from the cache

    Surface changed = a;
    const float red[] = {1, 0, 0, 1};
    changed.set_pixel_f32(9, 9, red);
    EXPECT_NE(changed.digest(), d);
    changed.set_pixel_f32(9, 9, std::array{0.1f, 0.2f, 0.3f, 1.0f});
    EXPECT_EQ(changed.digest(), d);  // same content again

    Surface moved(kRgba8);
    moved.tiles.emplace(TileKey{1, 0}, a.tiles.at({0, 0}));
    EXPECT_NE(moved.digest(), d);

    Surface other_default = a;
    other_default.default_pixel[3] = 255;
    EXPECT_NE(other_default.digest(), d);
}

TEST(RevealedBounds, FollowsWritesAndTheDefaultPixel) {
    Surface s(kGray8);
    s.tile_mut(0, 0);
    s.tile_mut(-1, -1);
    EXPECT_EQ(s.revealed_bounds(), Rect{});

    set_gray(s, -1, -1, 1.0f);
    EXPECT_EQ(s.revealed_bounds(), (Rect{-1, -1, 0, 0}));
    set_gray(s, 20, 30, 1.0f);  // a private tile written in place
    EXPECT_EQ(s.revealed_bounds(), (Rect{-1, -1, 21, 31}));

    // A copy sharing the tiles gets the same answer; so does the original after
    // the copy diverges.
    Surface copy = s;
    EXPECT_EQ(copy.revealed_bounds(), (Rect{-1, -1, 21, 31}));
    set_gray(copy, 20, 30, 0.0f);
    EXPECT_EQ(copy.revealed_bounds(), (Rect{-1, -1, 0, 0}));
    EXPECT_EQ(s.revealed_bounds(), (Rect{-1, -1, 21, 31}));

    // Against another default the cached bounds are not reused.
    s.default_pixel = {255};
    EXPECT_EQ(s.revealed_bounds(), (Rect{-256, -256, 256, 256}));
}

}  // namespace
}  // namespace lf::raster
