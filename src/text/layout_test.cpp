#include "text/layout.h"

#include <cmath>
#include <random>
#include <set>

#include <fribidi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "text/optical_kern_measure.h"
#include "text/run_properties.h"
#include "text/test_fonts.h"

namespace lf::text {
namespace {

using namespace lf::text::testing;

struct PeerGlyph {
    std::uint32_t g;
    double dx, dy, ax;
};

std::vector<PeerGlyph> hb_shape_peer(const char* font, const std::string& text, const std::string& features,
                                     const char* lang, const char* dir) {
    std::string cmd = std::string("hb-shape --no-glyph-names -O json --font-file=") + font + " --language=" + lang +
                      " --direction=" + dir;
    if (!features.empty()) cmd += " --features='" + features + "'";
    cmd += " --text='" + text + "'";
    const auto out = run_command(cmd);
    std::vector<PeerGlyph> glyphs;
    const auto j = nlohmann::json::parse(out, nullptr, false);
    if (!j.is_array()) return glyphs;
    for (const auto& g : j) glyphs.push_back({g["g"], g["dx"], g["dy"], g["ax"]});
    return glyphs;
}

// One line, one run: glyph ids and pen positions equal hb-shape's for the same
// font, features, language and direction (font units; size = units per em).
TEST(LayoutPeer, RunsMatchHbShape) {
    struct Case {
        const char* name;
        const char* font;
        const char* family;
        std::string text;
        const char* lang;
        const char* dir;
        std::string peer_features;
        void (*setup)(doc::CharStyle&);
    };
    const Case cases[] = {
        {"latin kerning", kNotoSans, "Noto Sans", "AVAWAY Toy", "en", "ltr", "", [](doc::CharStyle&) {}},
        {"latin ligatures", kNotoSans, "Noto Sans", "office fluff", "en", "ltr", "", [](doc::CharStyle&) {}},
        {"ligatures off", kNotoSans, "Noto Sans", "office fluff", "en", "ltr", "liga=0,clig=0",
         [](doc::CharStyle& s) { s.ligatures = false; }},
        {"kerning off", kNotoSans, "Noto Sans", "AVAWAY", "en", "ltr", "kern=0",
         [](doc::CharStyle& s) { s.kerning = doc::KerningMode::Off; }},
        {"small caps", kNotoSans, "Noto Sans", "Small Caps", "en", "ltr", "smcp=1",
         [](doc::CharStyle& s) { s.caps = doc::CapsStyle::SmallCaps; }},
        {"arabic", kNotoArabic, "Noto Sans Arabic", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85", "ar", "rtl", "",
         [](doc::CharStyle&) {}},
        {"hebrew", kNotoHebrew, "Noto Sans Hebrew", "\xd7\xa9\xd6\xb8\xd7\x81\xd7\x9c\xd7\x95\xd6\xb9\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", "he", "rtl", "",
         [](doc::CharStyle&) {}},
    };
    auto& sys = test_font_system();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cs = style(c.family, 1000);
        cs.language = c.lang;
        c.setup(cs);
        const auto peer = hb_shape_peer(c.font, c.text, c.peer_features, c.lang, c.dir);
        ASSERT_FALSE(peer.empty());
        const auto lay = layout_text(sys, layer(c.text, cs), 72);
        ASSERT_EQ(lay.runs.size(), 1u);
        const auto* face = sys.library.find_family(c.family);
        ASSERT_NE(face, nullptr);
        const float upem = sys.library.open_face(face->faces[0])->metrics().units_per_em;
        const double k = 1000.0 / upem;  // pixels per font unit
        ASSERT_EQ(lay.glyphs.size(), peer.size());
        double pen = 0;
        for (std::size_t i = 0; i < peer.size(); ++i) {
            EXPECT_EQ(lay.glyphs[i].glyph_id, peer[i].g) << i;
            EXPECT_NEAR(lay.glyphs[i].x, (pen + peer[i].dx) * k, 0.01) << i;
            EXPECT_NEAR(lay.glyphs[i].y, -peer[i].dy * k, 0.01) << i;
            pen += peer[i].ax;
        }
    }
    // The features reached shaping: small caps and ligatures change the glyphs.
    auto plain = style("Noto Sans", 20);
    auto caps = plain;
    caps.caps = doc::CapsStyle::SmallCaps;
    EXPECT_NE(layout_text(sys, layer("Caps", plain), 72).glyphs[1].glyph_id,
              layout_text(sys, layer("Caps", caps), 72).glyphs[1].glyph_id);
    auto no_liga = plain;
    no_liga.ligatures = false;
    EXPECT_LT(layout_text(sys, layer("office", plain), 72).glyphs.size(),
              layout_text(sys, layer("office", no_liga), 72).glyphs.size());
}

// Variation coordinates reach shaping: advances equal hb-shape's at the same axis values.
TEST(LayoutPeer, VariableFontMatchesHbShape) {
    FontSystem sys{FontLibrary{}, {}};
    const char* font = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";
    sys.library.register_font_path(font);
    for (const float w : {300.0f, 700.0f}) {
        auto cs = style("Inter", 2048);
        cs.language = "en";
        cs.variations.push_back({"wght", w});
        const auto lay = layout_text(sys, layer("Wave", cs), 72);
        ASSERT_EQ(lay.runs.size(), 1u);
        EXPECT_FALSE(lay.runs[0].coords.empty());
        const auto out = run_command(std::string("hb-shape --no-glyph-names -O json --language=en --font-file=") + font +
                                     " --variations=wght=" + std::to_string(static_cast<int>(w)) + " --text=Wave");
        const auto j = nlohmann::json::parse(out);
        ASSERT_EQ(j.size(), lay.glyphs.size());
        const float upem = sys.library.open_face(sys.library.find_family("Inter")->faces[0])->metrics().units_per_em;
        double pen = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            EXPECT_EQ(lay.glyphs[i].glyph_id, j[i]["g"].get<std::uint32_t>());
            EXPECT_NEAR(lay.glyphs[i].x, (pen + j[i]["dx"].get<double>()) * 2048 / upem, 0.01);
            pen += j[i]["ax"].get<double>();
        }
    }
}

