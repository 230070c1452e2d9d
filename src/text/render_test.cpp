#include "text/render.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include "text/layout.h"
#include "text/rasterizer.h"
#include "text/test_fonts.h"

namespace lf::text {
namespace {

using namespace lf::text::testing;

void rect_path(Rasterizer& r, double x0, double y0, double x1, double y1, bool clockwise = true) {
    if (clockwise) {
        r.draw_line(x0, y0, x1, y0);
        r.draw_line(x1, y0, x1, y1);
        r.draw_line(x1, y1, x0, y1);
        r.draw_line(x0, y1, x0, y0);
    } else {
        r.draw_line(x0, y0, x0, y1);
        r.draw_line(x0, y1, x1, y1);
        r.draw_line(x1, y1, x1, y0);
        r.draw_line(x1, y0, x0, y0);
    }
}

TEST(Rasterizer, Shapes) {
    struct Case {
        const char* name;
        std::uint64_t w, h;
        void (*draw)(Rasterizer&);
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"unit square at (2,1)", 4, 3, [](Rasterizer& r) { rect_path(r, 2, 1, 3, 2); },
         {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"half pixels", 2, 1, [](Rasterizer& r) { rect_path(r, 0.5, 0, 1.5, 1); }, {0.5f, 0.5f}},
        {"triangle", 2, 2,
         [](Rasterizer& r) {
             r.draw_line(0, 0, 2, 0);
             r.draw_line(2, 0, 0, 2);
             r.draw_line(0, 2, 0, 0);
         },
         {1, 0.5f, 0.5f, 0}},
        {"past the right edge", 3, 2, [](Rasterizer& r) { rect_path(r, 1, 0, 9, 1); }, {0, 1, 1, 0, 0, 0}},
        {"above and left", 2, 2, [](Rasterizer& r) { rect_path(r, -5, -5, 1, 1); }, {1, 0, 0, 0}},
        {"same direction saturates", 1, 1,
         [](Rasterizer& r) {
             rect_path(r, 0, 0, 1, 1);
             rect_path(r, 0, 0, 1, 1);
         },
         {1}},
        {"opposite directions cancel", 1, 1,
         [](Rasterizer& r) {
             rect_path(r, 0, 0, 1, 1);
             rect_path(r, 0, 0, 1, 1, false);
         },
         {0}},
        {"non-finite segments", 2, 1,
         [](Rasterizer& r) {
             r.draw_line(0, 0, NAN, 1);
             r.draw_line(0, 0, 1, INFINITY);
         },
         {0, 0}},
        {"empty buffer", 0, 3, [](Rasterizer& r) { rect_path(r, 0, 0, 1, 1); }, {}},
    };
    for (const auto& c : cases) {
        Rasterizer r(c.w, c.h);
        c.draw(r);
        const auto cov = r.accumulate();
        ASSERT_EQ(cov.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < cov.size(); ++i) EXPECT_NEAR(cov[i], c.expected[i], 1e-6) << c.name << " " << i;
    }
}

// Rounding residue of one row never reaches the next: pixels away from any
// outline stay exactly 0 however many rows the outlines cross.
TEST(Rasterizer, NoDriftAcrossRows) {
    Rasterizer r(64, 400);
    for (int i = 0; i < 300; ++i) {
        const double y = 0.37 * i;
        r.draw_line(3.1, y, 17.3 + 0.013 * i, y + 0.71);
        r.draw_line(17.3 + 0.013 * i, y + 0.71, 3.1, y);
        r.draw_line(5.3, y + 0.1, 11.7, y + 3.9);
        r.draw_line(11.7, y + 3.9, 2.9, y + 2.2);
        r.draw_line(2.9, y + 2.2, 5.3, y + 0.1);
    }
    const auto cov = r.accumulate();
    for (std::size_t y = 0; y < 400; ++y)
        for (std::size_t x = 20; x < 64; ++x) ASSERT_EQ(cov[y * 64 + x], 0.0f) << x << "," << y;
    for (std::size_t i = 300 * 64; i < cov.size(); ++i) ASSERT_EQ(cov[i], 0.0f) << i;
}

TextLayout one_glyph(const FontBlob& font, std::uint32_t glyph, float size, float x, float y, doc::CharStyle st = {}) {
    TextLayout l;
    GlyphRun run;
    run.font = font;
    run.font_size = size;
    l.runs.push_back(run);
    PlacedGlyph g;
    g.glyph_id = glyph;
    g.x = x;
    g.y = y;
    l.glyphs.push_back(g);
    st.color = color::Color::rgb(0, 0, 0);
    l.styles.push_back(st);
    return l;
}

float alpha_at(const RenderedText& r, std::int32_t x, std::int32_t y) {
    std::array<float, 4> px{};
    r.surface.pixel_f32(x, y, px);
    return px[3];
}

// Unhinted Smooth coverage of single glyphs against FreeType's grey
// rasteriser (no hinting, same sub-pixel origin). FreeType flattens curves to
// within 1/16 pixel, so it is compared twice: rendering at the glyph's size
// (its flattening shows along curves), and rendering at 8x the size reduced
// by 8 x 8 box averages (its flattening error shrinks to 1/128 pixel).
TEST(RenderPeer, SmoothCoverageMatchesFreeType) {
    struct Case {
        const char* font;
        char32_t ch;
        float size;
        double ox, oy;
    };
    const Case cases[] = {{kDejaVu, U'I', 24, 10.25, 30.5},
                          {kDejaVu, U'o', 24, 10.25, 30.5},
                          {kNotoSans, U'g', 24, 10.3, 30.6},
                          {kNotoSans, U'@', 13.5, 5.75, 20.2},
                          {"/usr/share/fonts/opentype/inter/Inter-Regular.otf", U'a', 31, 7.5, 40.25},
                          {kDejaVu, U'&', 40, 3.1, 50.9}};
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(static_cast<int>(c.ch)));
        auto blob = map_font_file(c.font);
        ASSERT_TRUE(blob);
        auto h = FontHandle::open(*blob, 0);
        const auto gid = h->glyph_index(c.ch);
        const auto r = render_text(one_glyph(*blob, gid, c.size, static_cast<float>(c.ox), static_cast<float>(c.oy)),
                                   geom::Affine::identity(), color::kRgbaF32, AntiAlias::Smooth, std::nullopt);
        ASSERT_FALSE(r.bounds.is_empty());
        FT_Face face;
        ASSERT_EQ(FT_New_Face(lib, c.font, 0, &face), 0);
        for (const int factor : {1, 8}) {
            FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(c.size * 64 * factor)), 72, 72);
            ASSERT_EQ(FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            FT_Outline_Translate(&face->glyph->outline, std::lround(c.ox * 64 * factor), -std::lround(c.oy * 64 * factor));
            ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
            const auto& bm = face->glyph->bitmap;
            const int bl = face->glyph->bitmap_left, bt = face->glyph->bitmap_top;
            const auto ft_at = [&](int X, int Y) -> float {
                const int col = X - bl, row = Y + bt;
                if (col < 0 || row < 0 || col >= static_cast<int>(bm.width) || row >= static_cast<int>(bm.rows)) return 0;
                return bm.buffer[row * bm.pitch + col] / 255.0f;
            };
            double sum = 0, worst = 0;
            std::size_t n = 0;
            for (int y = r.bounds.y0; y < r.bounds.y1; ++y) {
                for (int x = r.bounds.x0; x < r.bounds.x1; ++x) {
                    float ft = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx) ft += ft_at(x * factor + dx, y * factor + dy);
                    ft /= static_cast<float>(factor * factor);
                    const double d = std::fabs(alpha_at(r, x, y) - ft);
                    worst = std::max(worst, d);
                    sum += d;
                    ++n;
                }
            }
            if (factor == 8) {
                EXPECT_LE(worst, 0.02);
                EXPECT_LE(sum / static_cast<double>(n), 0.002);
            } else {
                EXPECT_LE(worst, 0.125);  // FreeType flattens cubics more coarsely still
                EXPECT_LE(sum / static_cast<double>(n), 0.01);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
}

FontBlob inter_blob_for_none() {
    return test_font_system().library.find_family("Inter")->faces[0].blob;
}

TextLayout bars(std::vector<std::pair<Decoration, color::Color>> items) {
    TextLayout l;
    for (auto& [d, c] : items) {
        doc::CharStyle st;
        st.color = c;
        d.style = static_cast<std::uint32_t>(l.styles.size());
        l.styles.push_back(st);
        l.decorations.push_back(d);
    }
    return l;
}

std::array<float, 4> pixel(const RenderedText& r, std::int32_t x, std::int32_t y) {
    std::array<float, 4> px{};
    r.surface.pixel_f32(x, y, px);
    return px;
}

TEST(Render, TwoColoursCompositeInOrder) {
    const auto red = color::Color::rgb(1, 0, 0), blue = color::Color::rgb(0, 0, 1);
    const auto r = render_text(bars({{{10, 10, 10.5f, 11}, red}, {{10, 10, 10.5f, 11}, blue}}), geom::Affine::identity(),
                               color::kRgbaF32, AntiAlias::Smooth, std::nullopt);
    const auto px = pixel(r, 10, 10);
    EXPECT_NEAR(px[0], 1.0f / 3, 1e-5);
    EXPECT_NEAR(px[1], 0, 1e-6);
    EXPECT_NEAR(px[2], 2.0f / 3, 1e-5);
    EXPECT_NEAR(px[3], 0.75f, 1e-5);
    // A later colour covering the earlier one fully takes the pixel.
    const auto full = render_text(bars({{{10, 10, 12, 12}, red}, {{10, 10, 12, 12}, blue}}), geom::Affine::identity(),
                                  color::kRgbaF32, AntiAlias::Smooth, std::nullopt);
    EXPECT_EQ(pixel(full, 11, 11), (std::array<float, 4>{0, 0, 1, 1}));
}

TEST(Render, CoverageTransfers) {
    struct Case {
        AntiAlias aa;
        float cover;  // of pixel (10, 10)
        float alpha;  // colour opacity
        float expected;
    };
    const Case cases[] = {
        {AntiAlias::None, 0.49f, 1, 0},      {AntiAlias::None, 0.5f, 1, 1},
        {AntiAlias::None, 0.8f, 0.6f, 0.6f}, {AntiAlias::Strong, 0.5f, 1, std::pow(0.5f, 0.58f)},
        {AntiAlias::Smooth, 0.5f, 1, 0.5f},  {AntiAlias::Crisp, 0.25f, 1, 0.25f},
        {AntiAlias::Smooth, 1, 0, 0},        {AntiAlias::Smooth, 1, 3, 1},
    };
    for (const auto& c : cases) {
        const auto r = render_text(bars({{{10, 10, 10 + c.cover, 11}, color::Color::rgb(0.2f, 0.4f, 0.6f, c.alpha)}}),
                                   geom::Affine::identity(), color::kRgbaF32, c.aa, std::nullopt);
        EXPECT_NEAR(pixel(r, 10, 10)[3], c.expected, 1e-5) << static_cast<int>(c.aa) << " " << c.cover;
    }
    // NaN colour components write 0.
    const auto r = render_text(bars({{{10, 10, 11, 11}, color::Color::rgb(NAN, 0.5f, NAN)}}), geom::Affine::identity(),
                               color::kRgbaF32, AntiAlias::Smooth, std::nullopt);
    EXPECT_EQ(pixel(r, 10, 10), (std::array<float, 4>{0, 0.5f, 0, 1}));
}

// None: coverage of one colour is all or nothing at the colour's opacity.
TEST(Render, NoneIsBilevel) {
    const auto blob = inter_blob_for_none();
    auto h = FontHandle::open(blob, 0);
    auto lay = one_glyph(blob, h->glyph_index('g'), 17, 3.3f, 20.6f);
    lay.styles[0].color = color::Color::rgb(0.2f, 0.3f, 0.4f, 0.7f);
    const auto r = render_text(lay, geom::Affine::identity(), color::kRgbaF32, AntiAlias::None, std::nullopt);
    const auto px = r.surface.read_f32(r.bounds);
    std::size_t on = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) {
        EXPECT_TRUE(px[i] == 0.0f || std::fabs(px[i] - 0.7f) < 1e-6) << px[i];
        on += px[i] > 0;
    }
    EXPECT_GT(on, 20u);
}

