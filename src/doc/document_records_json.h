#pragma once
// JSON form of the document-level records of this file group: web slices and
// data-driven variables.
//
// Slices {groupName, list} and Slice (lowerCamel keys, every key defaulted;
// `background` is [alpha, red, green, blue] or null). SliceOrigin and SliceKind
// are stored as "auto"/"layer"/"user" and "image"/"noImage"/"table".
//
// Variables {defs, data_sets, active}, all defaulted; VariableDef {name, layer,
// kind}; VarKind tagged by "type" ("visibility", "textReplacement",
// "pixelReplacement" with method "fit", align "center" and clip false by
// default); DataSet {name, values = []}; DataValue {variable, kind, value}
// with the kind ("visibility", "text", "pixels") and its value beside the
// variable name, read from an object only.
//
// Include this wherever one of these records is read or written.

#include <nlohmann/json_fwd.hpp>

#include "doc/document_records.h"
#include "doc/slices.h"
#include "records/record.h"
#include "records/write.h"

namespace lf::doc {

// ---- slices ------------------------------------------------------------------------

LF_JSON_ENUM_NAMES(SliceOrigin, "auto", "layer", "user")
LF_JSON_ENUM_NAMES(SliceKind, "image", "noImage", "table")

LF_RECORD_JSON(Slice, all_defaulted(), field(&Self::group_id).key("groupId"),
               field(&Self::cell_text_is_html).key("cellTextIsHtml"), field(&Self::cell_text).key("cellText"),
               field(&Self::horizontal_align).key("horizontalAlign"),
               field(&Self::vertical_align).key("verticalAlign"))
LF_RECORD_JSON(Slices, all_defaulted(), field(&Self::group_name).key("groupName"))

// [a, r, g, b], each 0..255.
bool lf_json_read(core::Tag<SliceBackground>, const nlohmann::json& v, SliceBackground& out,
                  records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<SliceBackground>, Sink& w, const SliceBackground& b) {
    records::write_json(w, std::array<std::uint8_t, 4>{b.a, b.r, b.g, b.b});
}

// ---- variables ---------------------------------------------------------------------

LF_JSON_ENUM_NAMES(PixelReplaceMethod, "fit", "fill", "asIs", "conform")
LF_JSON_ENUM_NAMES(PlacementAnchor, "topLeft", "topCenter", "topRight", "centerLeft", "center", "centerRight",
                   "bottomLeft", "bottomCenter", "bottomRight")

LF_RECORD_JSON(VarPixelReplacement, all_defaulted())
LF_JSON_TAGGED(VarKind, "type", unit<VarVisibility>("visibility"), unit<VarTextReplacement>("textReplacement"),
               fields<VarPixelReplacement>("pixelReplacement"))
LF_RECORD_JSON(DataSet, field(&Self::values).defaulted())
LF_RECORD_JSON(Variables, all_defaulted(), field(&Self::active).expect("usize"))

// The names of a data value's kinds, in variant order.
inline constexpr std::array<std::string_view, 3> kDataValueKinds{"visibility", "text", "pixels"};

bool lf_json_read(core::Tag<DataValue>, const nlohmann::json& v, DataValue& out, records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<DataValue>, Sink& w, const DataValue& d) {
    w.begin_object();
    w.key("variable");
    w.string(d.variable);
    w.key("kind");
    w.string(kDataValueKinds[d.value.index()]);
    w.key("value");
    if (const auto* vis = std::get_if<VisibilityValue>(&d.value)) w.boolean(vis->visible);
    else if (const auto* text = std::get_if<TextValue>(&d.value)) w.string(text->text);
    else w.string(std::get<PixelsValue>(d.value).path);
    w.end_object();
}

}  // namespace lf::doc
