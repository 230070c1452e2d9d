#include "psd/image_resource.h"

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

Bytes write_block(const ResourceBlock& b) {
    Bytes out;
    EXPECT_TRUE(write_resource_block(out, b));
    return out;
}

TEST(ImageResources, BlockFramingRoundTrips) {
    const ResourceBlock empty_name{fourcc("8BIM"), 1005, {}, Bytes(16, 1)};
    const ResourceBlock odd{fourcc("MeSa"), 4000, {'x'}, {1, 2, 3, 4, 5}};
    Bytes bytes = write_block(empty_name);
    EXPECT_EQ(bytes.size(), 4 + 2 + 2 + 4 + 16u);
    const Bytes second = write_block(odd);
    EXPECT_EQ(second.size(), 4 + 2 + 2 + 4 + 5 + 1u);
    bytes.insert(bytes.end(), second.begin(), second.end());
    PsdReader r(bytes);
    EXPECT_EQ(*read_image_resource(r), empty_name);
    EXPECT_EQ(*read_image_resource(r), odd);
    EXPECT_EQ(r.remaining(), 0u);

    ResourceBlock long_name{fourcc("8BIM"), 1, Bytes(300, 'n'), {}};
    Bytes cut = write_block(long_name);
    PsdReader rc(cut);
    EXPECT_EQ(read_image_resource(rc)->name.size(), 255u);

    Bytes bad = write_block(odd);
    bad[0] = 'X';
    PsdReader rb(bad);
    EXPECT_EQ(read_image_resource(rb).error().message(), "invalid signature [88, 101, 83, 97], expected 8BIM resource");
}

