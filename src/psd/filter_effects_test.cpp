#include "psd/filter_effects.h"

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

const Compression kRle = Compression::of(Compression::Kind::Rle);
const Compression kRaw = Compression::of(Compression::Kind::Raw);

FilterEffectsItem item_with_mask() {
    FilterEffectsItem item;
    item.identifier = "filter-1";
    item.version = 1;
    item.rect = {0, 0, 2, 3};
    item.depth = 8;
    item.max_channels = 3;
    item.channels.resize(5);
    item.channels[0] = FilterEffectsPlane{kRaw, Bytes(6, 9)};
    item.channels[2] = FilterEffectsPlane{kRle, *compress_channel_data(kRle, Bytes(6, 4), {1, 3, 2, 8, true})};
    item.extra = FilterEffectsExtra{{1, 1, 3, 4}, {kRle, *compress_channel_data(kRle, Bytes(6, 7), {1, 3, 2, 8, true})}};
    return item;
}

TEST(FilterEffects, WrittenDataReadsBack) {
    FilterEffects fx;
    fx.items = {item_with_mask(), item_with_mask()};
    fx.items[1].identifier = "second";
    fx.items[1].extra.reset();
    const Bytes bytes = write_filter_effects(fx);
    EXPECT_EQ(bytes.size() % 4, 0u);
    auto back = read_filter_effects(bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, fx);

    auto mask = filter_effects_plane_pixels(back->items[0]);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->rect, (Rect{1, 1, 3, 4}));
    EXPECT_EQ(mask->pixels, Bytes(6, 7));
    EXPECT_FALSE(filter_effects_plane_pixels(back->items[1]));
}

TEST(FilterEffects, ShortChannelListsWriteEmptyEntries) {
    FilterEffects fx;
    FilterEffectsItem item;
    item.max_channels = 3;
    item.channels.resize(2);
    fx.items.push_back(item);
    auto back = read_filter_effects(write_filter_effects(fx));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items[0].channels.size(), 5u);
    EXPECT_EQ(write_filter_effects(FilterEffects{}), (Bytes{0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(FilterEffects, Failures) {
    Bytes v4 = {0, 0, 0, 4};
    EXPECT_EQ(read_filter_effects(v4).error().message(), "invalid data: filter effects version 4");
    Bytes only_version = {0, 0, 0, 1};
    EXPECT_EQ(read_filter_effects(only_version).error(), PsdError::unexpected_end(4, 8));
    Bytes empty_group = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(read_filter_effects(empty_group)->items.empty());
    Bytes three = empty_group;
    three.resize(15, 0);
    EXPECT_TRUE(read_filter_effects(three));
    Bytes four = empty_group;
    four.resize(16, 0);
    EXPECT_EQ(read_filter_effects(four).error().message(), "invalid data: filter effects: 4 unexpected bytes after the data");

    FilterEffects fx;
    FilterEffectsItem many;
    many.max_channels = 65;
    fx.items.push_back(many);
    EXPECT_EQ(read_filter_effects(write_filter_effects(fx)).error().message(),
              "limit exceeded: filter effects: too many channels");

    Bytes plane = {0, 0, 0, 0, 0, 0, 0, 1, 0};
    PsdReader r(plane);
    EXPECT_EQ(read_filter_effects_plane(r).error().message(),
              "invalid data: filter effects: plane shorter than its compression field");

    // The RLE plausibility bound: 10 stored bytes hold at most 640.
    const FilterEffectsPlane small{kRle, Bytes(10, 0)};
    EXPECT_EQ(decode_filter_effects_plane(small, 641, 1, 8).error().message(),
              "invalid data: filter effects: plane larger than its data can hold");
    EXPECT_NE(decode_filter_effects_plane(small, 640, 1, 8).error().message(),
              "invalid data: filter effects: plane larger than its data can hold");

    FilterEffectsItem wide = item_with_mask();
    wide.extra->rect = {0, 0, 1, 300001};
    EXPECT_FALSE(filter_effects_plane_pixels(wide));
    wide.extra->rect = {2, 0, 1, 3};
    EXPECT_FALSE(filter_effects_plane_pixels(wide));
}

TEST(FilterEffects, TrailingBodyBytesFail) {
    FilterEffects fx;
    fx.items.push_back(FilterEffectsItem{});
    Bytes bytes = write_filter_effects(fx);
    // Grow the body by 3 bytes: body length at offset 4 + 8 + 1 (empty name) + 4.
    const std::size_t body_len_at = 17;
    bytes[body_len_at + 7] += 3;
    bytes.insert(bytes.begin() + 25 + 24 + 8, {0, 0, 0});
    bytes[11] += 3;
    auto r = read_filter_effects(bytes);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid data: filter effects item 0: 3 unexpected bytes");
}

}  // namespace
}  // namespace lf::psd
