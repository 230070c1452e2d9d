#include "compose/knockout.h"

#include <gtest/gtest.h>

#include <thread>

namespace lf::compose {
namespace {

RgbaF32Buffer solid(const geom::Rect& r, float v, float a = 1.0f) {
    RgbaF32Buffer b = RgbaF32Buffer::transparent(r);
    for (Pixel& p : b.pixels) p = {v, v, v, a};
    return b;
}

const geom::Rect kChunk{0, 0, 4, 3};

TEST(Knockout, NothingWithoutAStartedStack) {
    EXPECT_EQ(knockout::depth(), 0u);
    EXPECT_FALSE(knockout_push(solid(kChunk, 0.5f), true));
    EXPECT_EQ(knockout::depth(), 0u);
    EXPECT_FALSE(knockout_backdrop(doc::Knockout::Shallow, kChunk));
    EXPECT_FALSE(knockout_backdrop(doc::Knockout::Deep, kChunk));
    knockout_pop();  // harmless
}

TEST(Knockout, ShallowAndDeepThroughPassThroughAndIsolatedGroups) {
    const RgbaF32Buffer background = solid(kChunk, 1.0f);
    KnockoutScope chunk(background);
    // A pass-through group directly in the document pushes the accumulator.
    const RgbaF32Buffer acc = solid(kChunk, 0.25f);
    ASSERT_TRUE(knockout_push(acc, false));
    EXPECT_EQ(*knockout_backdrop(doc::Knockout::Deep, kChunk), background);
    EXPECT_EQ(*knockout_backdrop(doc::Knockout::Shallow, kChunk), acc);
    {
        // An isolated group inside it: both reach the group's empty start.
        const RgbaF32Buffer start = RgbaF32Buffer::transparent(kChunk);
        ASSERT_TRUE(knockout_push(start, true));
        EXPECT_EQ(*knockout_backdrop(doc::Knockout::Deep, kChunk), start);
        EXPECT_EQ(*knockout_backdrop(doc::Knockout::Shallow, kChunk), start);
        knockout_pop();
    }
    knockout_pop();
    EXPECT_EQ(*knockout_backdrop(doc::Knockout::Shallow, kChunk), background);
    EXPECT_EQ(knockout::depth(), 1u);
}

TEST(Knockout, PushedPixelsAreCopies) {
    KnockoutScope chunk(solid(kChunk, 0.0f));
    RgbaF32Buffer acc = solid(kChunk, 0.3f);
    ASSERT_TRUE(knockout_push(acc, false));
    acc.pixels[0] = {9, 9, 9, 9};
    EXPECT_EQ(knockout_backdrop(doc::Knockout::Shallow, kChunk)->pixels[0], (Pixel{0.3f, 0.3f, 0.3f, 1}));
}

TEST(Knockout, PartlyCoveredRectangleIsTransparentOutsideTheOverlap) {
    RgbaF32Buffer base = RgbaF32Buffer::transparent(kChunk);
    for (std::size_t i = 0; i < base.pixels.size(); ++i) base.pixels[i] = {static_cast<float>(i), 0, 0, 1};
    KnockoutScope chunk(base);
    const geom::Rect want{2, 1, 6, 3};
    const auto b = knockout_backdrop(doc::Knockout::Deep, want);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->rect, want);
    // Row 1: document x 2, 3 come from base indices 6, 7; x 4, 5 are outside.
    EXPECT_EQ(b->pixels[0], (Pixel{6, 0, 0, 1}));
    EXPECT_EQ(b->pixels[1], (Pixel{7, 0, 0, 1}));
    EXPECT_EQ(b->pixels[2], (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(b->pixels[5], (Pixel{11, 0, 0, 1}));
    EXPECT_EQ(b->pixels[7], (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(knockout_backdrop(doc::Knockout::Shallow, {10, 10, 12, 11})->pixels,
              std::vector<Pixel>(2, Pixel{0, 0, 0, 0}));
}

TEST(Knockout, EveryGroupLevelTheDocumentAllowsGetsItsEntry) {
    KnockoutScope chunk(solid(kChunk, 1.0f));
    for (std::size_t level = 1; level <= kMaxGroupDepth; ++level)
        ASSERT_TRUE(knockout_push(solid(kChunk, 0.5f), level % 2 == 0)) << level;
    EXPECT_FALSE(knockout_push(solid(kChunk, 0.5f), true));
    EXPECT_EQ(knockout::depth(), kKnockoutStackLimit);
    for (std::size_t level = 0; level < kMaxGroupDepth; ++level) knockout_pop();
    EXPECT_EQ(knockout::depth(), 1u);
}

TEST(Knockout, ScopesRestoreTheThreadsStackAndStayOnTheirThread) {
    const RgbaF32Buffer outer_base = solid(kChunk, 0.9f);
    KnockoutScope outer(outer_base);
    ASSERT_TRUE(knockout_push(solid(kChunk, 0.4f), false));
    {
        // Another chunk run on this thread meanwhile starts from its own base.
        const RgbaF32Buffer other = solid(kChunk, 0.1f);
        KnockoutScope inner(other);
        EXPECT_EQ(knockout::depth(), 1u);
        EXPECT_EQ(*knockout_backdrop(doc::Knockout::Shallow, kChunk), other);
        std::size_t seen = 99;
        std::thread([&] { seen = knockout::depth(); }).join();
        EXPECT_EQ(seen, 0u);
    }
    EXPECT_EQ(knockout::depth(), 2u);
    EXPECT_EQ(knockout_backdrop(doc::Knockout::Shallow, kChunk)->pixels[0][0], 0.4f);
    EXPECT_EQ(*knockout_backdrop(doc::Knockout::Deep, kChunk), outer_base);
}

}  // namespace
}  // namespace lf::compose
