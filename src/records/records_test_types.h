#pragma once
// Manifest-like records used by the records tests and benchmark: declared the
// way the document model and the bundle declare theirs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "color/color.h"
#include "geom/point.h"
#include "geom/rect.h"
#include "records/record.h"
#include "records/write.h"

namespace lf::records::testing {

using color::Color;
using geom::Point;
using geom::Rect;

enum class LabelColor : std::uint8_t { None, Red, Orange, Yellow, Green, Blue, Violet, Gray };
LF_ENUM(LabelColor, None, Red, Orange, Yellow, Green, Blue, Violet, Gray)

enum class Knockout : std::uint8_t { None, Shallow, Deep };
LF_ENUM(Knockout, None, Shallow, Deep)

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
LF_ENUM(FillRule, NonZero, EvenOdd)

enum class Single : std::uint8_t { Only };
LF_ENUM(Single, Only)

// Enumerators spelled differently in the file.
enum class SliceKind : std::uint8_t { NoImage, Image };
LF_ENUM(SliceKind, NoImage, Image)
LF_JSON_ENUM_NAMES(SliceKind, "noImage", "image")

struct Locks {
    bool transparency = false, pixels = false, position = false, artboard = false, all = false;
    bool operator==(const Locks&) const = default;
};
LF_REFLECT(Locks, transparency, pixels, position, artboard, all)

struct LevelsChannel {
    float in_black = 0, in_white = 1, gamma = 1, out_black = 0, out_white = 1;
    bool operator==(const LevelsChannel&) const = default;
};
LF_REFLECT(LevelsChannel, in_black, in_white, gamma, out_black, out_white)

struct BlendRange {
    std::array<std::uint8_t, 2> black{0, 0};
    std::array<std::uint8_t, 2> white{255, 255};
    bool operator==(const BlendRange&) const = default;
};
LF_REFLECT(BlendRange, black, white)

struct BlendIf {
    std::vector<std::array<BlendRange, 2>> ranges;
    bool all_neutral() const {
        for (const auto& r : ranges)
            if (r[0] != BlendRange{} || r[1] != BlendRange{}) return false;
        return true;
    }
    bool operator==(const BlendIf&) const = default;
};
LF_REFLECT(BlendIf, ranges)

struct SurfaceM {
    std::string format;
    std::string default_pixel;  // `default` in the file
    std::vector<std::string> tiles;
    bool operator==(const SurfaceM&) const = default;
};
LF_REFLECT(SurfaceM, format, default_pixel, tiles)
LF_RECORD_JSON(SurfaceM, field(&Self::default_pixel).key("default"))

enum class ParagraphAlignment : std::uint8_t { Left, Center, Right, JustifyLeft, JustifyCenter, JustifyRight, JustifyAll };
LF_ENUM(ParagraphAlignment, Left, Center, Right, JustifyLeft, JustifyCenter, JustifyRight, JustifyAll)
enum class TextDirection : std::uint8_t { Auto, Ltr, Rtl };
LF_ENUM(TextDirection, Auto, Ltr, Rtl)

// Every key may be absent; the link to a style definition is left out when none.
struct ParagraphStyle {
    ParagraphAlignment align = ParagraphAlignment::Left;
    float first_line_indent_pt = 0, start_indent_pt = 0, end_indent_pt = 0, space_before_pt = 0, space_after_pt = 0;
    float auto_leading = 1.2f;
    TextDirection direction = TextDirection::Auto;
    bool hyphenate = false;
    bool every_line_composer = true;
    std::optional<std::uint32_t> style_sheet;
    bool operator==(const ParagraphStyle&) const = default;
};
LF_REFLECT(ParagraphStyle, align, first_line_indent_pt, start_indent_pt, end_indent_pt, space_before_pt,
           space_after_pt, auto_leading, direction, hyphenate, every_line_composer, style_sheet)
LF_RECORD_JSON(ParagraphStyle, all_defaulted(), field(&Self::style_sheet).skip_if_none())

struct FontFeature {
    std::string tag;
    std::uint16_t value = 0;
    bool operator==(const FontFeature&) const = default;
};
LF_REFLECT(FontFeature, tag, value)

struct CharStyle {
    std::string font_family;
    std::optional<std::string> postscript_name;
    std::uint16_t weight = 400;
    float size_pt = 12;
    Color color{};
    std::optional<float> leading_pt;
    std::vector<FontFeature> features;
    std::optional<std::uint32_t> style_sheet;
    bool operator==(const CharStyle&) const = default;
};
LF_REFLECT(CharStyle, font_family, postscript_name, weight, size_pt, color, leading_pt, features, style_sheet)
LF_RECORD_JSON(CharStyle, all_defaulted(), field(&Self::style_sheet).skip_if_none())

struct TextRun {
    std::uint64_t len = 0;
    CharStyle style;
    bool operator==(const TextRun&) const = default;
};
LF_REFLECT(TextRun, len, style)

// Enumeration with data: a unit variant and a struct variant.
struct ContourLinear {
    bool operator==(const ContourLinear&) const = default;
};
LF_REFLECT(ContourLinear)
struct ContourCustom {
    std::string name;
    std::vector<std::pair<float, float>> points;
    bool operator==(const ContourCustom&) const = default;
};
LF_REFLECT(ContourCustom, name, points)
using Contour = std::variant<ContourLinear, ContourCustom>;
LF_JSON_ENUM(Contour, unit<ContourLinear>("Linear"), fields<ContourCustom>("Custom"))

// A class deriving from a std::variant works as well as an alias.
struct VideoBlank {
    bool operator==(const VideoBlank&) const = default;
};
LF_REFLECT(VideoBlank)
struct VideoFile {
    std::string path;
    bool operator==(const VideoFile&) const = default;
};
LF_REFLECT(VideoFile, path)
struct VideoSource : std::variant<VideoBlank, VideoFile> {
    using variant::variant;
};
LF_JSON_ENUM(VideoSource, unit<VideoBlank>("Blank"), fields<VideoFile>("File"))

// Newtype variants: a whole record, and one member.
struct Invert {
    bool operator==(const Invert&) const = default;
};
LF_REFLECT(Invert)
struct Levels {
    std::vector<LevelsChannel> channels;
    bool operator==(const Levels&) const = default;
};
LF_REFLECT(Levels, channels)
struct Exposure {
    float amount = 0;
    bool operator==(const Exposure&) const = default;
};
LF_REFLECT(Exposure, amount)
using Adjustment = std::variant<Invert, Levels, Exposure>;
LF_JSON_ENUM(Adjustment, unit<Invert>("Invert"), newtype<Levels>("Levels"), newtype<Exposure>("Exposure", &Exposure::amount))

// Internally tagged by `kind`.
struct RasterContent {
    SurfaceM surface;
    bool operator==(const RasterContent&) const = default;
};
LF_REFLECT(RasterContent, surface)
struct AdjustmentContent {
    Adjustment adjustment;
    bool operator==(const AdjustmentContent&) const = default;
};
LF_REFLECT(AdjustmentContent, adjustment)
struct TextContent {
    std::string text;
    std::vector<TextRun> runs;
    std::vector<ParagraphStyle> paragraphs;
    Contour warp_contour;
    bool operator==(const TextContent&) const = default;
};
LF_REFLECT(TextContent, text, runs, paragraphs, warp_contour)
LF_RECORD_JSON(TextContent, field(&Self::warp_contour).defaulted())
struct EmptyContent {
    bool operator==(const EmptyContent&) const = default;
};
LF_REFLECT(EmptyContent)
struct LayerM;
// Groups hold their layers: the records nest through the tagged content.
struct GroupContent {
    std::vector<LayerM> children;
    bool expanded = true;
    bool operator==(const GroupContent&) const;
};
LF_REFLECT(GroupContent, children, expanded)
LF_RECORD_JSON(GroupContent, field(&Self::expanded).defaulted())
using ContentM = std::variant<RasterContent, AdjustmentContent, TextContent, EmptyContent, GroupContent>;
LF_JSON_TAGGED(ContentM, "kind", fields<RasterContent>("raster"), fields<AdjustmentContent>("adjustment"),
               fields<TextContent>("text"), unit<EmptyContent>("empty"), fields<GroupContent>("group"))

// A layer-like record: required, optional, defaulted and left-out-when-default keys.
struct LayerM {
    std::uint64_t id = 0;
    std::string name;
    bool visible = true;
    Locks locks;
    float opacity = 1;
    std::optional<SurfaceM> mask;
    std::optional<Rect> bounds;
    LabelColor label = LabelColor::None;
    ContentM content;
    std::vector<std::pair<std::string, std::string>> psd_blocks;
    std::optional<std::uint32_t> psd_id;
    std::uint32_t excluded_channels = 0;
    BlendIf blend_if;
    Knockout knockout = Knockout::None;
    bool blend_clipped = true;
    std::optional<std::pair<double, double>> reference;
    bool operator==(const LayerM&) const = default;
};
inline bool GroupContent::operator==(const GroupContent&) const = default;
LF_REFLECT(LayerM, id, name, visible, locks, opacity, mask, bounds, label, content, psd_blocks, psd_id,
           excluded_channels, blend_if, knockout, blend_clipped, reference)
LF_RECORD_JSON(LayerM,
               field(&Self::bounds).defaulted(),
               field(&Self::excluded_channels).defaulted().skip_if_default(),
               field(&Self::blend_if).defaulted().skip_if(&BlendIf::all_neutral),
               field(&Self::knockout).defaulted().skip_if_default(),
               field(&Self::blend_clipped).defaulted().skip_if_default(),
               field(&Self::reference).defaulted())

// Free-form JSON and a string map.
struct SmartFilter {
    std::string command;
    nlohmann::json params;
    std::map<std::string, nlohmann::json> attrs;
    bool operator==(const SmartFilter&) const = default;
};
LF_REFLECT(SmartFilter, command, params, attrs)

struct DocM {
    std::uint64_t id = 0;
    std::string name;
    geom::Size size;
    float resolution_dpi = 72;
    std::optional<std::string> icc_profile;
    std::vector<LayerM> layers;
    std::vector<SmartFilter> filters;
    std::vector<Point> guides;
    SliceKind slice_kind = SliceKind::Image;
    std::uint64_t frames = 0;
    bool operator==(const DocM&) const = default;
};
LF_REFLECT(DocM, id, name, size, resolution_dpi, icc_profile, layers, filters, guides, slice_kind, frames)
LF_RECORD_JSON(DocM, field(&Self::slice_kind).defaulted(), field(&Self::frames).defaulted().expect("usize"))

// A record with a form of its own: `kind` and `value` beside `variable`, the
// type of `value` chosen by `kind`.
enum class DataKind : std::uint8_t { Visibility, Text, Pixels };
LF_ENUM(DataKind, Visibility, Text, Pixels)
LF_JSON_ENUM_NAMES(DataKind, "visibility", "text", "pixels")

struct DataValue {
    std::string variable;
    DataKind kind = DataKind::Visibility;
    std::variant<bool, std::string> value;
    bool operator==(const DataValue&) const = default;
};
bool lf_json_read(core::Tag<DataValue>, const nlohmann::json& v, DataValue& out, ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<DataValue>, Sink& w, const DataValue& v) {
    w.begin_object();
    w.key("variable");
    w.string(v.variable);
    w.key("kind");
    write_json(w, v.kind);
    w.key("value");
    std::visit([&](const auto& x) { write_json(w, x); }, v.value);
    w.end_object();
}

}  // namespace lf::records::testing
