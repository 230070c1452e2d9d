#include "doc/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace lf::doc {
namespace {

CharStyle family(const char* f) { return CharStyle::with_family(f); }

std::vector<std::uint64_t> lengths(const std::vector<TextRun>& runs) {
    std::vector<std::uint64_t> out;
    for (const auto& r : runs) out.push_back(r.len);
    return out;
}

TEST(TextRuns, NormalisedToCharacterBoundaries) {
    TextContent t;
    t.text = "a\xC3\xA9" "bcd";  // 6 bytes, the second character takes two
    t.runs = {{2, family("A")}, {10, family("B")}, {3, family("C")}};
    const auto runs = t.style_runs();
    EXPECT_EQ(lengths(runs), (std::vector<std::uint64_t>{3, 3}));
    EXPECT_EQ(runs[0].style.font_family, "A");
    EXPECT_EQ(runs[1].style.font_family, "B");

    struct Case {
        std::string text;
        std::vector<std::uint64_t> stored;
        std::vector<std::uint64_t> expected;
    };
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {"abc", {1, 1}, {1, 2}},                              // short lists: the last run grows
        {"abc", {0, 0, 3}, {3}},                              // zero-length runs vanish
        {"abc", {huge, huge}, {3}},                           // lengths saturate
        {"\xE6\x97\xA5\xE6\x9C\xAC", {1, 1, 1, 1}, {3, 3}},   // no run ends inside a character
        {"\xF0\x9F\x98\x80x", {2, 1, 1}, {4, 1}},
        {"\x80\x80\x80", {1}, {3}},                           // stray continuation bytes: never past the end
        {"ab\xC3", {2, 1}, {2, 1}},                           // a truncated character at the end
    };
    for (const auto& c : cases) {
        TextContent tc;
        tc.text = c.text;
        for (auto len : c.stored) tc.runs.push_back({len, family("x")});
        EXPECT_EQ(lengths(tc.style_runs()), c.expected);
        std::uint64_t total = 0;
        for (auto l : lengths(tc.style_runs())) total += l;
        EXPECT_EQ(total, c.text.size());
    }
}

TEST(TextRuns, EmptyTextAndDefaults) {
    TextContent t;
    ParagraphStyle right;
    right.align = ParagraphAlignment::Right;
    t.paragraphs = {{5, right}, {2, ParagraphStyle{}}};
    const auto p = t.paragraph_runs();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].len, 0u);
    EXPECT_EQ(p[0].style.align, ParagraphAlignment::Right);

    TextContent u;
    u.text = "\xC3\xA9";
    u.font_family = "Serif";
    u.size_pt = 30;
    u.color = color::Color::rgb(0, 0, 1);
    const auto r = u.style_runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].len, 2u);
    EXPECT_EQ(r[0].style.font_family, "Serif");
    EXPECT_EQ(r[0].style.size_pt, 30.0f);
    EXPECT_EQ(r[0].style.color, color::Color::rgb(0, 0, 1));
    EXPECT_EQ(r[0].style.weight, 400);
    const auto q = u.paragraph_runs();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].style, ParagraphStyle{});
    EXPECT_EQ(q[0].style.auto_leading, 1.2f);
}

TEST(TextRuns, SummaryFollowsTheFirstRun) {
    TextContent t;
    t.font_family = "Old";
    t.sync_summary();
    EXPECT_EQ(t.font_family, "Old");
    CharStyle s = family("New");
    s.size_pt = 18;
    s.color = color::Color::gray(0.5f);
    t.runs = {{1, s}, {1, family("Other")}};
    t.sync_summary();
    EXPECT_EQ(t.font_family, "New");
    EXPECT_EQ(t.size_pt, 18.0f);
    EXPECT_EQ(t.color, color::Color::gray(0.5f));
}

}  // namespace
}  // namespace lf::doc
