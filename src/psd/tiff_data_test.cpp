#include "psd/tiff_data.h"

#include <gtest/gtest.h>

#include "psd/layer_view.h"

namespace lf::psd {
namespace {

const char kHeader[] = "Adobe Photoshop Document Data Block";
const char kHeaderPsb[] = "Adobe Photoshop Document Data V0002";

Bytes header(bool psb) { return Bytes(psb ? kHeaderPsb : kHeader, (psb ? kHeaderPsb : kHeader) + 36); }

LayerInfo one_layer() {
    LayerInfo info;
    LayerRecord rec;
    rec.rect = {0, 0, 2, 2};
    rec.channels.push_back({0, Compression::of(Compression::Kind::Rle),
                            *compress_channel_data(Compression::of(Compression::Kind::Rle), Bytes(4, 9), {1, 2, 2, 8, false})});
    rec.name = {'a'};
    rec.blocks.push_back(unicode_name_block("a"));
    info.layers.push_back(rec);
    return info;
}

TEST(TiffPhotoshopData, HeaderChecks) {
    const std::string missing = "invalid data: not Photoshop image source data (missing \"Adobe Photoshop Document Data Block\")";
    EXPECT_EQ(read_tiff_photoshop_data(ByteView(header(false)).first(35)).error().message(), missing);
    Bytes three = header(false);
    three.insert(three.end(), {1, 2, 3});
    auto r = read_tiff_photoshop_data(three);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data.trailing, (Bytes{1, 2, 3}));
    Bytes wrong = header(false);
    wrong.insert(wrong.end(), {'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(read_tiff_photoshop_data(wrong).error().message(),
              "invalid signature [97, 98, 99, 100], expected 8BIM or MIB8 (Photoshop image source data block)");
}

TEST(TiffPhotoshopData, WrittenLittleEndianReadsBackTheSameBlocks) {
    for (bool psb : {false, true}) {
        TiffPhotoshopData d;
        d.psb = psb;
        d.layer_info = one_layer();
        d.layer_key = fourcc("Lr16");
        d.global_mask = Bytes{};
        d.tagged_blocks.push_back({fourcc("8BIM"), fourcc("lyid"), {0, 0, 0, 5}, std::nullopt});
        d.tagged_blocks.push_back({fourcc("8BIM"), fourcc("abcd"), Bytes(20, 1), std::nullopt});  // not convertible
        for (bool little : {false, true}) {
            auto written = write_photoshop_data_block(d, little);
            ASSERT_TRUE(written) << written.error().message();
            EXPECT_EQ(written->notes.size(), little ? 1u : 0u);
            EXPECT_EQ(Bytes(written->bytes.begin(), written->bytes.begin() + 36), header(psb));
            auto back = read_tiff_photoshop_data(written->bytes);
            ASSERT_TRUE(back) << back.error().message();
            EXPECT_EQ(back->data.little_endian, little);
            EXPECT_EQ(back->data.layer_key, fourcc("Lr16"));
            EXPECT_EQ(back->data.global_mask->size(), 14u);
            ASSERT_TRUE(back->data.layer_info);
            EXPECT_EQ(back->data.layer_info->layers, d.layer_info->layers);
            EXPECT_EQ(back->data.tagged_blocks.size(), little ? 1u : 2u);
            EXPECT_EQ(back->data.tagged_blocks[0].data, (Bytes{0, 0, 0, 5}));
        }
    }
}

TEST(TiffPhotoshopData, BlockSelection) {
    Bytes layr;
    ASSERT_TRUE(write_layer_info(one_layer(), layr, false));
    std::vector<TaggedBlock> blocks = {{fourcc("8BIM"), fourcc("LMsk"), {1, 2, 3, 4}, std::nullopt},
                                       {fourcc("8BIM"), fourcc("Lr16"), layr, std::nullopt},
                                       {fourcc("8BIM"), fourcc("Layr"), layr, std::nullopt},
                                       {fourcc("8B64"), fourcc("lyid"), {0, 0, 0, 1}, std::nullopt}};
    Bytes bytes = header(false);
    ASSERT_TRUE(write_tagged_blocks(bytes, blocks, false));
    auto r = read_tiff_photoshop_data(bytes);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->data.layer_key, fourcc("Lr16"));
    EXPECT_EQ(r->data.global_mask, (Bytes{1, 2, 3, 4}));
    ASSERT_EQ(r->data.tagged_blocks.size(), 2u);
    EXPECT_EQ(r->data.tagged_blocks[0].key, fourcc("Layr"));
    // A copied block with standard padding is written as "8BIM" padded to 4.
    auto w = write_photoshop_data_block(r->data, false);
    ASSERT_TRUE(w);
    auto again = read_tiff_photoshop_data(w->bytes);
    EXPECT_EQ(again->data.tagged_blocks[1].signature, fourcc("8BIM"));
}

TEST(TiffPhotoshopData, ImageResourceBlocks) {
    std::vector<ResourceBlock> blocks = {{fourcc("8BIM"), 1005, {}, Bytes(16, 1)}, {fourcc("8BIM"), 1037, {}, {0, 0, 0, 30}}};
    auto bytes = write_image_resources(blocks);
    ASSERT_TRUE(bytes);
    Bytes padded = *bytes;
    padded.resize(padded.size() + 5, 0);
    EXPECT_EQ(read_image_resource_blocks(padded)->blocks, blocks);
    padded.back() = 1;
    EXPECT_FALSE(read_image_resource_blocks(padded));
    auto little = convert_image_resources(*bytes, false, true);
    ASSERT_TRUE(little);
    auto read = read_image_resource_blocks(little->bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->blocks, blocks);
}

TEST(TiffPhotoshopData, EmbeddingAFile) {
    PsdFile f;
    f.depth = 16;
    f.layer_info = one_layer();
    f.global_mask = Bytes{1};
    const auto d = layer_data_for_embedding(f);
    EXPECT_EQ(d.layer_key, fourcc("Lr16"));
    EXPECT_EQ(d.global_mask, Bytes{1});
    EXPECT_FALSE(d.little_endian);
}

}  // namespace
}  // namespace lf::psd