std::vector<std::uint64_t> visual_starts(const TextLayout& lay, std::size_t line) {
    std::vector<std::uint64_t> v;
    for (const auto& c : lay.clusters)
        if (c.line == line) v.push_back(c.text_start);
    return v;
}

// The visual order of a mixed line equals FriBidi's reordering of the same text.
TEST(LayoutPeer, MixedDirectionOrderMatchesFribidi) {
    const std::string texts[] = {
        "abc \xd7\x90\xd7\x91\xd7\x92 def",
        "\xd7\x90\xd7\x91\xd7\x92 abc 123 \xd7\x93\xd7\x94",
        "one \xd8\xa7\xd8\xab\xd9\x86\xd8\xa7\xd9\x86 (two) three",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const auto lay = layout_text(test_font_system(), layer(text, style("Noto Sans", 20)), 72);
        // FriBidi's visual order over characters, mapped to byte offsets.
        std::vector<FriBidiChar> u(text.size());
        const auto n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()), u.data());
        std::vector<FriBidiStrIndex> v2l(static_cast<std::size_t>(n));
        std::vector<FriBidiChar> vis(static_cast<std::size_t>(n));
        FriBidiParType base = FRIBIDI_PAR_ON;
        ASSERT_TRUE(fribidi_log2vis(u.data(), n, &base, vis.data(), nullptr, v2l.data(), nullptr));
        std::vector<std::uint64_t> byte_of;
        for (std::size_t i = 0, b = 0; i < static_cast<std::size_t>(n); ++i) {
            byte_of.push_back(b);
            const auto c = u[i];
            b += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        }
        std::vector<std::uint64_t> expected;
        for (auto l : v2l) expected.push_back(byte_of[static_cast<std::size_t>(l)]);
        EXPECT_EQ(visual_starts(lay, 0), expected);
    }
}

