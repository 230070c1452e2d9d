#pragma once
// The complete character and paragraph attribute records of text runs. The
// record applies no range limits of its own; commands that set the values do.
// Both end with an optional link to the named style of the document's style
// sheet they were resolved from.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "core/reflect.h"

namespace lf::doc {

enum class KerningMode : std::uint8_t { Metrics, Optical, Off };
LF_ENUM(KerningMode, Metrics, Optical, Off)

enum class CapsStyle : std::uint8_t { Normal, SmallCaps, AllCaps };
LF_ENUM(CapsStyle, Normal, SmallCaps, AllCaps)

enum class ScriptPosition : std::uint8_t { Normal, Superscript, Subscript };
LF_ENUM(ScriptPosition, Normal, Superscript, Subscript)

// The names other parts of the program use for the same enumerations.
using FontCaps = CapsStyle;
using FontPosition = ScriptPosition;

struct FontFeature {
    // An OpenType feature tag such as "liga".
    std::string tag;
    std::uint16_t value = 0;
    bool operator==(const FontFeature&) const = default;
};
LF_REFLECT(FontFeature, tag, value)

struct FontVariation {
    // A variation-axis tag such as "wght".
    std::string axis;
    float value = 0;
    bool operator==(const FontVariation&) const = default;
};
LF_REFLECT(FontVariation, axis, value)

struct CharStyle {
    std::string font_family;
    std::string font_style;
    std::optional<std::string> postscript_name;
    std::uint16_t weight = 400;
    bool italic = false;
    float size_pt = 12;
    color::Color color = color::Color::rgb(0, 0, 0);
    // Thousandths of an em.
    float tracking = 0;
    // Absent: automatic leading.
    std::optional<float> leading_pt;
    float baseline_shift_pt = 0;
    float horizontal_scale = 1;
    float vertical_scale = 1;
    bool underline = false;
    bool strikethrough = false;
    bool faux_bold = false;
    bool faux_italic = false;
    KerningMode kerning = KerningMode::Metrics;
    // Manual kerning in thousandths of an em.
    float kern = 0;
    CapsStyle caps = CapsStyle::Normal;
    ScriptPosition position = ScriptPosition::Normal;
    bool ligatures = true;
    bool discretionary_ligatures = false;
    std::vector<FontFeature> features;
    std::vector<FontVariation> variations;
    std::optional<std::string> language;
    // Id of the character style of the style sheet this was resolved from.
    std::optional<std::uint32_t> style_sheet;

    // The defaults with the given font family.
    static CharStyle with_family(std::string family) {
        CharStyle s;
        s.font_family = std::move(family);
        return s;
    }
    bool operator==(const CharStyle&) const = default;
};
LF_REFLECT(CharStyle, font_family, font_style, postscript_name, weight, italic, size_pt, color, tracking, leading_pt,
           baseline_shift_pt, horizontal_scale, vertical_scale, underline, strikethrough, faux_bold, faux_italic,
           kerning, kern, caps, position, ligatures, discretionary_ligatures, features, variations, language,
           style_sheet)

enum class ParagraphAlignment : std::uint8_t { Left, Center, Right, JustifyLeft, JustifyCenter, JustifyRight, JustifyAll };
LF_ENUM(ParagraphAlignment, Left, Center, Right, JustifyLeft, JustifyCenter, JustifyRight, JustifyAll)

// The name other parts of the program use for the same enumeration.
using ParagraphAlign = ParagraphAlignment;

enum class TextDirection : std::uint8_t { Auto, Ltr, Rtl };
LF_ENUM(TextDirection, Auto, Ltr, Rtl)

struct ParagraphStyle {
    ParagraphAlignment align = ParagraphAlignment::Left;
    // Points.
    float first_line_indent_pt = 0;
    float start_indent_pt = 0;
    float end_indent_pt = 0;
    float space_before_pt = 0;
    float space_after_pt = 0;
    // Automatic leading as a factor (1.2 = 120 %).
    float auto_leading = 1.2f;
    TextDirection direction = TextDirection::Auto;
    bool hyphenate = false;
    // Every-line composer (false: single-line composer).
    bool every_line_composer = true;
    // Id of the paragraph style of the style sheet this was resolved from.
    std::optional<std::uint32_t> style_sheet;
    bool operator==(const ParagraphStyle&) const = default;
};
LF_REFLECT(ParagraphStyle, align, first_line_indent_pt, start_indent_pt, end_indent_pt, space_before_pt,
           space_after_pt, auto_leading, direction, hyphenate, every_line_composer, style_sheet)

}  // namespace lf::doc
