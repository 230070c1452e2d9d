#include "psd/tagged_block.h"

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

Bytes block(const char* sig, const char* key, Bytes data, bool long_len = false) {
    Bytes out;
    out.insert(out.end(), sig, sig + 4);
    out.insert(out.end(), key, key + 4);
    if (long_len) write_u64(out, data.size()); else write_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TaggedBlockList read_all(const Bytes& bytes, bool psb) {
    PsdReader r(bytes);
    auto list = read_tagged_blocks(r, psb);
    EXPECT_TRUE(list) << list.error().message();
    return list ? *list : TaggedBlockList{};
}

Bytes write_all(const TaggedBlockList& list, bool psb) {
    Bytes out;
    EXPECT_TRUE(write_tagged_blocks(out, list.blocks, psb));
    out.insert(out.end(), list.trailing.begin(), list.trailing.end());
    return out;
}

TEST(TaggedBlocks, PaddingFormsRoundTrip) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<Bytes> first_padding;
    };
    const Case cases[] = {
        {"odd data then standard pad", concat({block("8BIM", "luni", {1, 2, 3}), {0}, block("8BIM", "lyid", {0, 0, 0, 1})}), std::nullopt},
        {"odd data directly followed", concat({block("8BIM", "luni", {1, 2, 3}), block("8BIM", "lyid", {0, 0, 0, 1})}), Bytes{}},
        {"two pad bytes", concat({block("8BIM", "luni", {1, 2}), {0, 0}, block("8B64", "lyid", {0, 0, 0, 1})}), Bytes{0, 0}},
        {"non-zero pad", concat({block("8BIM", "luni", {1}), {7}, block("8BIM", "lyid", {0, 0, 0, 1})}), Bytes{7}},
    };
    for (const auto& c : cases) {
        auto list = read_all(c.bytes, false);
        ASSERT_EQ(list.blocks.size(), 2u) << c.name;
        EXPECT_EQ(list.blocks[0].padding, c.first_padding) << c.name;
        EXPECT_EQ(write_all(list, false), c.bytes) << c.name;
    }
}

TEST(TaggedBlocks, LongLengthsOnlyInPsbForLongKeys) {
    Bytes bytes = concat({block("8BIM", "Lr16", {9, 9}, true), block("8BIM", "lclr", {0, 1, 0, 0, 0, 0, 0, 0})});
    auto list = read_all(bytes, true);
    ASSERT_EQ(list.blocks.size(), 2u);
    EXPECT_EQ(list.blocks[0].data, (Bytes{9, 9}));
    EXPECT_EQ(write_all(list, true), bytes);
    EXPECT_TRUE(uses_long_length(fourcc("Lr16"), true));
    EXPECT_FALSE(uses_long_length(fourcc("Lr16"), false));
    EXPECT_FALSE(uses_long_length(fourcc("lclr"), true));
}

TEST(TaggedBlocks, UnframedTailIsKeptAndForgedLengthFails) {
    Bytes tail = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bytes bytes = concat({block("8BIM", "lyid", {0, 0, 0, 5}), tail});
    auto list = read_all(bytes, false);
    EXPECT_EQ(list.blocks.size(), 1u);
    EXPECT_EQ(list.trailing, tail);
    EXPECT_EQ(write_all(list, false), bytes);

    Bytes forged = block("8BIM", "lyid", {0, 0, 0, 5});
    forged[11] = 200;
    PsdReader r(forged);
    EXPECT_EQ(read_tagged_blocks(r, false).error(), PsdError::unexpected_end(12, 196));
}

TEST(TaggedBlocks, FindLayerBlock) {
    std::vector<TaggedBlock> blocks(3);
    blocks[0].key = fourcc("lnk2");
    blocks[1].key = fourcc("Lr32");
    blocks[2].key = fourcc("Lr16");
    EXPECT_EQ(find_layer_block(blocks), 1u);
    EXPECT_EQ(find_layer_block(blocks, fourcc("Lr16")), 2u);
    EXPECT_EQ(find_layer_block(blocks, fourcc("Layr")), std::nullopt);
}

}  // namespace
}  // namespace lf::psd
