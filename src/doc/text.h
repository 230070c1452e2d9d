#pragma once
// Text layers: the text content with its character and paragraph style runs,
// and the document's style sheet of named paragraph and character styles.
//
// Run lengths count bytes of the UTF-8 text. Stored runs are taken as they
// come (from files, commands, PSD import); style_runs() and paragraph_runs()
// give the normalised lists that cover the text exactly, never split a
// character and never read past the end, whatever the stored lengths are.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "color/color.h"
#include "core/reflect.h"
#include "doc/json_value.h"
#include "doc/shared_list.h"
#include "doc/text_style.h"
#include "geom/affine.h"
#include "raster/surface.h"

namespace lf::doc {

struct TextRun {
    std::uint64_t len = 0;
    CharStyle style;
    bool operator==(const TextRun&) const = default;
};
LF_REFLECT(TextRun, len, style)

struct ParagraphRun {
    std::uint64_t len = 0;
    ParagraphStyle style;
    bool operator==(const ParagraphRun&) const = default;
};
LF_REFLECT(ParagraphRun, len, style)

struct PointText {
    bool operator==(const PointText&) const = default;
};
LF_REFLECT(PointText)

// Paragraph text in a frame.
struct BoxText {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const BoxText&) const = default;
};
LF_REFLECT(BoxText, x, y, width, height)

using TextShape = std::variant<PointText, BoxText>;

enum class TextOrientation : std::uint8_t { Horizontal, Vertical };
LF_ENUM(TextOrientation, Horizontal, Vertical)

enum class TextAntialias : std::uint8_t { None, Sharp, Crisp, Strong, Smooth, Windows, WindowsLcd };
LF_ENUM(TextAntialias, None, Sharp, Crisp, Strong, Smooth, Windows, WindowsLcd)

struct TextWarp {
    // PSD style name: "warpNone", "warpArc", ...; the renderer warps only for
    // the names it knows and draws any other text unwarped.
    std::string style = "warpNone";
    // Percent, -100..100.
    float value = 0;
    float horizontal_distortion = 0;
    float vertical_distortion = 0;
    bool horizontal = true;
    bool operator==(const TextWarp&) const = default;
};
LF_REFLECT(TextWarp, style, value, horizontal_distortion, vertical_distortion, horizontal)

using PointF32 = std::array<float, 2>;
// Start point, first control point, second control point, end point.
using TextPathSegment = std::array<PointF32, 4>;

struct TextPath {
    std::vector<TextPathSegment> segments;
    bool closed = false;
    // Where the text begins along the path, as a fraction of its length.
    float start = 0;
    bool operator==(const TextPath&) const = default;
};
LF_REFLECT(TextPath, segments, closed, start)

struct TextContent {
    std::string text;
    // Summary of the first run: family, size in points, colour.
    std::string font_family;
    float size_pt = 12;
    color::Color color = color::Color::rgb(0, 0, 0);
    // Placement of the laid-out text in the document.
    geom::Affine transform;
    // The text as last rendered; the compositor draws it.
    std::optional<raster::Surface> cache;
    // PSD type-layer data kept for export.
    std::optional<SharedBytes> psd_raw;
    std::vector<TextRun> runs;
    std::vector<ParagraphRun> paragraphs;
    TextShape shape;
    TextOrientation orientation = TextOrientation::Horizontal;
    TextAntialias antialias = TextAntialias::Smooth;
    std::optional<TextWarp> warp;
    std::optional<TextPath> path;

    // The character runs normalised to cover `text` exactly (see the file
    // comment); with empty text one run of length 0.
    std::vector<TextRun> style_runs() const;
    std::vector<ParagraphRun> paragraph_runs() const;
    // The CharStyle defaults with this content's family, size and colour.
    CharStyle default_char_style() const;
    // Copies the first run's family, size and colour into the summary fields.
    void sync_summary();
    bool operator==(const TextContent&) const = default;
};

