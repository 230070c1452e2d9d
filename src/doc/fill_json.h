#pragma once
// JSON form of fills and gradients.
//
// Fill: a one-key object {"Solid": <Color>}, {"Gradient": {...}} or
// {"Pattern": {...}}. The gradient fill needs `stops`, `angle`, `scale`,
// `style` and `reverse`; `opacity_stops` and `midpoints` default to empty,
// `offset` to [0, 0], `dither` to false and `align` to true. The pattern fill
// needs `name` and `scale`; `id` defaults to "", `angle` to 0, `link` to true
// and `phase` to [0, 0]. The effects' Gradient takes no defaults.
//
// Colour stops are [position, <Color>] and opacity stops [position, opacity].
//
// Include this wherever a Fill, Gradient or stop is read or written.

#include <nlohmann/json_fwd.hpp>

#include "doc/fill.h"
#include "doc/pair_json.h"
#include "records/record.h"

namespace lf::doc {

LF_RECORD_JSON(GradientFill, field(&Self::opacity_stops).defaulted(), field(&Self::midpoints).defaulted(),
               field(&Self::offset).defaulted(), field(&Self::dither).defaulted(), field(&Self::align).defaulted())
LF_RECORD_JSON(PatternFill, field(&Self::id).defaulted(), field(&Self::angle).defaulted(),
               field(&Self::link).defaulted(), field(&Self::phase).defaulted())

bool lf_json_read(core::Tag<ColorStop>, const nlohmann::json& v, ColorStop& out, records::ReadContext& ctx);
bool lf_json_read(core::Tag<OpacityStop>, const nlohmann::json& v, OpacityStop& out, records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<ColorStop>, Sink& w, const ColorStop& s) {
    detail::write_pair(w, s.position, s.color);
}
template <class Sink>
void lf_json_write(core::Tag<OpacityStop>, Sink& w, const OpacityStop& s) {
    detail::write_pair(w, s.position, s.opacity);
}

LF_JSON_ENUM(Fill, newtype<SolidFill>("Solid", &SolidFill::color), fields<GradientFill>("Gradient"),
             fields<PatternFill>("Pattern"))

}  // namespace lf::doc