// Box lines start at ICU line-break boundaries, each fits the width, and the
// next word would not have fitted.
TEST(LayoutPeer, GreedyBreaksAtIcuOpportunities) {
    const std::string text =
        "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. Sphinx of black quartz, "
        "judge my vow!";
    doc::ParagraphStyle ps;
    ps.every_line_composer = false;
    const float width = 160;
    const auto lay = layout_text(test_font_system(), layer(text, style("Noto Sans", 14), ps, doc::BoxText{0, 0, width, 1000}), 72);
    ASSERT_GT(lay.lines.size(), 3u);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> bi(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    const auto u = icu::UnicodeString::fromUTF8(text);  // ASCII: UTF-16 index = byte offset
    bi->setText(u);
    std::set<std::uint64_t> opps;
    for (auto p = bi->first(); p != icu::BreakIterator::DONE; p = bi->next()) opps.insert(static_cast<std::uint64_t>(p));
    for (std::size_t i = 0; i < lay.lines.size(); ++i) {
        const auto& l = lay.lines[i];
        EXPECT_TRUE(opps.contains(l.text_start)) << i;
        EXPECT_LE(l.x1 - l.x0, width + 0.01f) << i;
        if (i + 1 < lay.lines.size()) {
            // The next line's first word would overflow this line.
            const auto next_start = lay.lines[i + 1].text_start;
            const auto next_opp = *opps.upper_bound(next_start);
            float extra = 0;
            for (const auto& c : lay.clusters)
                if (c.text_start >= l.text_start && c.text_start < std::min<std::uint64_t>(next_opp, text.size()))
                    extra += c.advance;
            // Trailing spaces of the word do not count.
            for (auto b = next_opp; b > next_start && text[b - 1] == ' '; --b)
                for (const auto& c : lay.clusters)
                    if (c.text_start == b - 1) extra -= c.advance;
            EXPECT_GT(extra, width) << i;
        }
    }
}

TEST(Layout, PointAlignment) {
    struct Case {
        doc::ParagraphAlignment align;
        float indent;
        float expected;  // x0 in units of the line advance w (plus the indent)
    };
    const auto base = layout_text(test_font_system(), layer("Hello", style("Inter", 20)), 72);
    ASSERT_EQ(base.lines.size(), 1u);
    const float w = base.lines[0].x1 - base.lines[0].x0;
    using A = doc::ParagraphAlignment;
    for (const auto& c : {Case{A::Center, 0, -0.5f}, Case{A::Right, 0, -1}, Case{A::Left, 10, 0},
                          Case{A::JustifyCenter, 0, -0.5f}, Case{A::JustifyRight, 0, -1}}) {
        doc::ParagraphStyle ps;
        ps.align = c.align;
        ps.start_indent_pt = c.indent;
        ps.first_line_indent_pt = 7;  // no effect on point text
        const auto lay = layout_text(test_font_system(), layer("Hello", style("Inter", 20), ps), 72);
        EXPECT_NEAR(lay.lines[0].x0, c.expected * w + c.indent, 1e-3) << static_cast<int>(c.align);
        EXPECT_NEAR(lay.glyphs[0].x, lay.lines[0].x0, 2.0);
    }
}

TEST(Layout, BoxAlignmentAndJustification) {
    using A = doc::ParagraphAlignment;
    const std::string text = "aaa bbb ccc ddd eee fff ggg hhh iii jjj";
    const float W = 100;
    for (const auto align : {A::Left, A::Center, A::Right, A::JustifyLeft, A::JustifyAll}) {
        doc::ParagraphStyle ps;
        ps.align = align;
        ps.every_line_composer = false;
        const auto lay = layout_text(test_font_system(), layer(text, style("Inter", 12), ps, doc::BoxText{10, 5, W, 500}), 72);
        ASSERT_GT(lay.lines.size(), 1u);
        for (std::size_t i = 0; i < lay.lines.size(); ++i) {
            const auto& l = lay.lines[i];
            const bool last = i + 1 == lay.lines.size();
            switch (align) {
                case A::Left: EXPECT_NEAR(l.x0, 10, 1e-3); break;
                case A::Right: EXPECT_NEAR(l.x1, 10 + W, 1e-3); break;
                case A::Center: EXPECT_NEAR((l.x0 + l.x1) / 2, 10 + W / 2, 1e-3); break;
                case A::JustifyLeft:
                    EXPECT_NEAR(l.x0, 10, 1e-3);
                    if (!last) EXPECT_NEAR(l.x1, 10 + W, 1e-3);
                    else EXPECT_LT(l.x1, 10 + W - 1);
                    break;
                default:  // JustifyAll: the last line is spread as well
                    EXPECT_NEAR(l.x0, 10, 1e-3);
                    EXPECT_NEAR(l.x1, 10 + W, 1e-3) << i;
                    break;
            }
        }
    }
}

TEST(Layout, LeadingBaselinesAndEmptyText) {
    auto& sys = test_font_system();
    // Empty text: one line at baseline 0 with 0.8 / 0.2 of the size.
    auto empty = layout_text(sys, layer("", style("Inter", 10)), 72);
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.lines[0].baseline, 0);
    EXPECT_TRUE(empty.glyphs.empty());
    EXPECT_TRUE(empty.clusters.empty());
    // A 20 pt line below a 10 pt line (soft break) with auto leading 1.2: 24 below.
    doc::TextContent t = layer("small\x03" "BIG", style("Inter", 10));
    t.runs = {{6, style("Inter", 10)}, {3, style("Inter", 20)}};
    const auto lay = layout_text(sys, t, 72);
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_NEAR(lay.lines[1].baseline - lay.lines[0].baseline, 24, 1e-4);
    EXPECT_EQ(lay.lines[0].text_end, 5u);
    EXPECT_EQ(lay.lines[1].text_start, 6u);
    // Resolution 144 doubles sizes and leading.
    const auto lay2 = layout_text(sys, t, 144);
    EXPECT_NEAR(lay2.lines[1].baseline - lay2.lines[0].baseline, 48, 1e-4);
    EXPECT_NEAR(lay2.runs[0].font_size, 20, 1e-5);
    // A trailing line break gives a final empty line; paragraph gaps between paragraphs only.
    doc::ParagraphStyle ps;
    ps.space_before_pt = 5;
    ps.space_after_pt = 7;
    const auto paras = layout_text(sys, layer("one\ntwo\n", style("Inter", 10), ps), 72);
    ASSERT_EQ(paras.lines.size(), 3u);
    EXPECT_EQ(paras.lines[2].paragraph, 2u);
    EXPECT_EQ(paras.lines[2].text_start, 8u);
    EXPECT_NEAR(paras.lines[1].baseline, 12 + 12, 1e-4);
    // Explicit leading wins when larger.
    auto lead = style("Inter", 10);
    lead.leading_pt = 30;
    const auto led = layout_text(sys, layer("a\x03" "b", lead), 72);
    EXPECT_NEAR(led.lines[1].baseline, 30, 1e-4);
}