TEST(Render, EmptyAndOversized) {
    const auto empty = render_text(TextLayout{}, geom::Affine::identity(), color::kRgba8, AntiAlias::Smooth, std::nullopt);
    EXPECT_EQ(empty.bounds, geom::Rect{});
    EXPECT_EQ(empty.surface.tile_bounds(), geom::Rect{});
    const auto huge = render_text(bars({{{0, 0, 10, 1}, color::Color::rgb(0, 0, 0)}}), geom::Affine::scale(1e9, 1),
                                  color::kRgba8, AntiAlias::Smooth, std::nullopt);
    EXPECT_EQ(huge.bounds, geom::Rect{});
    HintedOutlineCache cache;
    EXPECT_EQ(text_raster_bounds(bars({{{0, 0, 10, 1}, color::Color::rgb(0, 0, 0)}}), geom::Affine::scale(1e12, 1),
                                 std::nullopt, 0, cache),
              geom::Rect{});
    // A bar alone: its rectangle grown by one pixel.
    EXPECT_EQ(text_raster_bounds(bars({{{10.2f, 3.5f, 19.8f, 4.5f}, color::Color::rgb(0, 0, 0)}}),
                                 geom::Affine::identity(), std::nullopt, 0, cache),
              (geom::Rect{9, 2, 21, 6}));
}

