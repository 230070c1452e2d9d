#include "psd/composite.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

namespace lf::psd {
namespace {

using K = PsdColorMode::Kind;

PsdFile raw_file(K mode, std::uint16_t channels, std::uint32_t w, std::uint32_t h, std::uint16_t depth, Bytes data) {
    PsdFile f;
    f.color_mode = PsdColorMode::of(mode);
    f.channels = channels;
    f.width = w;
    f.height = h;
    f.depth = depth;
    f.image_data = {Compression::of(Compression::Kind::Raw), std::move(data)};
    return f;
}

Bytes be32(float v) {
    const auto b = std::bit_cast<std::uint32_t>(v);
    return {std::uint8_t(b >> 24), std::uint8_t(b >> 16), std::uint8_t(b >> 8), std::uint8_t(b)};
}

TEST(Composite, PlaneConversionAtEveryDepth) {
    EXPECT_EQ(*plane_to_u8(Bytes{0x80, 0x40}, 1, 10, 1), (Bytes{0, 255, 255, 255, 255, 255, 255, 255, 255, 0}));
    EXPECT_EQ(*plane_to_u8(Bytes{0x80, 0x00, 0xFF, 0xFF, 0x00, 0x80}, 16, 3, 1), (Bytes{128, 255, 0}));
    Bytes floats;
    for (float v : {0.5f, -1.0f, NAN, 2.0f}) {
        const Bytes b = be32(v);
        floats.insert(floats.end(), b.begin(), b.end());
    }
    EXPECT_EQ(*plane_to_u8(floats, 32, 4, 1), (Bytes{128, 0, 0, 255}));
    EXPECT_EQ(plane_to_u8(Bytes{1}, 4, 1, 1).error().message(), "unsupported: depth 4");
}

TEST(Composite, ModesAndAlpha) {
    // CMYK stored inverted: C = M = Y = 255, K = 0 is black; all 255 is white.
    auto cmyk = composite_rgba8(raw_file(K::Cmyk, 4, 2, 1, 8, {255, 255, 255, 255, 255, 255, 0, 255}));
    ASSERT_TRUE(cmyk);
    EXPECT_EQ(cmyk->pixels, (Bytes{0, 0, 0, 255, 255, 255, 255, 255}));

    PsdFile indexed = raw_file(K::Indexed, 1, 1, 1, 8, {0});
    indexed.color_mode_data = {7, 8, 9};
    EXPECT_EQ(composite_rgba8(indexed)->pixels, (Bytes{7, 0, 0, 255}));

    PsdFile rgba = raw_file(K::Rgb, 4, 1, 1, 8, {1, 2, 3, 4});
    EXPECT_TRUE(composite_has_alpha(rgba));
    EXPECT_EQ(composite_rgba8(rgba)->pixels, (Bytes{1, 2, 3, 4}));
    Bytes names;
    write_unicode_units(names, string_to_utf16("Alpha 1"));
    rgba.image_resources.push_back({fourcc("8BIM"), 1045, {}, names});
    EXPECT_FALSE(composite_has_alpha(rgba));
    EXPECT_EQ(composite_rgba8(rgba)->pixels, (Bytes{1, 2, 3, 255}));
    rgba.image_resources.clear();
    rgba.layer_info = LayerInfo{};
    EXPECT_FALSE(composite_has_alpha(rgba));
    rgba.layer_info->merged_alpha = true;
    EXPECT_TRUE(composite_has_alpha(rgba));

    EXPECT_EQ(composite_rgba8(raw_file(K::Lab, 3, 1, 1, 8, {1, 2, 3})).error().message(),
              "unsupported: rgba8 for color mode Lab");
    EXPECT_EQ(composite_rgba8(raw_file(K::Rgb, 2, 1, 1, 8, {1, 2})).error().message(),
              "invalid data: fewer channels than the color mode requires");
    EXPECT_EQ(composite_rgba8(raw_file(K::Rgb, 3, 65536, 32769, 8, {})).error().message(),
              "limit exceeded: RGBA output exceeds MAX_DECODED_BYTES");
}

}  // namespace
}  // namespace lf::psd