TEST(Layout, StylesCapsAndDirectionMarks) {
    auto& sys = test_font_system();
    auto sup = style("Inter", 12);
    sup.position = doc::ScriptPosition::Superscript;
    auto lay = layout_text(sys, layer("x", sup), 72);
    EXPECT_NEAR(lay.styles[0].size_pt, 6.996f, 1e-4);
    EXPECT_NEAR(lay.styles[0].baseline_shift_pt, 3.996f, 1e-4);
    // All caps keeps byte lengths: é -> É, ß -> SS, U+0149 unchanged.
    auto caps = style("Noto Sans", 12);
    caps.caps = doc::CapsStyle::AllCaps;
    const auto upper = layout_text(sys, layer("a\xc3\xa9\xc3\x9f\xc5\x89", caps), 72);
    const auto plain = layout_text(sys, layer("A\xc3\x89SS\xc5\x89", style("Noto Sans", 12)), 72);
    ASSERT_EQ(upper.glyphs.size(), plain.glyphs.size());
    for (std::size_t i = 0; i < plain.glyphs.size(); ++i) EXPECT_EQ(upper.glyphs[i].glyph_id, plain.glyphs[i].glyph_id);
    // Direction marks leave no cluster and no offset inside the mark.
    for (const auto dir : {doc::TextDirection::Ltr, doc::TextDirection::Rtl}) {
        doc::ParagraphStyle ps;
        ps.direction = dir;
        const auto l = layout_text(sys, layer("ab c", style("Inter", 12), ps), 72);
        EXPECT_EQ(l.clusters.size(), 4u);
        for (const auto& c : l.clusters) EXPECT_LE(c.text_end, 4u);
        EXPECT_EQ(l.lines[0].text_start, 0u);
        EXPECT_EQ(l.lines[0].text_end, 4u);
    }
    // A zero size lays out at 0.01 pixels; one style per run.
    auto zero = style("Inter", 0);
    lay = layout_text(sys, layer("zz", zero), 72);
    EXPECT_NEAR(lay.runs[0].font_size, 0.01f, 1e-6);
    // A family the library lacks falls through the stack.
    lay = layout_text(sys, layer("abc", style("No Such Family", 12)), 72);
    ASSERT_EQ(lay.runs.size(), 1u);
    EXPECT_FALSE(lay.runs[0].font.empty());
}

