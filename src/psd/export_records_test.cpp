#include "psd/export_records.h"

#include <gtest/gtest.h>

#include "psd/descriptor.h"

namespace lf::psd {
namespace {

TEST(ExportRecords, FixedRecords) {
    const Bytes hdr = default_hdr_color_mode_data();
    EXPECT_EQ(hdr.size(), 110u);
    EXPECT_EQ(Bytes(hdr.begin(), hdr.begin() + 4), (Bytes{'h', 'd', 'r', 't'}));
    EXPECT_EQ(Bytes(hdr.begin() + 8, hdr.begin() + 12), (Bytes{0x3E, 0x6B, 0x85, 0x1F}));

    const ResourceBlock v = version_info_resource(false);
    EXPECT_EQ(v.id, 1057);
    EXPECT_EQ(v.data.size(), 4 + 1 + 4 + 30 + 4 + 40 + 4u);
    auto info = parse_version_info(v.data);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->writer_name, "Adobe Photoshop");
    EXPECT_EQ(info->reader_name, "Adobe Photoshop 2020");

    EXPECT_EQ(sheet_color_block(3).data, (Bytes{0, 3, 0, 0, 0, 0, 0, 0}));
    LayerRecord r;
    EXPECT_EQ(fill_opacity(r), 255);
    r.blocks.push_back({fourcc("8BIM"), fourcc("iOpa"), {}, std::nullopt});
    r.blocks.push_back({fourcc("8BIM"), fourcc("iOpa"), {40}, std::nullopt});
    EXPECT_EQ(fill_opacity(r), 255);
    r.blocks.erase(r.blocks.begin());
    EXPECT_EQ(fill_opacity(r), 40);
}

TEST(ExportRecords, SlicesReadBack) {
    Slices s;
    s.bounds = {0, 0, 100, 200};
    s.group_name = "page";
    Slice a;
    a.id = 1;
    a.origin = 1;  // layer-generated without a layer: id 0 is written
    a.name = "a";
    a.kind = 1;
    a.rect = {1, 2, 3, 4};
    a.color = {255, 1, 2, 3};
    Slice b = a;
    b.id = 2;
    b.origin = 2;
    s.slices = {a, b};
    const Bytes plain = write_slices_resource(s);
    auto back = parse_slices(plain);
    ASSERT_TRUE(back) << back.error().message();
    a.layer_id = 0;
    EXPECT_EQ(back->slices, (std::vector<Slice>{a, b}));

    s.slices[1].outsets.top = 3;
    const Bytes with = write_slices_resource(s);
    EXPECT_GT(with.size(), plain.size());
    back = parse_slices(with);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->slices[1].outsets.top, 3);
    EXPECT_EQ(back->slices[0].outsets, Rect{});
}

}  // namespace
}  // namespace lf::psd