FontBlob inter_blob() {
    auto& sys = test_font_system();
    return sys.library.find_family("Inter")->faces[0].blob;
}

TEST(Render, FauxBoldRadii) {
    const auto blob = inter_blob();
    auto h = FontHandle::open(blob, 0);
    const auto gid = h->glyph_index('l');
    HintedOutlineCache cache;
    const auto id = geom::Affine::identity();
    struct Case {
        float size;
        bool faux;
        bool embolden;
        float radius;
    };
    for (const auto& c : {Case{1000, true, false, 3}, Case{1000, false, true, 18}, Case{10, true, false, 0.2f}}) {
        auto plain = one_glyph(blob, gid, c.size, 100.25f, 1500.5f);
        auto bold = plain;
        bold.styles[0].faux_bold = c.faux;
        bold.runs[0].embolden = c.embolden;
        const auto a = text_raster_bounds(plain, id, std::nullopt, 0, cache);
        const auto b = text_raster_bounds(bold, id, std::nullopt, 0, cache);
        for (const auto d : {a.x0 - b.x0, b.x1 - a.x1, a.y0 - b.y0, b.y1 - a.y1}) {
            EXPECT_GE(d, std::floor(c.radius) - 0.0f) << c.size;
            EXPECT_LE(d, std::ceil(c.radius) + 0.0f) << c.size;
        }
    }
}