TEST(Layout, ManualKerningAndHorizontalScale) {
    auto& sys = test_font_system();
    const auto base = layout_text(sys, layer("abc", style("Inter", 20)), 72);
    auto kerned = style("Inter", 20);
    kerned.kern = -50;
    kerned.kerning = doc::KerningMode::Off;
    const auto k = layout_text(sys, layer("abc", kerned), 72);
    auto off = style("Inter", 20);
    off.kerning = doc::KerningMode::Off;
    const auto o = layout_text(sys, layer("abc", off), 72);
    ASSERT_EQ(k.clusters.size(), 3u);
    EXPECT_NEAR(k.clusters[0].advance, o.clusters[0].advance - 1, 1e-4);
    EXPECT_NEAR(k.clusters[1].advance, o.clusters[1].advance - 1, 1e-4);
    EXPECT_NEAR(k.clusters[2].advance, o.clusters[2].advance, 1e-4);  // the last cluster has none
    EXPECT_NEAR(k.lines[0].x1 - k.lines[0].x0, o.lines[0].x1 - o.lines[0].x0 - 2, 1e-3);
    auto wide = style("Inter", 20);
    wide.horizontal_scale = 2;
    const auto wd = layout_text(sys, layer("abc", wide), 72);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(wd.clusters[i].advance, 2 * base.clusters[i].advance, 1e-3);
    EXPECT_NEAR(wd.glyphs[2].x, 2 * base.glyphs[2].x, 1e-3);
}

TEST(Layout, OpticalKerning) {
    auto& sys = test_font_system();
    const auto* inter = sys.library.find_family("Inter");
    const auto& face = inter->faces[0];
    FontHandle* h = sys.library.open_face(face);
    const auto o = h->glyph_index('o');
    // A pair measuring exactly like the reference gives -3.3.
    const auto same = optical_kern(sys.optical_kern, face.blob, face.index, {}, o, o);
    ASSERT_TRUE(same);
    EXPECT_NEAR(*same, -3.3f, 1e-3);
    // A V against an A tightens; a space has nothing to measure.
    const auto av = optical_kern(sys.optical_kern, face.blob, face.index, {}, h->glyph_index('A'), h->glyph_index('V'));
    ASSERT_TRUE(av);
    EXPECT_LT(*av, -30);
    EXPECT_FALSE(optical_kern(sys.optical_kern, face.blob, face.index, {}, h->glyph_index(' '), o));
    // In a layout at 12 pt the term for small type is added: (v + 11 ln(95/15)) / 1000 x size.
    auto st = style("Inter", 12);
    st.kerning = doc::KerningMode::Optical;
    const auto lay = layout_text(sys, layer("oo o", st), 72);
    auto off = style("Inter", 12);
    off.kerning = doc::KerningMode::Off;
    const auto plain = layout_text(sys, layer("oo o", off), 72);
    const float q = 11.0f * std::log(95.0f / 15.0f);
    EXPECT_NEAR(lay.clusters[0].advance - plain.clusters[0].advance, (-3.3f + q) / 1000.0f * 12, 1e-4);
    EXPECT_NEAR(lay.clusters[1].advance, plain.clusters[1].advance, 1e-5);  // before a space
}

