#include "text/psd_text.h"

#include <gtest/gtest.h>
#include <hb.h>

#include "text/layout.h"
#include "text/render.h"
#include "text/test_fonts.h"
#include "text/text_paths.h"

namespace lf::text {
namespace {

using namespace lf::text::testing;

TEST(PsdText, NumbersAndLineLengths) {
    std::vector<EngineValue> items{EngineValue{std::int64_t{3}}, EngineValue{EngineValue::Name{"x"}}, EngineValue{2.5},
                                   EngineValue{EngineValue::String{"s"}}};
    EXPECT_EQ(engine_numbers(items), (std::vector<double>{3.0, 2.5}));
    EXPECT_TRUE(engine_numbers({}).empty());
    using L = std::vector<std::uint64_t>;
    EXPECT_EQ(utf16_line_lengths("ab"), L{2});
    EXPECT_EQ(utf16_line_lengths("ab\n"), (L{2, 0}));
    EXPECT_EQ(utf16_line_lengths(""), L{0});
    EXPECT_EQ(utf16_line_lengths("\xf0\x9f\x98\x80\xc3\xa9\r\nx"), (L{4, 1}));
}

// The kerning in effect equals the font's pair value from HarfBuzz, in
// thousandths of an em; manual kerning shows as itself.
TEST(PsdText, EffectiveKerning) {
    auto& sys = test_font_system();
    const auto t = layer("AV", style("Noto Sans", 100));
    const auto k = effective_kerning_at(sys, t, 72, 0);
    ASSERT_TRUE(k);
    const auto* fam = sys.library.find_family("Noto Sans");
    FontHandle* h = sys.library.open_face(fam->faces[0]);
    hb_position_t x = 0, y = 0;
    hb_font_get_glyph_kerning_for_direction(h->hb(), h->glyph_index('A'), h->glyph_index('V'), HB_DIRECTION_LTR, &x, &y);
    // GPOS pair adjustment, measured by shaping with and without kerning.
    hb_buffer_t* buf = hb_buffer_create();
    const auto advance = [&](bool kern) {
        hb_buffer_clear_contents(buf);
        hb_buffer_add_utf8(buf, "AV", 2, 0, 2);
        hb_buffer_guess_segment_properties(buf);
        hb_feature_t f{HB_TAG('k', 'e', 'r', 'n'), kern ? 1u : 0u, 0, ~0u};
        hb_shape(h->hb(), buf, &f, 1);
        unsigned n = 0;
        return hb_buffer_get_glyph_positions(buf, &n)[0].x_advance;
    };
    const double pair = advance(true) - advance(false);
    hb_buffer_destroy(buf);
    ASSERT_NE(pair, 0);
    EXPECT_NEAR(*k, pair * 1000.0 / h->metrics().units_per_em, 1e-2);
    auto manual = style("Noto Sans", 100);
    manual.kern = 50;
    manual.kerning = doc::KerningMode::Off;
    EXPECT_NEAR(*effective_kerning_at(sys, layer("AV", manual), 72, 0), 50, 1e-3);
    // A line break after the character, an offset inside a character: nothing.
    EXPECT_FALSE(effective_kerning_at(sys, layer("A\nV", style("Noto Sans", 12)), 72, 0));
    EXPECT_FALSE(effective_kerning_at(sys, layer("\xc3\xa9V", style("Noto Sans", 12)), 72, 1));
    EXPECT_FALSE(effective_kerning_at(sys, layer("AV", style("Noto Sans", 12)), 72, 1));
}

TEST(PsdText, OutlinePaths) {
    auto& sys = test_font_system();
    auto st = style("Inter", 20);
    const auto lay = layout_text(sys, layer("o o", st), 72);
    const auto paths = text_outline_paths(lay, geom::Affine::identity(), std::nullopt);
    ASSERT_EQ(paths.size(), 2u);  // the space has no outline
    int moves = 0, closes = 0;
    for (const auto& e : paths[0]) {
        moves += e.tag == 0;
        closes += e.tag == 4;
    }
    EXPECT_EQ(moves, 2);  // outer and inner contour
    EXPECT_EQ(closes, 2);
    // Faux bold and underline change nothing; faux italic does.
    auto bold = st;
    bold.faux_bold = true;
    bold.underline = true;
    const auto same = text_outline_paths(layout_text(sys, layer("o o", bold), 72), geom::Affine::identity(), std::nullopt);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0][1].points[0].x, paths[0][1].points[0].x);
    auto ital = st;
    ital.faux_italic = true;
    const auto slanted = text_outline_paths(layout_text(sys, layer("o o", ital), 72), geom::Affine::identity(), std::nullopt);
    EXPECT_NE(slanted[0][1].points[0].x, paths[0][1].points[0].x);
    // The outline's box agrees with the raster bounds less their margin.
    double x0 = 1e9, x1 = -1e9;
    for (const auto& p : paths)
        for (const auto& e : p)
            for (int i = 0; i < (e.tag == 4 ? 0 : 1); ++i) {
                x0 = std::min(x0, e.points[0].x);
                x1 = std::max(x1, e.points[0].x);
            }
    HintedOutlineCache cache;
    const auto r = text_raster_bounds(lay, geom::Affine::identity(), std::nullopt, 0, cache);
    EXPECT_GE(x0, r.x0 + 1 - 1e-6);
    EXPECT_LE(x1, r.x1 - 1 + 1e-6);
}

}  // namespace
}  // namespace lf::text

