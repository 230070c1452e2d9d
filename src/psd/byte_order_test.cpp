#include "psd/byte_order.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "psd/descriptor.h"
#include "psd/filter_effects.h"
#include "psd/image_resource.h"
#include "psd/layer_info.h"
#include "psd/layer_view.h"
#include "psd/path_record.h"
#include "psd/tagged_block.h"

namespace lf::psd {
namespace {

const Compression kRle = Compression::of(Compression::Kind::Rle);

TaggedBlock block(const char* key, Bytes data) { return {fourcc("8BIM"), fourcc(*reinterpret_cast<const char(*)[5]>(key)), std::move(data), std::nullopt}; }

Bytes vd() {
    Descriptor d = Descriptor{}
                       .push("Nm  ", desc::Text{string_to_utf16_nul("name")})
                       .push("Opct", desc::UnitFloat{fourcc("#Prc"), 50.0})
                       .push("list", desc::List{{desc::Integer{7}, desc::LargeInteger{-9}, desc::Boolean{true}}})
                       .push("Pts ", desc::UnitFloats{fourcc("#Pxl"), {1.0, 2.0}})
                       .push("null", desc::Reference{{desc::Index{3}, desc::Name{{string_to_utf16("c"), DescKey::from_str("Lyr ")}, string_to_utf16("x")}}})
                       .push("Md  ", desc::Enum{DescKey::from_str("BlnM"), DescKey::str("linearBurn")})
                       .push("Objc", desc::Object{Descriptor{}.push("Rd  ", desc::Double{1.5})});
    return write_versioned_descriptor({16, d});
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes u32be(std::uint32_t v) {
    Bytes b;
    write_u32(b, v);
    return b;
}
Bytes u16be(std::uint16_t v) {
    Bytes b;
    write_u16(b, v);
    return b;
}
Bytes u64be(std::uint64_t v) {
    Bytes b;
    write_u64(b, v);
    return b;
}

LayerInfo layers(bool psb) {
    LayerInfo info;
    info.merged_alpha = true;
    LayerRecord rec;
    rec.rect = {1, 2, 5, 8};
    const PlaneLayout one{1, 6, 4, 8, psb};
    for (std::int16_t id : {-1, 0, 1, 2}) rec.channels.push_back({id, kRle, *compress_channel_data(kRle, Bytes(24, std::uint8_t(id + 5)), one)});
    LayerMaskData m;
    m.rect = {0, 0, 3, 3};
    m.flags = 16;
    m.params = MaskParams{3, std::uint8_t(200), 1.5, std::nullopt, std::nullopt};
    m.real = RealMaskData{0, 255, {0, 0, 2, 2}};
    m.real_first = false;
    rec.mask = m;
    rec.channels.push_back({-2, kRle, *compress_channel_data(kRle, Bytes(9, 1), {1, 3, 3, 8, psb})});
    rec.channels.push_back({-3, kRle, *compress_channel_data(kRle, Bytes(4, 2), {1, 2, 2, 8, psb})});
    rec.blending_ranges = default_blending_ranges(3);
    rec.name = {'L', '1'};
    rec.blocks.push_back(unicode_name_block("L1"));
    rec.blocks.push_back(block("lyid", u32be(77)));
    rec.blocks.push_back(section_divider_block(SectionDivider::Kind::OpenFolder, 0, PsdBlendMode::of(PsdBlendMode::Kind::Multiply), 1));
    info.layers.push_back(rec);
    return info;
}

// One block of every layout the converter knows, big-endian.
std::vector<TaggedBlock> every_layout(bool psb) {
    std::vector<TaggedBlock> b;
    Bytes layr;
    EXPECT_TRUE(write_layer_info(layers(psb), layr, psb));
    b.push_back(block(psb ? "Lr16" : "Layr", layr));
    b.push_back(block("lfx2", concat({u32be(0), vd()})));
    b.push_back(block("SoLd", concat({{'s', 'o', 'L', 'D'}, u32be(4), vd()})));
    b.push_back(block("clrL", concat({u16be(1), vd()})));
    b.push_back(block("lnsr", {'l', 'y', 'r', 'n'}));
    b.push_back(block("iOpa", {128, 0, 0, 0}));
    b.push_back(block("post", u16be(4)));
    b.push_back(block("lclr", {0, 3, 0, 0, 0, 0, 0, 0}));
    b.push_back(block("brst", concat({u32be(1), u32be(2)})));
    b.push_back(block("fxrp", concat({u64be(0x4000000000000000ull), u64be(1)})));
    b.push_back(block("expA", concat({u16be(1), u32be(1), u32be(2), u32be(3)})));
    // Annotations: one item with its data.
    Bytes item = concat({{'t', 'x', 't', 'A', 1, 0}, u16be(1), Bytes(32, 1), Bytes(10, 2), {1, 'a', 1, 'b', 1, 'c'},
                         concat({u32be(4 + 4 + 4 + 3), {'t', 'x', 't', 'C'}, u32be(3), {1, 2, 3}})});
    b.push_back(block("Anno", concat({u16be(2), u16be(1), u32be(1), u32be(4 + item.size()), item})));
    b.push_back(block("TySh", concat({u16be(1), Bytes(48, 3), u16be(50), vd(), u16be(1), vd(), Bytes(16, 4)})));
    b.push_back(block("PlLd", concat({{'p', 'l', 'c', 'L'}, u32be(3), {2, 'i', 'd'}, Bytes(16, 1), Bytes(64, 2), u32be(0), vd()})));
    // A pattern with one RLE channel.
    const Bytes rle = *compress_channel_data(kRle, Bytes(6, 3), {1, 3, 2, 8, false});
    Bytes chan;
    write_vma_channel(8, {1, 3, 2, 8, false}, Bytes(6, 3), chan);
    Bytes channels = concat({u32be(0), u32be(0), u32be(2), u32be(3), u32be(1), chan, u32be(0), u32be(0)});
    Bytes pattern = concat({u32be(1), u32be(3), u16be(2), u16be(3), u32be(1), u16be('p'), {1, 'u'}, u32be(3),
                            u32be(channels.size()), channels});
    b.push_back(block("Patt", concat({u32be(pattern.size()), pattern, Bytes((4 - pattern.size() % 4) % 4, 0)})));
    // A linked file of version 7, external kind with its date.
    Bytes entry = concat({{'l', 'i', 'F', 'E'}, u32be(7), {1, 'u'}, u32be(1), u16be('f'), {'p', 'n', 'g', ' '}, {'8', 'B', 'I', 'M'},
                          u64be(0), {0}, u32be(2024), {1, 2, 3, 4}, u64be(0x4000000000000000ull), u64be(99), u32be(0),
                          u64be(0x3FF0000000000000ull), {1}});
    b.push_back(block("lnk2", concat({u64be(entry.size()), entry, Bytes((4 - entry.size() % 4) % 4, 0)})));
    FilterEffects fx;
    FilterEffectsItem fxi;
    fxi.identifier = "id";
    fxi.rect = {0, 0, 2, 3};
    fxi.max_channels = 1;
    fxi.channels = {FilterEffectsPlane{kRle, *compress_channel_data(kRle, Bytes(6, 1), {1, 3, 2, 8, true})}, std::nullopt, std::nullopt};
    fxi.extra = FilterEffectsExtra{{0, 0, 2, 3}, {kRle, *compress_channel_data(kRle, Bytes(6, 1), {1, 3, 2, 8, true})}};
    fx.items.push_back(fxi);
    fxi.extra.reset();
    fx.items.push_back(fxi);  // a second group, without an extra plane
    b.push_back(block("FXid", write_filter_effects(fx)));
    Bytes effect = concat({u32be(2), Bytes(16, 1), u16be(0), Bytes(8, 2), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm'}, {1, 1, 200}, u16be(0), Bytes(8, 5)});
    b.push_back(block("lrFX", concat({u16be(0), u16be(2), {'8', 'B', 'I', 'M', 'c', 'm', 'n', 'S'}, u32be(7), u32be(0), {1}, u16be(0),
                                     {'8', 'B', 'I', 'M', 'd', 's', 'd', 'w'}, u32be(effect.size()), effect})));
    std::vector<MetadataItem> items = {{fourcc("8BIM"), fourcc("cust"), true, {}, vd()},
                                       {fourcc("8BIM"), fourcc("mdyn"), false, {}, concat({u32be(1), u32be(2)})}};
    b.push_back(block("shmd", write_metadata_items(items)));
    PsdSubpath sp;
    sp.closed = true;
    sp.knots.push_back({{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, true});
    b.push_back(block("vmsk", concat({u32be(3), u32be(0), path_records_to_bytes(build_path_records({sp}, 1))})));
    b.push_back(block("curv", concat({{0}, u16be(1), u32be(1), u16be(2), u16be(0), u16be(0), u16be(255), u16be(255),
                                      {'C', 'r', 'v', ' '}, u16be(4), u32be(1), u16be(0), u16be(1), u16be(0), u16be(0)})));
    b.push_back(block("levl", concat({u16be(2), Bytes(290, 1), {'L', 'v', 'l', 's'}, u16be(3), u16be(9)})));
    b.push_back(block("hue2", concat({u16be(2), {0, 0}, Bytes(12, 7)})));
    b.push_back(block("grdm", concat({u16be(3), {0, 0}, {'G', 'c', 'l', 's'}, u32be(1), u16be('g'), u16be(1), u32be(0), u32be(50), Bytes(12, 1),
                                      u16be(1), u32be(0), u32be(50), u16be(100), u16be(1), u16be(2), u16be(3), u16be(4), u32be(5)})));
    b.push_back(block("phfl", concat({u16be(3), u32be(1), u32be(2), u32be(3), u32be(4), {1}})));
    b.push_back(block("Txt2", {1, 2, 3}));
    b.push_back(block("zzzz", vd()));  // not in the table, but a descriptor
    return b;
}

Bytes framed(const std::vector<TaggedBlock>& blocks, bool psb) {
    Bytes out;
    EXPECT_TRUE(write_tagged_blocks(out, blocks, psb));
    return out;
}

TEST(ByteOrder, EveryLayoutRoundTripsThroughLittleEndian) {
    for (bool psb : {false, true}) {
        const Bytes big = framed(every_layout(psb), psb);
        auto little = convert_byte_order(big, psb, false, true);
        ASSERT_TRUE(little) << little.error().message();
        for (const auto& n : little->notes) ADD_FAILURE() << n;
        EXPECT_EQ(little->bytes.size(), big.size());
        const std::string head = psb ? "MIB861rL" : "MIB8ryaL";
        EXPECT_EQ(std::string(little->bytes.begin(), little->bytes.begin() + 8), head);
        EXPECT_NE(little->bytes, big);
        auto back = convert_byte_order(little->bytes, psb, true, false);
        ASSERT_TRUE(back) << back.error().message();
        EXPECT_TRUE(back->notes.empty());
        EXPECT_TRUE(back->bytes == big) << "psb " << psb;
        // Same order on both sides: unchanged.
        EXPECT_TRUE(convert_byte_order(big, psb, false, false)->bytes == big);
    }
}

TEST(ByteOrder, FieldsAreSwapped) {
    const Bytes big = framed({block("lyid", u32be(0x01020304))}, false);
    auto little = convert_byte_order(big, false, false, true);
    ASSERT_TRUE(little);
    EXPECT_EQ(little->bytes, (Bytes{'M', 'I', 'B', '8', 'd', 'i', 'y', 'l', 4, 0, 0, 0, 4, 3, 2, 1}));
}

TEST(ByteOrder, UnknownBlocksAreDroppedWithANote) {
    const Bytes big = framed({block("lyid", u32be(1)), block("abcd", Bytes(20, 0x11)), block("lyid", u32be(2))}, false);
    auto little = convert_byte_order(big, false, false, true);
    ASSERT_TRUE(little);
    ASSERT_EQ(little->notes.size(), 1u);
    EXPECT_EQ(little->notes[0],
              "abcd block (20 bytes) dropped: its layout is unknown and cannot be converted to the file's byte order");
    EXPECT_EQ(little->bytes.size(), 2 * 16u);

    // A descriptor followed by two zero bytes converts; followed by a non-zero byte it is dropped.
    auto with_zeros = convert_byte_order(framed({block("abcd", concat({vd(), {0, 0}}))}, false), false, false, true);
    EXPECT_TRUE(with_zeros->notes.empty());
    auto with_junk = convert_byte_order(framed({block("abcd", concat({vd(), {0, 1}}))}, false), false, false, true);
    EXPECT_EQ(with_junk->notes.size(), 1u);

    // A broken annotation: left out with the error in the note.
    const Bytes anno = concat({u16be(2), u16be(1), u32be(1), u32be(2)});
    auto a = convert_byte_order(framed({block("Anno", anno)}, false), false, false, true);
    ASSERT_EQ(a->notes.size(), 1u);
    EXPECT_EQ(a->notes[0], "Anno block (12 bytes) dropped: invalid data: length shorter than its own field");
    EXPECT_EQ(convert_byte_order(framed({block("Anno", anno)}, false), false, false, false).error().message(),
              "invalid data: Anno block: invalid data: length shorter than its own field");

    auto phfl = convert_byte_order(framed({block("phfl", u16be(4))}, false), false, false, true);
    EXPECT_EQ(phfl->notes[0], "phfl block (2 bytes) dropped: unsupported: photo filter version 4");

    // An empty block stays whatever its key.
    auto empty = convert_byte_order(framed({block("qqqq", {})}, false), false, false, true);
    EXPECT_TRUE(empty->notes.empty());
    EXPECT_EQ(empty->bytes.size(), 12u);
}

TEST(ByteOrder, MetadataItemsAreDroppedOneByOne) {
    std::vector<MetadataItem> items = {{fourcc("8BIM"), fourcc("cust"), false, {}, vd()},
                                       {fourcc("8BIM"), fourcc("what"), false, {}, {1, 2, 3}},
                                       {fourcc("8BIM"), fourcc("mdyn"), false, {}, u32be(5)}};
    auto little = convert_byte_order(framed({block("shmd", write_metadata_items(items))}, false), false, false, true);
    ASSERT_TRUE(little);
    ASSERT_EQ(little->notes.size(), 1u);
    EXPECT_EQ(little->notes[0], "shmd item what dropped: unsupported: metadata item what");
    auto back = convert_byte_order(little->bytes, false, true, false);
    PsdReader r(back->bytes);
    auto list = read_tagged_blocks(r, false);
    auto parsed = parse_metadata_items(list->blocks[0].data);
    ASSERT_TRUE(parsed) << parsed.error().message();
    EXPECT_EQ(*parsed, (std::vector<MetadataItem>{items[0], items[2]}));
}

TEST(ByteOrder, PaddingTrailingBytesAndLengths) {
    // 5 data bytes, 3 padding bytes, then the next block.
    TaggedBlock padded = block("Txt2", {1, 2, 3, 4, 5});
    padded.padding = Bytes{0, 0, 0};
    const Bytes big = concat({framed({padded, block("lyid", u32be(1))}, false), Bytes(7, 0xAB)});
    auto little = convert_byte_order(big, false, false, true);
    ASSERT_TRUE(little);
    EXPECT_EQ(little->bytes.size(), big.size());
    EXPECT_EQ(Bytes(little->bytes.end() - 7, little->bytes.end()), Bytes(7, 0xAB));
    EXPECT_EQ(convert_byte_order(little->bytes, false, true, false)->bytes, big);

    // PSB: "Lr16" has a 64-bit length, "lnkD" a 32-bit one.
    const Bytes psb = framed({block("Lr16", Bytes{0, 0, 0, 0}), block("lnkD", {})}, true);
    EXPECT_EQ(psb.size(), 4 + 4 + 8 + 4 + 12u);
    EXPECT_TRUE(convert_byte_order(psb, true, false, true)->notes.empty());

    // A truncated block length is an error of the whole conversion.
    Bytes cut = framed({block("lyid", u32be(1))}, false);
    cut.pop_back();
    cut.resize(cut.size() + 8, 0);  // keep 12 bytes visible, length now beyond the end
    cut[11] = 40;
    EXPECT_EQ(convert_byte_order(cut, false, false, true).error().kind, PsdError::Kind::UnexpectedEnd);
}

TEST(ByteOrder, DeepNesting) {
    Descriptor d;
    for (int i = 0; i < 70; ++i) d = Descriptor{}.push("Objc", desc::Object{d});
    auto deep = convert_byte_order(framed({block("lfx2", concat({u32be(0), write_versioned_descriptor({16, d})}))}, false), false, false, true);
    ASSERT_TRUE(deep);
    ASSERT_EQ(deep->notes.size(), 1u);
    EXPECT_NE(deep->notes[0].find("descriptor nesting too deep"), std::string::npos);
    Descriptor shallow;
    for (int i = 0; i < 20; ++i) shallow = Descriptor{}.push("Objc", desc::Object{shallow});
    EXPECT_TRUE(convert_byte_order(framed({block("lfx2", concat({u32be(0), write_versioned_descriptor({16, shallow})}))}, false), false, false, true)->notes.empty());
}

TEST(ByteOrder, ImageResources) {
    Bytes big;
    ResourceBlock res{fourcc("8BIM"), 1005, {}, {0, 72, 0, 0, 0, 1, 0, 2, 0, 72, 0, 0, 0, 1, 0, 2}};
    write_resource_block(big, res);
    PsdSubpath sp;
    sp.knots.push_back({{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, false});
    const Bytes path = path_records_to_bytes(build_path_records({sp}, 0));
    write_resource_block(big, {fourcc("8BIM"), 2000, {'p'}, path});
    write_resource_block(big, {fourcc("8BIM"), 2997, {}, path});
    write_resource_block(big, {fourcc("8BIM"), 2998, {}, path});
    write_resource_block(big, {fourcc("8BIM"), 1032, {}, concat({u32be(1), u32be(2), u32be(3), u32be(3), u32be(10), {0}, u32be(20), {1}})});
    write_resource_block(big, {fourcc("8BIM"), 4000, {}, {1, 2, 3}});
    big.insert(big.end(), {9, 9});
    auto little = convert_image_resources(big, false, true);
    ASSERT_TRUE(little) << little.error().message();
    EXPECT_EQ(Bytes(little->bytes.begin(), little->bytes.begin() + 6), (Bytes{'M', 'I', 'B', '8', 0xED, 0x03}));
    EXPECT_EQ(little->bytes[12], 0);
    EXPECT_EQ(little->bytes[13], 0);
    EXPECT_EQ(little->bytes[14], 0x48);  // 72 << 16, little-endian
    auto back = convert_image_resources(little->bytes, true, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, big);
    // 2998 is copied unchanged: its records stay big-endian in the little-endian data.
    const Bytes needle = path;
    EXPECT_NE(std::search(little->bytes.begin(), little->bytes.end(), needle.begin(), needle.end()), little->bytes.end());
}

}  // namespace
}  // namespace lf::psd