std::vector<float> pixels_at(const RenderedText& r, geom::Rect rect) { return r.surface.read_f32(rect); }

TEST(Render, SharpSnapping) {
    const auto blob = inter_blob();
    auto h = FontHandle::open(blob, 0);
    const auto gid = h->glyph_index('e');
    const auto render = [&](float size, float x, float y, geom::Affine t = geom::Affine::identity()) {
        return render_text(one_glyph(blob, gid, size, x, y), t, color::kRgbaF32, AntiAlias::Sharp, std::nullopt);
    };
    const geom::Rect area{0, 0, 80, 80};
    // 30 px: the baseline snaps, the horizontal position does not.
    EXPECT_EQ(pixels_at(render(30, 10, 50), area), pixels_at(render(30, 10, 50.3f), area));
    EXPECT_NE(pixels_at(render(30, 10, 50), area), pixels_at(render(30, 10.3f, 50), area));
    // 31 px: both snap.
    EXPECT_EQ(pixels_at(render(31, 10, 50), area), pixels_at(render(31, 10.3f, 50), area));
    // Under a scale the text is not hinted: positions show.
    const auto s = geom::Affine::scale(1.5, 1.5);
    EXPECT_NE(pixels_at(render(30, 10, 30, s), area), pixels_at(render(30, 10, 30.3f, s), area));
}

// Banded rendering gives the pixels of a single band, and untouched space far
// from any glyph stays empty (no tile survives there).
TEST(Render, BandsAgreeAndEmptySpaceStaysEmpty) {
    auto& sys = test_font_system();
    auto st = style("Noto Sans", 30);
    st.underline = true;
    st.faux_bold = true;
    auto t = layer("Wide & bold\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03\x03gap", st);
    const auto lay = layout_text(sys, t, 72);
    const auto tr = geom::Affine::translate(3.25, 40.5);
    for (const auto fmt : {color::kRgbaF32, color::PixelFormat{color::ColorMode::Rgb, color::SampleType::U16, true}}) {
        const auto whole = render_text(lay, tr, fmt, AntiAlias::Smooth, std::nullopt, {1u << 30});
        const auto banded = render_text(lay, tr, fmt, AntiAlias::Smooth, std::nullopt, {1000});
        ASSERT_EQ(whole.bounds, banded.bounds);
        EXPECT_EQ(whole.surface.read_f32(whole.bounds), banded.surface.read_f32(banded.bounds));
        // The rows between the first line and the last are exactly transparent.
        const geom::Rect gap{whole.bounds.x0, 120, whole.bounds.x1, 560};
        const auto px = whole.surface.read_f32(gap);
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](float v) { return v == 0.0f; }));
        EXPECT_FALSE(whole.surface.has_tiles_in({whole.bounds.x0, 256, whole.bounds.x1, 512}));
    }
}

