#include "doc/slices.h"

#include <gtest/gtest.h>

#include "doc/document.h"

namespace lf::doc {
namespace {

using geom::Rect;

Slice user_slice(std::uint32_t id, Rect r, std::string name = {}) {
    Slice s;
    s.id = id;
    s.rect = r;
    s.name = std::move(name);
    return s;
}

Document doc_named(std::string name, std::vector<Slice> slices) {
    Document d = Document::new_empty(std::move(name), 100, 100, color::ColorMode::Rgb, color::SampleType::U8);
    d.slices.list = std::move(slices);
    return d;
}

TEST(Slices, AutoSlicesAroundGivenRectangles) {
    const Rect canvas{0, 0, 100, 100};
    struct Case {
        std::vector<Rect> given;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {{}, {canvas}},
        {{{20, 20, 50, 50}}, {{0, 0, 100, 20}, {0, 20, 20, 50}, {50, 20, 100, 50}, {0, 50, 100, 100}}},
        // The column right of a tall slice merges down into one slice.
        {{{20, 20, 50, 50}, {60, 0, 80, 100}},
         {{0, 0, 60, 20}, {80, 0, 100, 100}, {0, 20, 20, 50}, {50, 20, 60, 50}, {0, 50, 60, 100}}},
        // Off-canvas and empty rectangles neither cut nor cover.
        {{{200, 200, 300, 300}, {10, 10, 10, 90}}, {canvas}},
        // A rectangle hanging over the edge is clipped for the cuts.
        {{{-10, -10, 30, 30}}, {{30, 0, 100, 30}, {0, 30, 100, 100}}},
        {{canvas}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Slices::auto_slices(canvas, c.given), c.expected);
    EXPECT_TRUE(Slices::auto_slices(Rect{5, 5, 5, 50}, std::vector<Rect>{}).empty());
}

TEST(Slices, ResolveNumbersAndNames) {
    const auto one = Slices::resolve(doc_named("poster.psd", {}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (ResolvedSlice{"poster", std::nullopt, 1, {0, 0, 100, 100}, SliceOrigin::Auto, SliceKind::Image}));

    Slice stored = user_slice(7, {20, 20, 50, 50});
    stored.kind = SliceKind::NoImage;
    const auto set = Slices::resolve(doc_named("my photo.rev2.png", {stored}));
    ASSERT_EQ(set.size(), 5u);
    const Rect rects[] = {{0, 0, 100, 20}, {0, 20, 20, 50}, {20, 20, 50, 50}, {50, 20, 100, 50}, {0, 50, 100, 100}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(set[i].number, i + 1);
        EXPECT_EQ(set[i].rect, rects[i]);
    }
    EXPECT_EQ(set[0].name, "my_photo_rev2_01");
    EXPECT_EQ(set[2].name, "my_photo_rev2_03");  // a stored slice without a name
    EXPECT_EQ(set[2].id, 7u);
    EXPECT_EQ(set[2].origin, SliceOrigin::User);
    EXPECT_EQ(set[2].kind, SliceKind::NoImage);
    EXPECT_EQ(set[3].origin, SliceOrigin::Auto);
}

TEST(Slices, ResolveKeepsStoredNamesAndDropsOffCanvasSlices) {
    // A stored slice whose corner equals an automatic one's comes first.
    const auto set = Slices::resolve(doc_named("a", {user_slice(1, {0, 0, 100, 50}, "header"),
                                                     user_slice(2, {150, 0, 200, 50}, "gone"),
                                                     user_slice(3, {-5, 50, 100, 120})}));
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].name, "header");
    EXPECT_EQ(set[1].rect, (Rect{0, 50, 100, 100}));  // clipped to the canvas
    EXPECT_EQ(set[1].name, "a_02");

    // Numbers of 100 and more keep all their digits.
    std::vector<Slice> many;
    for (std::uint32_t i = 0; i < 100; ++i) many.push_back(user_slice(i + 1, Rect::from_xywh(static_cast<std::int32_t>(i), 0, 1, 1)));
    const auto big = Slices::resolve(doc_named("x", many));
    EXPECT_EQ(big[99].name, "x_100");
    EXPECT_EQ(big[8].name, "x_09");
}

TEST(Slices, BaseNames) {
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"my photo.rev2.png", "my_photo_rev2"},
        {"plain", "plain"},
        {"", "Untitled"},
        {".hidden", "Untitled"},
        {"a-b_c+d.jpg", "a-b_c_d"},
        {"Größe №2 ²½.psd", "Größe__2_²½"},   // Unicode letters and numbers stay, symbols go
        {"日本語.png", "日本語"},
        {"emoji 😀.png", "emoji__"},         // one underscore per character
        {"bad\xff\xfe.png", "bad__"},         // malformed bytes count as characters
    };
    for (const auto& c : cases) EXPECT_EQ(slice_base_name(c.name), c.base) << c.name;
}

TEST(Slices, NextId) {
    Slices s;
    EXPECT_EQ(s.next_id(), 1u);
    s.list = {user_slice(3, {}), user_slice(7, {})};
    EXPECT_EQ(s.next_id(), 8u);
    s.list.push_back(user_slice(0xFFFFFFFFu, {}));
    EXPECT_FALSE(s.next_id());
}

}  // namespace
}  // namespace lf::doc