namespace lf::text {
namespace {

EngineValue ed(std::string_view s) {
    EngineCursor c{{reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}, 0};
    return *tokenize_engine_data(c, 0);
}

TEST(PsdText, EngineDocumentHelpers) {
    const auto doc0 = new_engine_document();
    const auto& e = std::get<EngineValue::Dict>(doc0.v).entries;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].first, "EngineDict");
    EXPECT_EQ(e[1].first, "ResourceDict");
    const auto runs = engine_runs(ed("<< /EngineDict << /StyleRun << /RunArray [ /a /b /c ] /RunLengthArray [ 4 6 ] >> >> >>"), "StyleRun");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].start, 4);
    const auto odd = engine_runs(ed("<< /EngineDict << /P << /RunArray [ 1 2 3 4 ] /RunLengthArray [ -5 (x) 2.9 1 ] >> >> >>"), "P");
    ASSERT_EQ(odd.size(), 4u);
    EXPECT_EQ(odd[2].start, 0);
    EXPECT_EQ(odd[3].start, 2);
    EXPECT_TRUE(engine_runs(ed("<< /EngineDict << >> >>"), "StyleRun").empty());
    const auto a = std::get<EngineValue::Dict>(ed("<< /A 1 /B 2 >>").v).entries;
    const auto b = std::get<EngineValue::Dict>(ed("<< /B 2 /C 3 >>").v).entries;
    EXPECT_EQ(changed_keys(a, b), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(changed_keys(std::get<EngineValue::Dict>(ed("<< /A 1 >>").v).entries,
                             std::get<EngineValue::Dict>(ed("<< /A 1.00001 >>").v).entries).empty());
    const auto sheets = std::get<EngineValue::Array>(ed("[ << /Name (x) >> /junk << /Name (y) >> ]").v).items;
    EXPECT_EQ(resolve_sheet_index(sheets, ed("<< /Parent 5 /Name (y) >>")), 2u);
    EXPECT_EQ(resolve_sheet_index(sheets, ed("<< /Parent -1 /Name (x) >>")), 0u);
    EXPECT_EQ(resolve_sheet_index(sheets, ed("<< /Parent 1 >>")), 1u);
    EXPECT_EQ(resolve_sheet_index(sheets, ed("<< /Other 1 >>")), std::nullopt);
    EXPECT_EQ(engine_box_bounds(ed("<< /EngineDict << /Rendered << /Shapes << /Children [ << /Cookie << /Photoshop << "
                                   "/BoxBounds [ 0 1.5 /n 300 ] >> >> >> ] >> >> >> >>")),
              (std::vector<double>{0, 1.5, 300}));
    EXPECT_TRUE(engine_box_bounds(ed("<< /EngineDict << /Rendered << /Shapes << /Children [ ] >> >> >> >>")).empty());
    EXPECT_FALSE(engine_text_differs("a\nb", "a\rb\r"));
    EXPECT_TRUE(engine_text_differs("a", "a\r\r"));
    EXPECT_FALSE(engine_text_differs("", "\r"));
}

TEST(PsdText, WarpMeshAndPolyline) {
    const std::array<float, 4> box{0, 0, 100, 50};
    EXPECT_TRUE(text_warp_mesh({"warpArc", 50, 0, 0, true}, box));
    EXPECT_FALSE(text_warp_mesh({"warparc", 50, 0, 0, true}, box));
    EXPECT_FALSE(text_warp_mesh({"warpNone", 50, 0, 0, true}, box));
    EXPECT_FALSE(text_warp_mesh({"warpArc", 0, 0, 0, true}, box));
    const std::vector<std::pair<float, float>> pts{{0, 0}, {0, 0}, {10, 0}, {10, 10}};
    const std::vector<float> lens{0, 0, 10, 20};
    const auto hit = nearest_on_polyline(pts, lens, 4, 3, 0);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position, 4, 1e-5);
    EXPECT_NEAR(hit->distance, 3, 1e-5);
    const auto corner = nearest_on_polyline(pts, lens, 12, -2, 0);  // equally near both segments' end
    EXPECT_NEAR(corner->position, 10, 1e-5);
    EXPECT_FALSE(nearest_on_polyline({{1, 1}}, {0}, 0, 0, 0));
}

}  // namespace
}  // namespace lf::text
