#include "psd/layer_info.h"

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

// One minimal record: rectangle, channels, blend key, extra data of `mask`,
// empty ranges and name.
Bytes record(std::uint16_t channels, const Bytes& mask, const char* key = "norm", std::uint32_t chan_len = 2) {
    Bytes out;
    write_rect(out, {0, 0, 1, 1});
    write_u16(out, channels);
    for (std::uint16_t i = 0; i < channels; ++i) {
        write_i16(out, static_cast<std::int16_t>(i));
        write_u32(out, chan_len);
    }
    write_code(out, fourcc("8BIM"));
    out.insert(out.end(), key, key + 4);
    out.insert(out.end(), {255, 0, 0, 0});
    Bytes extra;
    write_u32(extra, static_cast<std::uint32_t>(mask.size()));
    extra.insert(extra.end(), mask.begin(), mask.end());
    write_u32(extra, 0);
    write_pascal_string(extra, {}, 4);
    write_u32(out, static_cast<std::uint32_t>(extra.size()));
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

Bytes layer_info(std::int16_t count, std::initializer_list<Bytes> records, std::uint16_t channels_each) {
    Bytes out;
    write_i16(out, count);
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    for (std::size_t i = 0; i < records.size() * channels_each; ++i) write_u16(out, 0);  // raw, no data
    return out;
}

void expect_round_trip(const Bytes& bytes, bool psb = false) {
    auto info = read_layer_info(bytes, psb);
    ASSERT_TRUE(info) << info.error().message();
    Bytes out;
    ASSERT_TRUE(write_layer_info(*info, out, psb));
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(*layer_info_encoded_len(*info, psb), bytes.size());
}

TEST(LayerInfo, NegativeCountMeansMergedAlpha) {
    const Bytes r = record(1, {});
    const Bytes bytes = layer_info(-3, {r, r, r}, 1);
    auto info = read_layer_info(bytes, false);
    ASSERT_TRUE(info) << info.error().message();
    EXPECT_EQ(info->layers.size(), 3u);
    EXPECT_TRUE(info->merged_alpha);
    EXPECT_EQ(info->layers[0].channels[0].compression, Compression::of(Compression::Kind::Raw));
    expect_round_trip(bytes);
}

TEST(LayerInfo, EmptyAndCountChecks) {
    auto empty = read_layer_info(Bytes{0, 0}, false);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->layers.empty());
    EXPECT_FALSE(empty->trailing);
    // 1000 records announced in 10 bytes: refused before any record is read.
    Bytes forged = {0x03, 0xE8};
    forged.resize(12, 0);
    EXPECT_EQ(read_layer_info(forged, false).error(), PsdError::unexpected_end(2, 34000 - 10));
}

TEST(LayerInfo, ChannelLimitsAndLengths) {
    expect_round_trip(layer_info(1, {record(64, {})}, 64));
    EXPECT_EQ(read_layer_info(layer_info(1, {record(65, {})}, 65), false).error().message(),
              "limit exceeded: too many channels in layer");
    Bytes one = layer_info(1, {record(1, {}, "norm", 1)}, 0);
    one.push_back(0);
    EXPECT_EQ(read_layer_info(one, false).error().message(), "invalid data: channel data length 1");
    // Length 0: no compression code is stored and 0 is written back.
    Bytes none;
    write_i16(none, 1);
    Bytes r = record(1, {}, "norm", 0);
    none.insert(none.end(), r.begin(), r.end());
    auto info = read_layer_info(none, false);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->layers[0].channels[0].compression);
    expect_round_trip(none);
}

