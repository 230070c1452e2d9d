// Text engine: layout of a long mixed-script box paragraph beside plain
// HarfBuzz shaping of its runs; rendering 200 lines beside FreeType rendering
// and blending the same glyphs; warm optical-kerning look-ups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include "text/layout.h"
#include "text/optical_kern_measure.h"
#include "text/render.h"

namespace {

using namespace lf;
using namespace lf::text;

constexpr const char* kNotoSans = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
constexpr const char* kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";

FontSystem& bench_system() {
    static FontSystem* s = [] {
        auto* sys = new FontSystem{FontLibrary::with_builtin_fonts(), {}};
        for (const char* f : {kNotoSans, kNotoArabic, kNotoHebrew}) sys->library.register_font_path(f);
        return sys;
    }();
    return *s;
}

// 2,000 words: mostly Latin, every fifth word Arabic, every seventh Hebrew.
std::string mixed_words() {
    const char* latin[] = {"layout", "of", "the", "quick", "brown", "fox", "typography", "kerning", "office"};
    const char* arabic = "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85";
    const char* hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    std::string s;
    for (int i = 0; i < 2000; ++i) {
        if (i) s += ' ';
        s += i % 5 == 4 ? arabic : i % 7 == 6 ? hebrew : latin[i % 9];
    }
    return s;
}

doc::TextContent box_layer(std::string text, float size) {
    doc::TextContent t;
    auto st = doc::CharStyle::with_family("Noto Sans");
    st.size_pt = size;
    doc::ParagraphStyle ps;
    ps.every_line_composer = false;
    t.runs.push_back({text.size(), st});
    t.paragraphs.push_back({text.size(), ps});
    t.text = std::move(text);
    t.shape = doc::BoxText{0, 0, 600, 100000};
    return t;
}

void BM_LayoutMixedParagraph(benchmark::State& state) {
    auto& sys = bench_system();
    const auto layer = box_layer(mixed_words(), 12);
    for (auto _ : state) benchmark::DoNotOptimize(layout_text(sys, layer, 72));
}
BENCHMARK(BM_LayoutMixedParagraph)->Unit(benchmark::kMillisecond);

// The peer: hb_shape of the same text cut into runs of one script each (the
// words and the spaces between them), each with its own font.
void BM_HbShapeRunsOfParagraph(benchmark::State& state) {
    const auto text = mixed_words();
    struct Font {
        hb_blob_t* blob;
        hb_face_t* face;
        hb_font_t* font;
    };
    const auto open = [](const char* path) {
        Font f;
        f.blob = hb_blob_create_from_file(path);
        f.face = hb_face_create(f.blob, 0);
        f.font = hb_font_create(f.face);
        return f;
    };
    Font fonts[3] = {open(kNotoSans), open(kNotoArabic), open(kNotoHebrew)};
    struct Run {
        unsigned start, len;
        int font;
        hb_script_t script;
        hb_direction_t dir;
    };
    std::vector<Run> runs;
    const auto kind = [&](unsigned i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        return c == 0xD8 || c == 0xD9 ? 1 : c == 0xD7 ? 2 : 0;
    };
    for (unsigned i = 0; i < text.size();) {
        const int k = kind(i);
        unsigned j = i + 1;
        while (j < text.size() && (kind(j) == k || (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)) ++j;
        runs.push_back({i, j - i, k, k == 1 ? HB_SCRIPT_ARABIC : k == 2 ? HB_SCRIPT_HEBREW : HB_SCRIPT_LATIN,
                        k == 0 ? HB_DIRECTION_LTR : HB_DIRECTION_RTL});
        i = j;
    }
    hb_buffer_t* buf = hb_buffer_create();
    for (auto _ : state) {
        unsigned glyphs = 0;
        for (const auto& r : runs) {
            hb_buffer_clear_contents(buf);
            hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), r.start, static_cast<int>(r.len));
            hb_buffer_set_direction(buf, r.dir);
            hb_buffer_set_script(buf, r.script);
            hb_shape(fonts[r.font].font, buf, nullptr, 0);
            glyphs += hb_buffer_get_length(buf);
        }
        benchmark::DoNotOptimize(glyphs);
    }
    state.counters["runs"] = static_cast<double>(runs.size());
    hb_buffer_destroy(buf);
    for (auto& f : fonts) {
        hb_font_destroy(f.font);
        hb_face_destroy(f.face);
        hb_blob_destroy(f.blob);
    }
}
BENCHMARK(BM_HbShapeRunsOfParagraph)->Unit(benchmark::kMillisecond);