// The composer's choice equals the best of all break sets found by brute force.
TEST(Layout, ComposerAgainstBruteForce) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<ComposerItem> items;
        float x = 0;
        const int words = 2 + static_cast<int>(rng() % 7);
        for (int w = 0; w < words; ++w) {
            const int letters = 1 + static_cast<int>(rng() % 5);
            for (int l = 0; l < letters; ++l) {
                const float adv = 5.0f + static_cast<float>(rng() % 5);
                items.push_back({x, adv, false, l == 0 && w > 0});
                x += adv;
            }
            if (w + 1 < words) {
                items.push_back({x, 4, true, false});
                x += 4;
            }
        }
        const float W = 30.0f + static_cast<float>(rng() % 60);
        const float F = static_cast<float>(rng() % 3) * 4.0f;
        const auto got = compose_lines(items, W, F);
        // Brute force over subsets of candidates.
        const std::size_t n = items.size();
        std::vector<std::size_t> cand{0};
        for (std::size_t k = 1; k < n; ++k)
            if (items[k].break_before) cand.push_back(k);
        cand.push_back(n);
        const auto X = [&](std::size_t k) { return k < n ? items[k].x : x; };
        const std::size_t inner = cand.size() - 2;
        double best = std::numeric_limits<double>::infinity();
        for (std::uint32_t mask = 0; mask < (1u << inner); ++mask) {
            std::vector<std::size_t> ends{0};
            for (std::size_t b = 0; b < inner; ++b)
                if (mask & (1u << b)) ends.push_back(cand[b + 1]);
            ends.push_back(n);
            double cost = 0;
            bool fits = true;
            for (std::size_t l = 0; l + 1 < ends.size(); ++l) {
                std::size_t K = ends[l + 1];
                while (K - 1 > ends[l] && items[K - 1].is_space) --K;
                const double g = l == 0 ? F : 0;
                const double w = static_cast<double>(X(K)) - X(ends[l]);
                if (w > W - g + 0.01) fits = false;
                if (l + 2 < ends.size()) cost += (W - g - w) * (W - g - w);
            }
            if (fits) best = std::min(best, cost);
        }
        if (!std::isfinite(best)) {
            EXPECT_FALSE(got) << round;
            continue;
        }
        ASSERT_TRUE(got) << round;
        // Rebuild the cost of the composer's lines from its maximum advances.
        double cost = 0;
        std::size_t start = 0;
        for (std::size_t l = 0; l < got->size(); ++l) {
            const double g = l == 0 ? F : 0;
            // The line ends at the last candidate whose trimmed width fits the maximum.
            std::size_t end = start;
            for (auto c : cand) {
                if (c <= start) continue;
                std::size_t K = c;
                while (K - 1 > start && items[K - 1].is_space) --K;
                if (g + X(K) - X(start) <= (*got)[l]) end = c;
            }
            ASSERT_GT(end, start);
            std::size_t K = end;
            while (K - 1 > start && items[K - 1].is_space) --K;
            if (end < n) cost += (W - g - (X(K) - X(start))) * (W - g - (X(K) - X(start)));
            start = end;
        }
        EXPECT_EQ(start, n) << round;
        EXPECT_NEAR(cost, best, 1e-6) << round;
    }
    EXPECT_FALSE(compose_lines({{0, 5, false, false}}, 100, 0));
}

TEST(Layout, ComposerEvensLines) {
    const std::string text = "aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv ww xx";
    doc::ParagraphStyle greedy, composed;
    greedy.every_line_composer = false;
    composed.every_line_composer = true;
    const doc::BoxText box{0, 0, 90, 1000};
    const auto g = layout_text(test_font_system(), layer(text, style("Inter", 12), greedy, box), 72);
    const auto c = layout_text(test_font_system(), layer(text, style("Inter", 12), composed, box), 72);
    const auto slack = [&](const TextLayout& l) {
        double s = 0;
        for (std::size_t i = 0; i + 1 < l.lines.size(); ++i) s += std::pow(90 - (l.lines[i].x1 - l.lines[i].x0), 2);
        return s;
    };
    EXPECT_LE(slack(c), slack(g) + 1e-3);
    for (const auto& l : c.lines) EXPECT_LE(l.x1 - l.x0, 90.01f);
}

