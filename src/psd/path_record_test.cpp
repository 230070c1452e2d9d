#include "psd/path_record.h"

#include <cmath>

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

TEST(PathRecords, BuildAndParseBack) {
    EXPECT_EQ(build_path_records({}, 1).size(), 2u);
    PsdSubpath tri;
    tri.closed = true;
    tri.operation = 2;
    for (int i = 0; i < 3; ++i) {
        const PsdPoint p{0.25 * i, 0.5};
        tri.knots.push_back({p, p, p, true});
    }
    const auto records = build_path_records({tri}, 0);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[2].selector, 0);
    EXPECT_EQ(records[3].selector, 1);
    EXPECT_EQ(parse_path_records(records), std::vector<PsdSubpath>{tri});
    EXPECT_EQ(path_records_from_bytes(path_records_to_bytes(records)), records);
    EXPECT_EQ(vector_mask_bytes({3, 0, {records[0], records[1]}}).size(), 60u);
}

TEST(PathRecords, FixedPointAndSaturation) {
    PsdSubpath sp;
    sp.knots.push_back({{0.5, 0.25}, {200.0, -200.0}, {NAN, 0}, false});
    const auto records = build_path_records({sp}, 0);
    const auto& d = records[3].data;
    EXPECT_EQ((Bytes{d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]}), (Bytes{0x00, 0x40, 0, 0, 0x00, 0x80, 0, 0}));
    EXPECT_EQ((Bytes{d[8], d[9], d[10], d[11], d[12], d[13], d[14], d[15]}), (Bytes{0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(records[3].selector, 5);
}

TEST(PathRecords, KnotsWithoutLengthRecords) {
    PathRecord closed_knot{1, {}}, open_knot{4, {}}, len{0, {}};
    len.data[1] = 1;  // announces one knot
    const auto subpaths = parse_path_records({closed_knot, len, closed_knot, closed_knot, open_knot});
    ASSERT_EQ(subpaths.size(), 3u);
    EXPECT_EQ(subpaths[0].operation, 0xFFFF);
    EXPECT_EQ(subpaths[1].knots.size(), 2u);  // the extra closed knot continues it
    EXPECT_FALSE(subpaths[2].closed);
    EXPECT_EQ(subpaths[2].operation, 0xFFFF);
}

}  // namespace
}  // namespace lf::psd
