#include "ops/quantize/palette_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/parallel.h"

namespace lf::ops {
namespace {

const std::vector<PaletteColor> kBw{{0, 0, 0}, {255, 255, 255}, {255, 255, 255}};

TEST(PaletteMap, TransparencyAndTies) {
    std::vector<float> px{0.9f, 0.9f, 0.9f, 0.49f, 0.9f, 0.9f, 0.9f, 0.5f};
    std::vector<std::uint8_t> idx(2, 0);
    map_row_to_palette(px, idx, 0, kBw, DitherMode::None, 0.0f, std::uint8_t{7});
    EXPECT_THAT(idx, testing::ElementsAre(7, 1));  // the later white entry is not chosen
    EXPECT_THAT(px, testing::ElementsAre(0, 0, 0, 0, 1, 1, 1, 1));

    std::vector<float> keep{0.3f, 0.2f, 0.1f, 0.0f, 2.0f, 2.0f, 2.0f, 0.25f};
    std::vector<std::uint8_t> idx2(2, 0);
    map_row_to_palette(keep, idx2, 0, kBw, DitherMode::None, 0.0f, std::nullopt);
    EXPECT_THAT(keep, testing::ElementsAre(0.3f, 0.2f, 0.1f, 0.0f, 1, 1, 1, 0.25f));  // clamped before the search
    EXPECT_THAT(idx2, testing::ElementsAre(0, 1));
    EXPECT_THROW(map_row_to_palette(keep, idx2, 0, {}, DitherMode::None, 0.0f, std::nullopt), Panic);
}

TEST(PaletteMap, DitherModes) {
    // Mid grey against black and white: ordered dither gives half of each.
    std::vector<float> grey(16 * 8 * 4);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = (i % 4 == 3) ? 1.0f : 0.5f;
    auto pattern = grey;
    const auto p = map_to_palette(pattern, 16, kBw, {DitherMode::Pattern, 1.0f, std::nullopt});
    EXPECT_EQ(std::count(p.begin(), p.end(), 1), 64);
    auto none = grey;
    auto zero = grey;
    EXPECT_EQ(map_to_palette(none, 16, kBw, {DitherMode::None, 1.0f, std::nullopt}),
              map_to_palette(zero, 16, kBw, {DitherMode::Pattern, 0.0f, std::nullopt}));
    // Noise and diffusion spread the grey too; noise repeats on every run and thread count.
    auto n1 = grey;
    auto n2 = grey;
    std::vector<std::uint8_t> a, b;
    core::with_thread_count(1, [&] { a = map_to_palette(n1, 16, kBw, {DitherMode::Noise, 1.0f, std::nullopt}); });
    core::with_thread_count(16, [&] { b = map_to_palette(n2, 16, kBw, {DitherMode::Noise, 1.0f, std::nullopt}); });
    EXPECT_EQ(a, b);
    auto d = grey;
    const auto diff = map_to_palette(d, 16, kBw, {DitherMode::Diffusion, 1.0f, std::nullopt});
    EXPECT_NEAR(double(std::count(diff.begin(), diff.end(), 1)), 64.0, 4.0);
}

}  // namespace
}  // namespace lf::ops
