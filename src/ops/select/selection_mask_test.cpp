#include "ops/select/selection_mask.h"

#include <gtest/gtest.h>

#include "color/pixel_format.h"

namespace lf::ops::select {
namespace {

std::optional<raster::Surface> square_selection(geom::Rect r, float value = 1.0f) {
    raster::Surface s = empty_selection_surface();
    s.fill_rect(r, std::span<const float>(&value, 1));
    return s;
}

std::uint8_t byte_at(const std::optional<raster::Surface>& s, std::int32_t x, std::int32_t y) {
    if (!s) return 0;
    return s->read_interleaved({x, y, x + 1, y + 1})[0];
}

TEST(ToByte, QuantisesClampsAndTreatsNanAsZero) {
    struct Case { float in; int out; } const cases[] = {
        {0.3f, 77}, {0.0f, 0}, {1.0f, 255}, {-2.0f, 0}, {7.0f, 255}, {std::nanf(""), 0}, {0.5f, 128}};
    for (const Case& c : cases) EXPECT_EQ(to_byte(c.in), c.out) << c.in;
}

TEST(SelectionCoverage, ReadsBytesDefaultAndOtherFormats) {
    EXPECT_EQ(selection_coverage_in_rect(std::nullopt, {0, 0, 3, 2}), std::vector<float>(6, 0.0f));
    EXPECT_TRUE(selection_coverage_in_rect(square_selection({0, 0, 4, 4}), {5, 5, 5, 9}).empty());
    // A tile boundary and negative coordinates: (-1, 0) lies in tile column -1.
    auto s = square_selection({-1, 0, 1, 1}, 0.6f);
    const std::vector<float> c = selection_coverage_in_rect(s, {-2, 0, 2, 1});
    ASSERT_EQ(c.size(), 4u);
    EXPECT_FLOAT_EQ(c[0], 0.0f);
    EXPECT_FLOAT_EQ(c[1], 153.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[2], 153.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[3], 0.0f);
    // Grey with alpha in 16 bits: the first channel through the general path.
    raster::Surface g16(color::PixelFormat{color::ColorMode::Grayscale, color::SampleType::U16, true});
    const float px[2] = {0.25f, 1.0f};
    g16.fill_rect({0, 0, 2, 1}, px);
    const std::vector<float> c16 = selection_coverage_in_rect(g16, {0, 0, 2, 1});
    ASSERT_EQ(c16.size(), 2u);
    EXPECT_NEAR(c16[1], 0.25f, 1e-4);
}

TEST(MaskBytesToSurface, CreatesOnlyTilesWithSelectedBytes) {
    const geom::Rect rect{250, 0, 600, 2};  // spans tile columns 0..2
    std::vector<std::uint8_t> bytes(350 * 2, 0);
    bytes[300] = 200;  // x = 550, row 0: tile column 2
    const raster::Surface s = mask_bytes_to_surface(bytes, rect);
    EXPECT_EQ(s.tile_bounds(), (geom::Rect{512, 0, 768, 256}));
    EXPECT_EQ(byte_at(s, 550, 0), 200);
    const raster::Surface none = selection_from_coverage(std::vector<float>(4, 0.0f), {0, 0, 2, 2});
    EXPECT_TRUE(none.tile_bounds().is_empty());
}

TEST(CombineSelectionMask, ModesOverTheRectangle) {
    const auto current = square_selection({0, 0, 4, 4}, 0.5f);  // byte 128
    const geom::Rect rect{2, 0, 6, 1};
    const std::vector<float> fresh{0.3f, 0.3f, 0.3f, 0.3f};  // byte 77
    struct Case { SelectionMode mode; int at2; int at5; int outside; } const cases[] = {
        {SelectionMode::Replace, 77, 77, 0},
        {SelectionMode::Add, 128, 77, 0},
        {SelectionMode::Subtract, 51, 0, 0},
        {SelectionMode::Intersect, 77, 0, 0},
    };
    for (const Case& c : cases) {
        const auto out = combine_selection_mask(current, fresh, rect, c.mode);
        EXPECT_EQ(byte_at(out, 2, 0), c.at2) << int(c.mode);
        EXPECT_EQ(byte_at(out, 5, 0), c.at5) << int(c.mode);
        EXPECT_EQ(byte_at(out, 0, 2), c.outside) << int(c.mode);  // dropped outside rect in every mode
    }
    // Add quantises the new value first: 0.3 becomes 77/255 before the maximum.
    const auto low = square_selection({0, 0, 1, 1}, 76.0f / 255.0f);
    EXPECT_EQ(byte_at(combine_selection_mask(low, std::vector<float>{0.3f}, {0, 0, 1, 1}, SelectionMode::Add), 0, 0), 77);
    EXPECT_FALSE(combine_selection_mask(current, std::vector<float>(16, 1.0f), {0, 0, 4, 4}, SelectionMode::Subtract));
    EXPECT_FALSE(combine_selection_mask(current, fresh, {}, SelectionMode::Replace));
}

TEST(CombineSelectionBytes, ModesKeepOrDropOutsideTheRegion) {
    const auto current = square_selection({0, 0, 4, 4});
    const MaskRegion region{{2, 2, 6, 3}, {255, 255, 100, 0}};
    // Add and Subtract keep the selection outside the region, Intersect drops it.
    const auto add = combine_selection_bytes(current, &region, SelectionMode::Add);
    EXPECT_EQ(byte_at(add, 0, 0), 255);
    EXPECT_EQ(byte_at(add, 4, 2), 100);
    const auto sub = combine_selection_bytes(current, &region, SelectionMode::Subtract);
    EXPECT_EQ(byte_at(sub, 0, 0), 255);
    EXPECT_EQ(byte_at(sub, 2, 2), 0);
    const auto inter = combine_selection_bytes(current, &region, SelectionMode::Intersect);
    EXPECT_EQ(byte_at(inter, 0, 0), 0);
    EXPECT_EQ(byte_at(inter, 3, 2), 255);
    EXPECT_EQ(byte_at(inter, 4, 2), 0);
    // Nothing left is no selection.
    const MaskRegion zeros{{0, 0, 2, 1}, {0, 0}};
    EXPECT_FALSE(combine_selection_bytes(std::nullopt, &zeros, SelectionMode::Replace));
    EXPECT_FALSE(combine_selection_bytes(std::nullopt, &region, SelectionMode::Subtract));
    EXPECT_TRUE(combine_selection_bytes(std::nullopt, &region, SelectionMode::Add));
    const MaskRegion all{{0, 0, 4, 4}, std::vector<std::uint8_t>(16, 255)};
    EXPECT_FALSE(combine_selection_bytes(current, &all, SelectionMode::Subtract));
    // The current selection is never changed.
    EXPECT_EQ(byte_at(current, 2, 2), 255);
}

TEST(MaskBounds, SmallestRectangleOfSelectedBytes) {
    EXPECT_EQ(mask_bounds({{10, 20, 13, 22}, {0, 0, 0, 0, 9, 0}}), (geom::Rect{11, 21, 12, 22}));
    EXPECT_TRUE(mask_bounds({{0, 0, 2, 1}, {0, 0}}).is_empty());
}

}  // namespace
}  // namespace lf::ops::select