TEST(LayerInfo, MaskForms) {
    Bytes twenty;
    write_rect(twenty, {1, 2, 3, 4});
    twenty.insert(twenty.end(), {255, 0, 0, 0});
    Bytes thirty_six;
    write_rect(thirty_six, {1, 2, 3, 4});
    thirty_six.insert(thirty_six.end(), {0, 1, 3, 255});
    write_rect(thirty_six, {5, 6, 7, 8});
    thirty_six.insert(thirty_six.end(), {0, 0});
    Bytes cut = {0, 0, 0, 1, 0, 0};  // ends inside its rectangle
    Bytes params;                    // parameters (user density and feather) then real data
    write_rect(params, {1, 2, 3, 4});
    params.insert(params.end(), {0, 16, 3, 128});
    write_f64(params, 2.5);
    params.insert(params.end(), {1, 255});
    write_rect(params, {0, 0, 9, 9});

    auto check = [](const Bytes& mask) {
        const Bytes bytes = layer_info(1, {record(1, mask)}, 1);
        expect_round_trip(bytes);
        return read_layer_info(bytes, false)->layers[0].mask;
    };
    auto m20 = std::get<LayerMaskData>(check(twenty));
    EXPECT_EQ(m20.extra, (Bytes{0, 0}));
    EXPECT_FALSE(m20.real);
    EXPECT_FALSE(m20.params);
    auto m36 = std::get<LayerMaskData>(check(thirty_six));
    ASSERT_TRUE(m36.real);
    EXPECT_EQ(m36.real->rect, (Rect{5, 6, 7, 8}));
    EXPECT_TRUE(std::holds_alternative<MaskRaw>(check(cut)));
    auto mp = std::get<LayerMaskData>(check(params));
    ASSERT_TRUE(mp.params);
    EXPECT_EQ(mp.params->user_density, 128);
    EXPECT_EQ(mp.params->user_feather, 2.5);
    ASSERT_TRUE(mp.real);
    EXPECT_FALSE(mp.real_first);
}

TEST(LayerInfo, TrailingBytesAndUnknownBlendKeys) {
    Bytes odd = layer_info(1, {record(1, {}, "xyzw")}, 1);
    odd.push_back(0xEE);  // odd length so far: one more byte is padding position
    const Bytes r = record(1, {}, "xyzw");
    ASSERT_EQ((2 + r.size() + 2) % 2, 0u);
    // Even body followed by a stray byte: kept.
    auto info = read_layer_info(odd, false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->trailing, Bytes{0xEE});
    EXPECT_EQ(info->layers[0].blend_mode.kind, PsdBlendMode::Kind::Unknown);
    expect_round_trip(odd);
    // Odd body (one data byte) followed by a zero pad byte: standard.
    Bytes padded;
    write_i16(padded, 1);
    const Bytes r3 = record(1, {}, "mul ", 3);
    padded.insert(padded.end(), r3.begin(), r3.end());
    padded.insert(padded.end(), {0, 0, 7, 0});
    auto p = read_layer_info(padded, false);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->trailing);
    EXPECT_EQ(p->layers[0].blend_mode.kind, PsdBlendMode::Kind::Multiply);
    expect_round_trip(padded);
    padded.back() = 5;
    expect_round_trip(padded);
}

TEST(LayerInfo, PadToMultiple) {
    auto info = read_layer_info(layer_info(1, {record(1, {})}, 1), false);
    ASSERT_TRUE(info);
    ASSERT_TRUE(layer_info_pad_to_multiple(*info, false, 4));
    Bytes out;
    ASSERT_TRUE(write_layer_info(*info, out, false));
    EXPECT_EQ(out.size() % 4, 0u);
}

TEST(LayerInfo, EveryTruncationFailsCleanly) {
    const Bytes bytes = layer_info(2, {record(2, {}), record(2, {})}, 2);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto r = read_layer_info(ByteView(bytes).first(n), false);
        if (r) {
            // Only cuts inside trailing padding may still parse.
            EXPECT_GE(n, bytes.size() - 1);
        } else {
            EXPECT_EQ(r.error().kind, PsdError::Kind::UnexpectedEnd) << n;
        }
    }
}

}  // namespace
}  // namespace lf::psd