TEST(Render, WarpAndRotationStayInsideBounds) {
    auto& sys = test_font_system();
    const auto lay = layout_text(sys, layer("Warp me", style("Inter", 40)), 72);
    const auto patch = geom::warp_style_mesh(geom::WarpStyle::Arc, 50, 0, 0, false, {0, -40, 160, 10});
    ASSERT_TRUE(patch);
    const double a = 0.5;
    const geom::Affine rot{{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 200, 200}};
    for (const auto& [t, w] : {std::pair{rot, std::optional<geom::WarpPatch>{}}, std::pair{geom::Affine::translate(50, 80), patch}}) {
        const auto r = render_text(lay, t, color::kRgba8, AntiAlias::Sharp, w);
        ASSERT_FALSE(r.bounds.is_empty());
        EXPECT_TRUE(r.bounds.contains(r.surface.content_bounds()));
        EXPECT_FALSE(r.surface.content_bounds().is_empty());
    }
}

}  // namespace
}  // namespace lf::text

namespace lf::text {
namespace {

// Damaged font files: whatever registers lays out and renders without
// crashing, in every mode and in vertical text.
TEST(RenderFuzz, DamagedFontsLayOutAndRender) {
    const char* sources[] = {testing::kNotoSans, "/usr/share/fonts/opentype/inter/Inter-Regular.otf"};
    std::mt19937 rng(99);
    int registered = 0;
    for (int round = 0; round < 200; ++round) {
        std::ifstream in(sources[round % 2], std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const int edits = 1 + static_cast<int>(rng() % 40);
        for (int e = 0; e < edits; ++e) {
            // Damage the tables' directory and data alike.
            const auto pos = (rng() % 2 ? rng() % 512 : rng()) % bytes.size();
            bytes[pos] = static_cast<std::uint8_t>(rng());
        }
        if (round % 7 == 0) bytes.resize(bytes.size() * (rng() % 100) / 100);
        FontSystem sys{FontLibrary{}, {}};
        const auto names = sys.library.register_font_data(std::move(bytes));
        if (names.empty()) continue;
        ++registered;
        auto st = testing::style(names.front(), 24);
        st.kerning = doc::KerningMode::Optical;
        auto t = testing::layer("Hamburgefonstiv 0123 \xc3\xa9 office", st);
        if (round % 3 == 0) t.orientation = doc::TextOrientation::Vertical;
        const auto lay = layout_text(sys, t, 72);
        for (const auto aa : {AntiAlias::None, AntiAlias::Sharp, AntiAlias::Smooth}) {
            const auto r = render_text(lay, geom::Affine::translate(5.5, 30.25), color::kRgba8, aa, std::nullopt);
            if (!r.bounds.is_empty()) {
                EXPECT_TRUE(r.bounds.contains(r.surface.content_bounds()));
            }
        }
    }
    EXPECT_GT(registered, 10);
}

}  // namespace
}  // namespace lf::text

namespace lf::text {
namespace {

TEST(HintedOutlines, CachedPerInstanceAndGlyph) {
    const auto blob = test_font_system().library.find_family("Inter")->faces[0].blob;
    GlyphRun run;
    run.font = blob;
    run.font_size = 20;
    HintedOutlineCache cache;
    const auto* a = hinted_glyph_outline(cache, 2, 0, run, 36);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->empty());
    EXPECT_EQ(hinted_glyph_outline(cache, 2, 0, run, 36), a);  // hinted once
    EXPECT_EQ(hinted_glyph_outline(cache, 2, 7, run, 36), a);  // another run of the same font instance
    EXPECT_EQ(cache.instances.size(), 1u);
    // A run whose font cannot be opened: nothing, remembered.
    GlyphRun broken;
    broken.font = make_font_blob({1, 2, 3});
    broken.font_size = 20;
    EXPECT_EQ(hinted_glyph_outline(cache, 2, 1, broken, 36), nullptr);
    EXPECT_EQ(hinted_glyph_outline(cache, 2, 1, broken, 37), nullptr);
    EXPECT_EQ(cache.instances.size(), 2u);
    EXPECT_EQ(cache.instances[1], nullptr);
}

}  // namespace
}  // namespace lf::text
