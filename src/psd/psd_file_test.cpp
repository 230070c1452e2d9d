#include "psd/psd_file.h"

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

const Compression kRaw = Compression::of(Compression::Kind::Raw);

// A small RGB file: 3 channels of w x h raw merged data, optional sections.
PsdFile small_file(std::uint32_t w = 2, std::uint32_t h = 2, bool psb = false) {
    PsdFile f;
    f.psb = psb;
    f.width = w;
    f.height = h;
    f.channels = 3;
    f.depth = 8;
    f.color_mode = PsdColorMode::of(PsdColorMode::Kind::Rgb);
    f.image_data = {kRaw, Bytes(3 * w * h, 0x7F)};
    return f;
}

LayerInfo two_layers() {
    LayerInfo info;
    for (int i = 0; i < 2; ++i) {
        LayerRecord rec;
        rec.rect = {0, 0, 2, 2};
        for (std::int16_t id : {-1, 0, 1, 2}) rec.channels.push_back({id, kRaw, Bytes(4, static_cast<std::uint8_t>(id + 10))});
        rec.name = {'L', static_cast<std::uint8_t>('0' + i)};
        rec.blocks.push_back({fourcc("8BIM"), fourcc("lyid"), {0, 0, 0, static_cast<std::uint8_t>(i + 1)}, std::nullopt});
        info.layers.push_back(std::move(rec));
    }
    return info;
}

Bytes written(const PsdFile& f) {
    auto bytes = f.write();
    EXPECT_TRUE(bytes) << bytes.error().message();
    return bytes ? *bytes : Bytes{};
}

PsdFile reparsed(const Bytes& bytes) {
    auto f = PsdFile::parse(bytes);
    EXPECT_TRUE(f) << f.error().message();
    return f ? *f : PsdFile{};
}

TEST(PsdFile, HeaderErrors) {
    EXPECT_EQ(PsdFile::parse(Bytes{'8', 'B', 'P'}).error(), PsdError::unexpected_end(0, 1));
    Bytes bytes = written(small_file());
    Bytes v3 = bytes;
    v3[5] = 3;
    EXPECT_EQ(PsdFile::parse(v3).error().message(), "unsupported file version 3");
    Bytes sig = bytes;
    sig[0] = 'P';
    EXPECT_EQ(PsdFile::parse(sig).error().kind, PsdError::Kind::InvalidSignature);
    for (bool psb : {false, true}) {
        EXPECT_TRUE(PsdFile::parse(written(small_file(300000, 1, psb))));
        PsdFile wide = small_file(2, 2, psb);
        wide.width = 300001;
        EXPECT_EQ(PsdFile::parse(written(wide)).error().message(), "limit exceeded: image dimensions exceed 300000");
    }
    EXPECT_EQ(PsdFile::check_dimensions(57, 1, 1, 8).error().message(), "invalid data: channel count 57 out of range 1..=56");
    EXPECT_EQ(PsdFile::check_dimensions(3, 0, 5, 8).error().message(), "invalid data: image dimensions 5x0 must be at least 1x1");
    EXPECT_EQ(PsdFile::check_dimensions(3, 1, 1, 4).error().message(), "invalid data: unsupported bit depth 4");
}

TEST(PsdFile, SectionsRoundTrip) {
    PsdFile f = small_file();
    f.reserved = {1, 2, 3, 4, 5, 6};
    f.color_mode = PsdColorMode::from_code(5);
    f.color_mode_data = {9, 9, 9};
    f.image_resources.push_back({fourcc("8BIM"), 1005, {}, Bytes(16, 1)});
    f.image_resources.push_back({fourcc("MeSa"), 7000, {'n'}, {1, 2, 3}});
    f.layer_info = two_layers();
    f.global_mask = Bytes{0, 0, 0, 0, 0, 0, 0, 0};
    f.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Patt"), {1, 2, 3, 4}, std::nullopt});
    f.layer_mask_trailing = Bytes(10, 0xEE);
    for (bool psb : {false, true}) {
        f.psb = psb;
        const Bytes bytes = written(f);
        const PsdFile back = reparsed(bytes);
        EXPECT_EQ(back, f);
        EXPECT_EQ(written(back), bytes);
    }
}

