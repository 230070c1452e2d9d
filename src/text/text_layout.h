#pragma once
// A laid-out type layer: every glyph with its font and position, decoration
// bars, one record per line and one per character cluster. Text offsets are
// byte offsets into the layer's UTF-8 text; positions are layout pixels with
// y growing downwards.

#include <cstdint>
#include <vector>

#include "doc/text_style.h"
#include "text/font_data.h"

namespace lf::text {

enum class GlyphKind : std::uint32_t { Horizontal = 0, Upright = 1, Sideways = 2, OnPath = 3 };

struct GlyphRun {
    std::vector<std::int16_t> coords;  // normalised variation coordinates, 2.14
    FontBlob font;
    std::uint32_t font_index = 0;
    float font_size = 0;  // pixels
    float skew = 0;       // synthetic oblique angle, degrees
    bool embolden = false;
};

struct PlacedGlyph {
    GlyphKind kind = GlyphKind::Horizontal;
    float cos = 1;
    float sin = 0;
    std::uint32_t run = 0;
    std::uint32_t glyph_id = 0;
    float x = 0;
    float y = 0;
    std::uint32_t style = 0;
};

struct Decoration {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint32_t style = 0;
};

struct LayoutLine {
    std::uint64_t text_start = 0;
    std::uint64_t text_end = 0;
    std::uint64_t paragraph = 0;
    float baseline = 0;
    float x0 = 0;
    float x1 = 0;
    float ascent = 0;
    float descent = 0;
};

struct LayoutCluster {
    std::uint64_t text_start = 0;
    std::uint64_t text_end = 0;
    std::uint64_t line = 0;
    float x = 0;
    float advance = 0;
    bool rtl = false;
};

struct TextLayout {
    std::vector<GlyphRun> runs;
    std::vector<PlacedGlyph> glyphs;
    std::vector<Decoration> decorations;
    std::vector<LayoutLine> lines;
    std::vector<LayoutCluster> clusters;
    std::vector<doc::CharStyle> styles;
    float scale = 1;
    bool vertical = false;
};

}  // namespace lf::text