TEST(Layout, TextOnPath) {
    auto& sys = test_font_system();
    auto t = layer("ABCDEFGH", style("Inter", 20));
    const auto flat = layout_text(sys, t, 72);
    doc::TextPath path;
    path.segments.push_back({{{0, 0}, {160, 0}, {320, 0}, {480, 0}}});
    path.start = 0.5f;
    t.path = path;
    const auto bent = layout_text(sys, t, 72);
    ASSERT_EQ(bent.glyphs.size(), flat.glyphs.size());
    EXPECT_EQ(bent.glyphs[0].kind, GlyphKind::OnPath);
    EXPECT_NEAR(bent.glyphs[0].x, 240 + flat.glyphs[0].x, 1e-2);
    EXPECT_NEAR(bent.glyphs[0].y, 0, 1e-3);
    // Past the end of an open path glyphs are dropped; a degenerate path changes nothing.
    path.start = 0.99f;
    t.path = path;
    EXPECT_LT(layout_text(sys, t, 72).glyphs.size(), flat.glyphs.size());
    path.segments = {{{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}};
    t.path = path;
    EXPECT_EQ(layout_text(sys, t, 72).glyphs[0].kind, GlyphKind::Horizontal);
    const auto samples = sample_text_path(doc::TextPath{{{{{0, 0}, {0, 0}, {100, 0}, {100, 0}}}}, true, 0});
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->points.size(), 49u);
    const auto wrapped = point_on_path(*samples, 150);
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(wrapped->x, 50, 1e-2);
}

// Faces unused for 128 paragraphs are closed mid-layout; later paragraphs
// that need them again open them anew and lay out the same.
TEST(Layout, LongTextsReopenClosedFaces) {
    FontSystem sys{FontLibrary::with_builtin_fonts(), {}};
    sys.library.register_font_path(kNotoHebrew);
    std::string text;
    for (int i = 0; i < 300; ++i) text += (i % 150 == 0) ? "\xd7\x90\xd7\x91\n" : "ab\n";
    const auto lay = layout_text(sys, layer(text, style("Inter", 12)), 72);
    const auto alone = layout_text(sys, layer("\xd7\x90\xd7\x91", style("Inter", 12)), 72);
    ASSERT_EQ(lay.lines.size(), 301u);
    std::vector<std::uint32_t> hebrew;
    for (const auto& g : lay.glyphs)
        if (lay.runs[g.run].font == alone.runs[0].font) hebrew.push_back(g.glyph_id);
    ASSERT_EQ(hebrew.size(), 4u);
    EXPECT_EQ(hebrew[2], alone.glyphs[0].glyph_id);
    EXPECT_EQ(hebrew[3], alone.glyphs[1].glyph_id);
}

TEST(Layout, BoxBaselinesAndOverflow) {
    auto& sys = test_font_system();
    // The first baseline sits the height of the font's d below the box's top.
    const auto l = layout_text(sys, layer("abc", style("Noto Sans", 20), {}, doc::BoxText{5, 10, 200, 100}), 72);
    FontHandle* h = sys.library.open_face(sys.library.find_family("Noto Sans")->faces[0]);
    const float d_top = *h->glyph_top(h->glyph_index('d')) * 20 / h->metrics().units_per_em;
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_NEAR(l.lines[0].baseline, 10 + d_top, 1e-4);
    EXPECT_NEAR(l.lines[0].x0, 5, 1e-4);
    // Lines whose baseline falls more than 0.5 below the box are dropped with the rest of their paragraph.
    doc::ParagraphStyle ps;
    ps.every_line_composer = false;
    const auto cut = layout_text(sys, layer("one two three four five six seven", style("Noto Sans", 20), ps,
                                            doc::BoxText{0, 0, 60, 50}), 72);
    ASSERT_FALSE(cut.lines.empty());
    for (const auto& line : cut.lines) EXPECT_LE(line.baseline, 50.5f);
    EXPECT_LT(cut.lines.back().text_end, 33u);
    // A vertical layer with a path ignores the path.
    auto v = layer("\xe4\xb8\xad", style("Noto Sans CJK JP", 20));
    v.orientation = doc::TextOrientation::Vertical;
    v.path = doc::TextPath{{{{{0, 0}, {10, 0}, {20, 0}, {30, 0}}}}, false, 0};
    EXPECT_EQ(layout_text(sys, v, 72).glyphs[0].kind, GlyphKind::Upright);
}

