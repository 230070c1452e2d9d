#pragma once
// The shaping properties of one character style run, in the text forms the
// shaping layer reads (CSS-style lists).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/text_style.h"

namespace lf::text {

enum class VerticalClass : std::uint8_t { Sideways = 0, Upright = 1, Alternate = 2 };

struct StyleRunBrush {
    std::uint32_t run = 0;
    VerticalClass vertical = VerticalClass::Sideways;
    bool operator==(const StyleRunBrush&) const = default;
};

struct RunStyleProperties {
    std::string font_stack;  // "\"Family\", \"Inter\", ..., sans-serif"
    float font_size = 0.01f;
    std::uint16_t font_weight = 400;
    bool italic = false;
    std::vector<std::string> font_features;    // "\"kern\" 0"
    std::vector<std::string> font_variations;  // "\"wght\" 700"
    float letter_spacing = 0;
    bool underline = false;
    bool strikethrough = false;
    StyleRunBrush brush;
    std::optional<std::string> locale;
};

// kern 0 (font kerning off unless Metrics with no manual kern), liga/clig 0,
// dlig 1, smcp 1, then the style's own four-letter features.
std::vector<std::string> run_font_features(const doc::CharStyle& style);

RunStyleProperties run_style_properties(const doc::CharStyle& style, float scale,
                                        const std::vector<std::string>& families, std::uint32_t run_index);

// A well-formed BCP 47 language tag (letters, digits and hyphens, first subtag 2..8 letters).
bool is_language_tag(std::string_view tag);

// Four ASCII bytes.
bool is_four_char_tag(std::string_view tag);

}  // namespace lf::text