TEST(ImageResources, KnownPayloads) {
    EXPECT_EQ(parse_known({fourcc("8BIM"), 1026, {}, Bytes(7)}).error().message(),
              "invalid data: layer group info has odd length");
    auto groups = parse_known({fourcc("8BIM"), 1026, {}, {0, 1, 0, 2, 0, 3, 0, 4}});
    ASSERT_TRUE(groups && *groups);
    EXPECT_EQ(std::get<resource::LayerGroupInfo>(**groups).ids, (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(parse_known({fourcc("8BIM"), 1005, {}, Bytes(10)}).error(), PsdError::unexpected_end(8, 2));
    EXPECT_EQ(parse_known({fourcc("8BIM"), 1037, {}, Bytes(3)}).error(), PsdError::unexpected_end(0, 1));
    EXPECT_FALSE(*parse_known({fourcc("8BIM"), 1045, {}, {}}));

    Bytes version;
    write_u32(version, 1);
    version.push_back(1);
    write_unicode_units(version, string_to_utf16_nul("Adobe Photoshop"));
    write_unicode_units(version, string_to_utf16_nul("Adobe Photoshop 2024"));
    write_u32(version, 1);
    auto v = parse_version_info(version);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->has_real_merged_data);
    EXPECT_EQ(v->reader_name, "Adobe Photoshop 2024");
    EXPECT_EQ(parse_version_info(ByteView(version).first(4)).error(), PsdError::unexpected_end(4, 1));
    EXPECT_EQ(parse_version_info(ByteView(version).first(3)).error(), PsdError::unexpected_end(0, 1));
}

TEST(ImageResources, AlphaNamesStopAtTheFirstThatDoesNotFit) {
    Bytes p;
    write_unicode_units(p, string_to_utf16_nul("Transparency"));
    write_unicode_units(p, string_to_utf16("Alpha 1"));
    write_u32(p, 100);
    EXPECT_EQ(parse_alpha_names(p), (std::vector<std::string>{"Transparency", "Alpha 1"}));
}

TEST(ImageResources, MetadataItems) {
    EXPECT_TRUE(parse_metadata_items(Bytes{0, 0, 0, 0})->empty());
    EXPECT_EQ(parse_metadata_items(Bytes{0, 0, 0, 0, 9}).error().message(),
              "invalid data: trailing bytes after metadata items");
    EXPECT_EQ(write_metadata_items({}), (Bytes{0, 0, 0, 0}));
    const std::vector<MetadataItem> items = {{fourcc("8BIM"), fourcc("cmls"), true, {1, 2, 3}, {1, 2, 3, 4, 5}},
                                             {fourcc("8BIM"), fourcc("cust"), false, {0, 0, 0}, {}}};
    const Bytes bytes = write_metadata_items(items);
    EXPECT_EQ(bytes.size(), 4 + 16 + 5 + 16u);
    EXPECT_EQ(*parse_metadata_items(bytes), items);
    Bytes forged = {0, 0, 0, 3};
    forged.resize(40, 0);
    EXPECT_EQ(parse_metadata_items(forged).error(), PsdError::unexpected_end(4, 12));
}

Descriptor color(bool with_alpha) {
    Descriptor c = Descriptor{}.push("Rd  ", desc::Double{300.0}).push("Grn ", desc::Integer{20}).push("Bl  ", desc::Double{-4.0});
    if (with_alpha) c.push_back("alpha", desc::Integer{128});
    return c;
}

TEST(ImageResources, Slices) {
    Descriptor bounds = Descriptor{}.push("Top ", desc::Integer{1}).push("Left", desc::Integer{2})
                            .push("Btom", desc::Integer{30}).push("Rght", desc::Double{40.9});
    Descriptor slice = Descriptor{}
                           .push("sliceID", desc::Integer{7})
                           .push("origin", desc::Enum{DescKey::from_str("ESliceOrigin"), DescKey::str("layerGenerated")})
                           .push("Type", desc::Enum{DescKey::from_str("ESliceType"), DescKey::str("table")})
                           .push("bounds", desc::Object{bounds})
                           .push("bgColorType", desc::Enum{DescKey::from_str("ESliceBGColorType"), DescKey::from_str("Clr ")})
                           .push("bgColor", desc::Object{color(false)})
                           .push("Nm  ", desc::Text{string_to_utf16_nul("s1")})
                           .push("topOutset", desc::Integer{3});
    Slice s = slice_from_descriptor(slice);
    EXPECT_EQ(s.id, 7u);
    EXPECT_EQ(s.origin, 1u);
    EXPECT_EQ(s.kind, 2u);
    EXPECT_EQ(s.rect, (Rect{1, 2, 30, 40}));
    EXPECT_EQ(s.color, (std::array<std::uint8_t, 4>{255, 255, 20, 0}));
    EXPECT_EQ(s.name, "s1");
    EXPECT_EQ(s.outsets.top, 3);
    Slice defaults;
    defaults.origin = 2;
    defaults.kind = 1;
    EXPECT_EQ(slice_from_descriptor(Descriptor{}), defaults);

    Bytes v7;
    write_u32(v7, 7);
    const Bytes vd = write_versioned_descriptor(
        {16, Descriptor{}.push("baseName", desc::Text{string_to_utf16("page")}).push("slices", desc::List{{desc::Object{slice}, desc::Integer{1}}})});
    v7.insert(v7.end(), vd.begin(), vd.end());
    auto parsed = parse_slices(v7);
    ASSERT_TRUE(parsed) << parsed.error().message();
    EXPECT_EQ(parsed->group_name, "page");
    ASSERT_EQ(parsed->slices.size(), 1u);

    Bytes v5 = {0, 0, 0, 5};
    EXPECT_EQ(parse_slices(v5).error().message(), "invalid data: unsupported slices resource version 5");
    Bytes v6;
    write_u32(v6, 6);
    write_rect(v6, {});
    write_u32(v6, 0);
    write_u32(v6, 3);
    v6.resize(v6.size() + 40, 0);
    EXPECT_EQ(parse_slices(v6).error().message(), "invalid data: slice count exceeds the resource size");
}

}  // namespace
}  // namespace lf::psd
