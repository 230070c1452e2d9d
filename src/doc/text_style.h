#pragma once
// The complete character and paragraph attribute records of text runs. The
// record applies no range limits of its own; commands that set the values do.
// Both end with an optional link to the named style of the document's style
// sheet they were resolved from.
//
// JSON form (stored text records, type command results, style-sheet attribute
// objects): an object keyed by field name, every field written (absent
// optionals as null) except an absent `style_sheet`; in value trees floats are
// widened exactly to doubles and null when not finite, in stored text a NaN is
// 0 and an infinity the largest finite f32. Read from an object (missing keys take
// defaults, unknown keys are skipped) or from an array of the values in field
// order; enumerations by variant name or as a one-key object whose value is
// null. Failures carry the JSON reader's messages.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "color/color.h"
#include "core/reflect.h"
#include "records/record.h"

namespace lf::doc {

// A style that cannot be read or merged: the display text is the reader's
// message or the merge's own ("unknown style attribute x").
struct StyleError {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const StyleError&) const = default;
};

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
    // The JSON object form (never fails).
    nlohmann::json serialize() const;
    static std::expected<CharStyle, StyleError> deserialize(const nlohmann::json& value);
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

    // The JSON object form (never fails).
    nlohmann::json serialize() const;
    static std::expected<ParagraphStyle, StyleError> deserialize(const nlohmann::json& value);
    bool operator==(const ParagraphStyle&) const = default;
};
LF_REFLECT(ParagraphStyle, align, first_line_indent_pt, start_indent_pt, end_indent_pt, space_before_pt,
           space_after_pt, auto_leading, direction, hyphenate, every_line_composer, style_sheet)

// Every key may be left out (or left off the end of the array form); an absent
// style link is not written.
LF_RECORD_JSON(CharStyle, all_defaulted(), field(&Self::style_sheet).skip_if_none())
LF_RECORD_JSON(ParagraphStyle, all_defaulted(), field(&Self::style_sheet).skip_if_none())

// ---- attribute objects of the style sheet ---------------------------------------

// The style's JSON form without "style_sheet": the attributes a style sets.
nlohmann::json style_attributes(const CharStyle& style);
nlohmann::json style_attributes(const ParagraphStyle& style);

// A new record: `base` written to its JSON form, each entry of `overrides`
// (ascending key order, "style_sheet" skipped) replacing the value of the same
// key, and the result read back. A key the form does not have fails with
// "unknown style attribute {key}" (the smallest such key) before anything is
// read; bad values fail with the reader's message. Empty overrides give `base`
// written and read back. The base's style link passes through unchanged.
std::expected<CharStyle, StyleError> apply_style_overrides(const CharStyle& base, const nlohmann::json& overrides);
std::expected<ParagraphStyle, StyleError> apply_style_overrides(const ParagraphStyle& base,
                                                                const nlohmann::json& overrides);

}  // namespace lf::doc