TEST(PsdFile, EmptyLayerSectionAndTrailing) {
    PsdFile f = small_file();
    const Bytes bytes = written(f);
    // header 26, colour data length 4, resources length 4, then a zero section length.
    EXPECT_EQ(bytes[34], 0);
    EXPECT_EQ(bytes[37], 0);
    PsdFile psb = small_file(2, 2, true);
    const Bytes b2 = written(psb);
    EXPECT_EQ(b2.size(), bytes.size() + 4);

    // Layer information followed by 3 stray bytes: they are the section's trailing bytes.
    PsdFile t = small_file();
    t.layer_info = two_layers();
    t.layer_mask_trailing = {1, 2, 3};
    const PsdFile back = reparsed(written(t));
    EXPECT_FALSE(back.global_mask);
    EXPECT_EQ(back.layer_mask_trailing, (Bytes{1, 2, 3}));
}

TEST(PsdFile, LayerInformationInTaggedBlocks) {
    PsdFile f = small_file();
    f.depth = 16;
    f.image_data.data = Bytes(3 * 4 * 2, 1);
    f.layer_info = two_layers();
    for (auto& rec : f.layer_info->layers)
        for (auto& ch : rec.channels) ch.data.resize(8);
    f.layer_source = LayerSource{1, fourcc("8BIM"), fourcc("Lr16"), std::nullopt};
    f.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Patt"), {1, 2}, std::nullopt});
    f.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Txt2"), {3, 4}, std::nullopt});
    const Bytes bytes = written(f);
    const PsdFile back = reparsed(bytes);
    f.global_mask = Bytes{};  // its length field is written whenever blocks follow
    EXPECT_EQ(back, f);
    EXPECT_EQ(written(back), bytes);

    // A block that is not layer information stays an ordinary block.
    PsdFile bad = small_file();
    bad.depth = 16;
    bad.image_data.data = Bytes(3 * 4 * 2, 1);
    bad.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Lr16"), {0, 5}, std::nullopt});
    const PsdFile kept = reparsed(written(bad));
    EXPECT_FALSE(kept.layer_info);
    EXPECT_EQ(kept.tagged_blocks.size(), 1u);

    // Depth 8: "Layr" supplies layers only when the section has none.
    PsdFile eight = small_file();
    Bytes layr;
    ASSERT_TRUE(write_layer_info(two_layers(), layr, false));
    eight.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Layr"), layr, std::nullopt});
    EXPECT_TRUE(reparsed(written(eight)).layer_source);
    eight.layer_info = two_layers();
    const PsdFile both = reparsed(written(eight));
    EXPECT_FALSE(both.layer_source);
    EXPECT_EQ(both.tagged_blocks.size(), 1u);
}

TEST(PsdFile, MergedImageChecks) {
    PsdFile f = small_file();
    f.image_data.data.pop_back();
    EXPECT_EQ(PsdFile::parse(written(f)).error(), PsdError::unexpected_end(11, 1));

    f = small_file();
    f.image_data = {Compression::of(Compression::Kind::Zip), zlib_compress(Bytes(11, 1))};
    EXPECT_EQ(PsdFile::parse(written(f)).error().message(), "decompression failed: zlib stream produced 11 of 12 bytes");
    f.image_data.data = zlib_compress(Bytes(13, 1));
    EXPECT_TRUE(PsdFile::parse(written(f)));
    f.image_data.data.resize(f.image_data.data.size() - 6);
    EXPECT_EQ(PsdFile::parse(written(f)).error().message(), "decompression failed: incomplete deflate stream");

    // A bomb: far more output than announced stops at the expected size plus 1 MiB.
    f.image_data.data = zlib_compress(Bytes(20u << 20, 0));
    EXPECT_TRUE(PsdFile::parse(written(f)));

    f.image_data = {Compression::from_code(7), {1, 2, 3}};
    const PsdFile back = reparsed(written(f));
    EXPECT_EQ(back.image_data.compression.code, 7);
    EXPECT_EQ(written(back), written(f));

    // RLE: table cut short, rows cut short.
    f.image_data = {Compression::of(Compression::Kind::Rle), Bytes(5, 0)};
    EXPECT_EQ(PsdFile::parse(written(f)).error(), PsdError::unexpected_end(0, 7));
    f.image_data.data = Bytes(12, 0);
    f.image_data.data[1] = 3;
    EXPECT_EQ(PsdFile::parse(written(f)).error(), PsdError::unexpected_end(12, 3));
}

TEST(PsdFile, EveryTruncationFailsWithAnError) {
    PsdFile f = small_file();
    f.image_resources.push_back({fourcc("8BIM"), 1005, {}, Bytes(16, 1)});
    f.layer_info = two_layers();
    f.tagged_blocks.push_back({fourcc("8BIM"), fourcc("Patt"), {1, 2, 3}, std::nullopt});
    const Bytes bytes = written(f);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto r = PsdFile::parse(ByteView(bytes).first(n));
        EXPECT_FALSE(r) << n;
    }
}

}  // namespace
}  // namespace lf::psd