// ---- the style sheet ---------------------------------------------------------

// A named paragraph style: the paragraph attributes it sets and the character
// attributes text in its paragraphs receives, as JSON objects keyed like the
// JSON forms of ParagraphStyle and CharStyle.
struct ParagraphStyleDef {
    std::uint32_t id = 0;
    std::string name;
    JsonValue para_attrs = JsonValue::object();
    JsonValue char_attrs = JsonValue::object();
    bool operator==(const ParagraphStyleDef&) const = default;
};
LF_REFLECT(ParagraphStyleDef, id, name, para_attrs, char_attrs)

struct CharacterStyleDef {
    std::uint32_t id = 0;
    std::string name;
    JsonValue attrs = JsonValue::object();
    bool operator==(const CharacterStyleDef&) const = default;
};
LF_REFLECT(CharacterStyleDef, id, name, attrs)

inline constexpr std::string_view kBasicParagraphName = "Basic Paragraph";
// The character-style name that stands for "no character style".
inline constexpr std::string_view kNoCharacterStyleName = "None";

enum class StyleKind : std::uint8_t { Paragraph, Character };

// The document's style sheet. A concrete style is the record's defaults with
// attribute objects applied one after another, later ones winning key by key:
// paragraph styles take the basic style's para_attrs, then the named
// paragraph style's; character styles take the basic style's char_attrs, the
// paragraph style's char_attrs, then the character style's attrs. A failing
// application is skipped whole. Paragraph id 0 is the basic style; look-ups
// take the first entry with a matching id; missing ids resolve as if none was
// given.
struct TextStyles {
    std::vector<CharacterStyleDef> character;
    std::vector<ParagraphStyleDef> paragraph;
    // Applied under every paragraph and character style; id 0.
    ParagraphStyleDef basic{0, std::string(kBasicParagraphName), JsonValue::object(), JsonValue::object()};
    // Raw PSD style-sheet data, carried unchanged.
    std::optional<JsonValue> psd_raw;

    const ParagraphStyleDef* find_paragraph(std::uint32_t id) const;
    const CharacterStyleDef* find_character(std::uint32_t id) const;

    // The link is the id when it is not 0 and names a paragraph style.
    ParagraphStyle resolve_paragraph_style(std::optional<std::uint32_t> paragraph_id) const;
    // The link is the character id when that style exists.
    CharStyle resolve_char_style(std::optional<std::uint32_t> paragraph_id, std::optional<std::uint32_t> character_id,
                                 std::string_view default_family) const;
    // The attributes of `style` that differ from (or are missing in) the style
    // its own link and `paragraph_id` resolve to: what the text sets directly.
    // A JSON object in ascending key order.
    nlohmann::json char_overrides(const CharStyle& style, std::optional<std::uint32_t> paragraph_id,
                                  std::string_view default_family) const;
    nlohmann::json paragraph_overrides(const ParagraphStyle& style) const;
    // Carries a style from `old_sheet` to `new_sheet`, keeping what the text overrides.
    static CharStyle rebase_char_style(const TextStyles& new_sheet, const TextStyles& old_sheet, const CharStyle& style,
                                       std::optional<std::uint32_t> old_paragraph_id,
                                       std::optional<std::uint32_t> new_paragraph_id,
                                       std::optional<std::uint32_t> new_character_id, std::string_view default_family);
    static ParagraphStyle rebase_paragraph_style(const TextStyles& new_sheet, const TextStyles& old_sheet,
                                                 const ParagraphStyle& style,
                                                 std::optional<std::uint32_t> new_paragraph_id);
    // The base, a space and the first n = 1, 2, ... that is neither the
    // reserved name ("Basic Paragraph", "None") nor the name of a style of the list.
    std::string unique_style_name(StyleKind kind, std::string_view base) const;

    bool operator==(const TextStyles&) const = default;
};
LF_REFLECT(TextStyles, character, paragraph, basic, psd_raw)

}  // namespace lf::doc