const TextLayout& two_hundred_lines() {
    static const TextLayout layout = [] {
        std::string text;
        for (int i = 0; i < 200; ++i) text += "The quick brown fox jumps over the lazy dog 0123456789\n";
        auto layer = box_layer(text, 24);
        layer.shape = doc::PointText{};
        return layout_text(bench_system(), layer, 72);
    }();
    return layout;
}

void BM_RenderText200Lines(benchmark::State& state) {
    const auto& layout = two_hundred_lines();
    for (auto _ : state)
        benchmark::DoNotOptimize(render_text(layout, geom::Affine::translate(10, 40), color::kRgba8, AntiAlias::Smooth,
                                             std::nullopt));
    state.counters["glyphs"] = static_cast<double>(layout.glyphs.size());
}
BENCHMARK(BM_RenderText200Lines)->Unit(benchmark::kMillisecond);

// The same with grey-scale hinting (Sharp): hinted outlines per glyph run.
void BM_RenderText200LinesSharp(benchmark::State& state) {
    const auto& layout = two_hundred_lines();
    for (auto _ : state)
        benchmark::DoNotOptimize(render_text(layout, geom::Affine::translate(10, 40), color::kRgba8, AntiAlias::Sharp,
                                             std::nullopt));
}
BENCHMARK(BM_RenderText200LinesSharp)->Unit(benchmark::kMillisecond);

// The peer: FreeType renders each glyph of the same layout unhinted at its
// sub-pixel position and blends it source-over into an f32 RGBA buffer of the
// same rectangle, written into a surface the same way.
void BM_FreeTypeRenderAndBlend200Lines(benchmark::State& state) {
    const auto& layout = two_hundred_lines();
    HintedOutlineCache cache;
    const geom::Rect rect = text_raster_bounds(layout, geom::Affine::translate(10, 40), std::nullopt, 0, cache);
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Face(lib, kNotoSans, 0, &face);
    FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
    const auto w = static_cast<std::size_t>(rect.x1 - rect.x0), h = static_cast<std::size_t>(rect.y1 - rect.y0);
    std::vector<float> buf;
    for (auto _ : state) {
        buf.assign(w * h * 4, 0.0f);
        for (const auto& g : layout.glyphs) {
            if (FT_Load_Glyph(face, g.glyph_id, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            const double x = g.x + 10 - rect.x0, y = g.y + 40 - rect.y0;
            const double fx = std::floor(x), fy = std::floor(y);
            FT_Outline_Translate(&face->glyph->outline, std::lround((x - fx) * 64), -std::lround((y - fy) * 64));
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            const auto& bm = face->glyph->bitmap;
            const int ox = static_cast<int>(fx) + face->glyph->bitmap_left, oy = static_cast<int>(fy) - face->glyph->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r) {
                const int py = oy + static_cast<int>(r);
                if (py < 0 || py >= static_cast<int>(h)) continue;
                for (unsigned c = 0; c < bm.width; ++c) {
                    const int px = ox + static_cast<int>(c);
                    if (px < 0 || px >= static_cast<int>(w)) continue;
                    const float v = bm.buffer[r * static_cast<unsigned>(bm.pitch) + c] / 255.0f;
                    if (v <= 0) continue;
                    float* p = buf.data() + (static_cast<std::size_t>(py) * w + static_cast<std::size_t>(px)) * 4;
                    for (int k = 0; k < 3; ++k) p[k] = p[k] * (1 - v);
                    p[3] = v + p[3] * (1 - v);
                }
            }
        }
        raster::Surface s(color::kRgba8);
        s.write_f32(rect, buf);
        s.prune_default_tiles();
        benchmark::DoNotOptimize(s);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeRenderAndBlend200Lines)->Unit(benchmark::kMillisecond);

void BM_OpticalKernWarm10000Pairs(benchmark::State& state) {
    auto& sys = bench_system();
    const auto* fam = sys.library.find_family("Inter");
    const auto& face = fam->faces[0];
    FontHandle* h = sys.library.open_face(face);
    std::vector<std::uint32_t> glyphs;
    for (char32_t c = 'A'; c <= 'Z'; ++c) glyphs.push_back(h->glyph_index(c));
    for (char32_t c = 'a'; c <= 'z'; ++c) glyphs.push_back(h->glyph_index(c));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (int i = 0; i < 10000; ++i) pairs.emplace_back(glyphs[(i * 7) % glyphs.size()], glyphs[(i * 13 + 5) % glyphs.size()]);
    for (const auto& [a, b] : pairs) optical_kern(sys.optical_kern, face.blob, face.index, {}, a, b);  // warm
    for (auto _ : state) {
        float sum = 0;
        for (const auto& [a, b] : pairs) sum += optical_kern(sys.optical_kern, face.blob, face.index, {}, a, b).value_or(0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OpticalKernWarm10000Pairs)->Unit(benchmark::kMicrosecond);

}  // namespace
