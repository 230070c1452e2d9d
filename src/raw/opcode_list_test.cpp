#include "raw/opcode_list.h"

#include <bit>

#include <gtest/gtest.h>

#include "raw/decode_raw.h"
#include "raw/develop.h"
#include "raw/dng_fixture_for_tests.h"

namespace lf::raw {
namespace {

struct ListBuilder {
    std::vector<std::uint8_t> ops;
    std::uint32_t count = 0;
    void u32(std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (24 - 8 * i)));
    }
    void f64(std::vector<std::uint8_t>& v, double d) {
        const auto b = std::bit_cast<std::uint64_t>(d);
        u32(v, static_cast<std::uint32_t>(b >> 32));
        u32(v, static_cast<std::uint32_t>(b));
    }
    void op(std::uint32_t id, const std::vector<std::uint8_t>& params) {
        u32(ops, id);
        u32(ops, 0x01030000);
        u32(ops, 0);
        u32(ops, static_cast<std::uint32_t>(params.size()));
        ops.insert(ops.end(), params.begin(), params.end());
        ++count;
    }
    // A one-point gain map over rows top..bottom with the given row pitch.
    void gain_map(std::uint32_t top, std::uint32_t bottom, std::uint32_t row_pitch, float gain, double spacing = 1) {
        std::vector<std::uint8_t> p;
        for (std::uint32_t v : {top, 0u, bottom, 1000u, 0u, 1u, row_pitch, 1u, 1u, 1u}) u32(p, v);
        for (double d : {spacing, 1.0, 0.0, 0.0}) f64(p, d);
        u32(p, 1);
        u32(p, std::bit_cast<std::uint32_t>(gain));
        op(9, p);
    }
    testing::Tag tag(std::uint16_t t) {
        std::vector<std::uint8_t> v;
        u32(v, count);
        v.insert(v.end(), ops.begin(), ops.end());
        return testing::Tag{t, 7, static_cast<std::uint32_t>(v.size()), v};
    }
};

TEST(OpcodeLists, GainMapsKeptAndOtherOpcodesNoted) {
    ListBuilder l1, l2, l3;
    l1.gain_map(0, 6, 1, 2.0f);
    l2.gain_map(0, 6, 2, 2.0f);
    l2.op(4, {0, 0, 0, 0, 0, 0, 0, 0});
    l2.gain_map(0, 0, 1, 2.0f);  // Top == Bottom: named, not kept
    for (int i = 0; i < 3; ++i) l3.op(5, {});
    l3.op(1, {});
    l3.op(0, {});
    testing::DngSpec s;
    s.width = 8;
    s.height = 6;
    s.samples.assign(48, 1000);
    s.raw_tags = [&](auto&, auto& t) {
        t.push_back(l1.tag(51008));
        t.push_back(l2.tag(51009));
        t.push_back(l3.tag(51022));
        t.push_back(testing::Tag{50717, 3, 1, {0xFF, 0x0F}});  // WhiteLevel 4095
    };
    auto raw = decode_raw(testing::make_dng(s), codecs::DecodeLimits{});
    ASSERT_TRUE(raw) << raw.error().message();
    EXPECT_EQ(raw->notes, (std::vector<std::string>{
                              "DNG OpcodeList1: GainMap is not applied",
                              "DNG OpcodeList2: FixBadPixelsConstant, GainMap not applied",
                              "DNG OpcodeList3: FixBadPixelsList, WarpRectilinear, opcode 0 not applied",
                              "the DNG has no colour matrix; colours are approximate"}));
    ASSERT_EQ(raw->gain_maps.size(), 1u);
    // Even rows are doubled, odd rows are not.
    auto even = gain_map_factors(*raw, 0, 0, 8, 0);
    ASSERT_TRUE(even);
    EXPECT_EQ((*even)[3], 2.0f);
    EXPECT_FALSE(gain_map_factors(*raw, 1, 0, 8, 0));

    DevelopOptions opt;
    opt.white_balance = WhiteBalanceCustom{{1, 1, 1}};
    opt.demosaic_method = DemosaicMethod::Bilinear;
    opt.apply_orientation = false;
    auto dev = develop_raw_color(*raw, opt);
    ASSERT_TRUE(dev);
    EXPECT_GT(dev->pixels[(0 * 8 + 4) * 3 + 1], dev->pixels[(1 * 8 + 4) * 3 + 1]);
}

TEST(OpcodeLists, DamagedListsNeverFail) {
    ListBuilder l;
    l.gain_map(0, 6, 1, 2.0f);
    auto t = l.tag(51009);
    t.bytes[3] = 0xFF;  // count claims far more opcodes
    t.bytes.resize(t.bytes.size() - 10);  // the gain map's parameters run past the list
    t.count = static_cast<std::uint32_t>(t.bytes.size());
    testing::DngSpec s;
    s.raw_tags = [&](auto&, auto& v) { v.push_back(t); };
    auto raw = decode_raw(testing::make_dng(s), codecs::DecodeLimits{});
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->gain_maps.empty());
    EXPECT_EQ(raw->notes.size(), 1u);  // only the missing colour matrix
}

}  // namespace
}  // namespace lf::raw
