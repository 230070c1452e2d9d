#include "raw/tiff_reader.h"

#include <gtest/gtest.h>

#include "raw/tiff_writer_for_tests.h"

namespace lf::raw {
namespace {

using testing::Tag;
using testing::TiffWriter;

TiffReader reader_of(const std::vector<std::byte>& b) { return *parse_raw_tiff_header(b); }

TEST(TiffReader, IfdEntryCountBounds) {
    for (std::uint32_t n : {0u, 4096u, 4097u}) {
        TiffWriter w;
        std::vector<std::uint8_t> ifd;
        w.put16(ifd, static_cast<std::uint16_t>(n));
        for (std::uint32_t i = 0; i < n; ++i) {
            w.put16(ifd, static_cast<std::uint16_t>(i + 1));
            w.put16(ifd, 3);
            w.put32(ifd, 1);
            w.put32(ifd, 7);
        }
        w.put32(ifd, 0);
        const auto off = w.add_data(ifd);
        const auto file = w.finish(off);
        auto ifd_read = read_ifd(reader_of(file), off);
        EXPECT_EQ(ifd_read.has_value(), n == 4096) << n;
    }
}

TEST(TiffReader, CutIfdKeepsWholeEntriesAndBadOffsetDropsIfd) {
    TiffWriter w;
    std::vector<Tag> tags;
    for (std::uint16_t t = 1; t <= 6; ++t) tags.push_back(w.shorts(t, {t}));
    const auto off = w.add_ifd(tags);
    auto file = w.finish(off);
    file.resize(off + 2 + 12 * 4 + 6);  // mid fifth entry
    auto ifd = read_ifd(reader_of(file), off);
    ASSERT_TRUE(ifd);
    EXPECT_EQ(ifd->entries.size(), 4u);

    // A large entry whose offset field lies beyond the end: the IFD is absent.
    TiffWriter w2;
    const auto off2 = w2.add_ifd({w2.longs(1, {1, 2, 3})});
    auto file2 = w2.finish(off2);
    file2.resize(off2 + 2 + 9);
    EXPECT_FALSE(read_ifd(reader_of(file2), off2));
}

TEST(TiffReader, TreeOrderCyclesAndSubIfdLimit) {
    TiffWriter w;
    std::vector<std::uint32_t> subs;
    for (std::uint16_t i = 0; i < 20; ++i) subs.push_back(w.add_ifd({w.shorts(100, {i})}));
    const auto exif = w.add_ifd({w.shorts(200, {1})});
    const auto ifd1 = w.add_ifd({w.shorts(300, {1})});
    const auto ifd0 = w.add_ifd({w.longs(330, subs), w.longs(34665, {exif})}, ifd1);
    auto file = w.finish(ifd0);
    const auto r = reader_of(file);
    auto tree = read_ifd_tree(r);
    ASSERT_EQ(tree.size(), 1u + 1 + 16 + 1);
    EXPECT_EQ(tree[0].offset, ifd0);
    EXPECT_EQ(tree[1].offset, exif);
    EXPECT_EQ(tree[2].offset, subs[0]);
    EXPECT_EQ(tree[17].offset, subs[15]);
    EXPECT_EQ(tree.back().offset, ifd1);

    // A next pointer back to IFD0 ends the walk.
    TiffWriter c;
    const auto a = c.add_ifd({c.shorts(1, {1})}, 8);  // first IFD sits at 8
    auto cyc = c.finish(a);
    EXPECT_EQ(read_ifd_tree(reader_of(cyc)).size(), 1u);
}

TEST(TiffReader, ValueReadingRules) {
    TiffWriter w;
    Tag sshort{1, 8, 1, {0xFF, 0xFF}};
    Tag rat_zero = w.rationals(2, {1});
    rat_zero.bytes[4] = rat_zero.bytes[5] = rat_zero.bytes[6] = rat_zero.bytes[7] = 0;
    Tag inf = w.doubles(3, {std::numeric_limits<double>::infinity()});
    Tag big{4, 4, 3, {}};
    w.put32(big.bytes, 1);
    w.put32(big.bytes, 2);
    Tag make{271, 2, 8, {' ', ' ', 'N', 'i', 'k', 'o', 'n', 0}};
    Tag blank{272, 2, 6, {' ', ' ', 0, 0, ' ', 0}};
    const auto off = w.add_ifd({sshort, rat_zero, inf, w.shorts(5, {65535}), w.rationals(6, {0.5}), make, blank});
    auto file = w.finish(off);
    const auto r = reader_of(file);
    auto ifd = read_ifd(r, off);
    ASSERT_TRUE(ifd);
    auto e = [&](std::uint16_t t) { return *find_entry(ifd->entries, t); };
    EXPECT_FALSE(e(1).get_u32(r, 0));
    EXPECT_EQ(e(1).get_f64(r, 0), -1.0);
    EXPECT_FALSE(e(2).get_f64(r, 0));
    EXPECT_FALSE(e(3).get_f64(r, 0));
    EXPECT_EQ(e(5).get_u32(r, 0), 65535u);
    EXPECT_FALSE(e(6).get_u32(r, 0));
    EXPECT_EQ(e(6).get_f64(r, 0), 0.5);
    EXPECT_EQ(e(271).text(r), "Nikon");
    EXPECT_FALSE(e(272).text(r));

    // A LONG array whose last value lies past the end reads as empty.
    const auto off2 = w.add_ifd({big});
    auto file2 = w.finish(off2);
    auto r2 = reader_of(file2);
    auto ifd2 = read_ifd(r2, off2);
    ASSERT_TRUE(ifd2);
    EXPECT_TRUE(ifd2->entries[0].u32_values(r2).empty());
}

}  // namespace
}  // namespace lf::raw