TEST(Layout, RunStyleProperties) {
    auto s = style("Fo\"o\\", 10);
    s.weight = 0;
    s.italic = true;
    s.tracking = 100;
    s.faux_bold = true;
    s.kerning = doc::KerningMode::Optical;
    s.ligatures = false;
    s.discretionary_ligatures = true;
    s.caps = doc::CapsStyle::SmallCaps;
    s.features = {{"ss01", 1}, {"toolong", 1}};
    s.variations = {{"wght", 650.5f}, {"bad", 1}};
    s.language = "de-CH";
    const auto p = run_style_properties(s, 2, {"Inter", "Noto Sans"}, 3);
    EXPECT_EQ(p.font_stack, "\"Foo\", \"Inter\", \"Noto Sans\", sans-serif");
    EXPECT_EQ(p.font_size, 20);
    EXPECT_EQ(p.font_weight, 1);
    EXPECT_TRUE(p.italic);
    EXPECT_EQ(p.font_features, (std::vector<std::string>{"\"kern\" 0", "\"liga\" 0", "\"clig\" 0", "\"dlig\" 1",
                                                         "\"smcp\" 1", "\"ss01\" 1"}));
    EXPECT_EQ(p.font_variations, std::vector<std::string>{"\"wght\" 650.5"});
    EXPECT_NEAR(p.letter_spacing, 100.0f / 1000 * 20 + 0.02685546875f * 20, 1e-6);
    EXPECT_EQ(p.brush, (StyleRunBrush{3, VerticalClass::Sideways}));
    EXPECT_EQ(p.locale, "de-CH");
    s.language = "not a tag!";
    s.weight = 5000;
    const auto q = run_style_properties(s, 1, {}, 0);
    EXPECT_EQ(q.locale, std::nullopt);
    EXPECT_EQ(q.font_weight, 1000);
}

TEST(Layout, ParagraphRanges) {
    using R = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(paragraph_ranges(""), (R{{0, 0}}));
    EXPECT_EQ(paragraph_ranges("a\nb"), (R{{0, 2}, {2, 3}}));
    EXPECT_EQ(paragraph_ranges("a\r\nb\rc\n"), (R{{0, 3}, {3, 5}, {5, 7}, {7, 7}}));
}

// Random texts and styles never crash and keep every offset inside the text.
TEST(Layout, FuzzedInputsLayOutSafely) {
    std::mt19937 rng(42);
    const char* pieces[] = {"a", " ", "\n", "\r", "\x03", "\xd7\x90", "\xd8\xb3", "\xe4\xb8\xad", "\xcc\x81", "-",
                            "\xe2\x80\x8f", "\xff", "\xf0\x9f\x98\x80", "\t", "ffi", "\xc2\xa0"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
        auto cs = style(round % 3 ? "Inter" : "Nope", static_cast<float>(rng() % 40) - 5);
        cs.kerning = static_cast<doc::KerningMode>(rng() % 3);
        cs.caps = static_cast<doc::CapsStyle>(rng() % 3);
        cs.tracking = static_cast<float>(rng() % 200) - 100;
        if (round % 7 == 0) cs.size_pt = std::numeric_limits<float>::quiet_NaN();
        doc::ParagraphStyle ps;
        ps.align = static_cast<doc::ParagraphAlignment>(rng() % 7);
        ps.direction = static_cast<doc::TextDirection>(rng() % 3);
        ps.every_line_composer = rng() % 2;
        doc::TextShape shape = doc::PointText{};
        if (round % 2) shape = doc::BoxText{0, 0, static_cast<float>(rng() % 100), static_cast<float>(rng() % 100)};
        auto t = layer(text, cs, ps, shape);
        if (round % 5 == 0) t.runs = {{1, cs}, {1000, cs}};  // lengths beyond the text
        const auto lay = layout_text(test_font_system(), t, round % 4 == 0 ? 0.0f : 300.0f);
        for (const auto& c : lay.clusters) {
            EXPECT_LE(c.text_start, c.text_end);
            EXPECT_LE(c.text_end, text.size());
            EXPECT_LT(c.line, lay.lines.size());
        }
        for (const auto& g : lay.glyphs) EXPECT_LT(g.run, lay.runs.size());
        for (const auto& l : lay.lines) EXPECT_LE(l.text_end, text.size());
    }
}

}  // namespace
}  // namespace lf::text
