#pragma once
// JSON form of the layer effects: each item a one-key object naming its kind
// ({"DropShadow": <Shadow>}, {"ColorOverlay": {"common": ..., "color": ...}}),
// every record with all its keys required and written in declaration order,
// absent optionals as null. Contour is "Linear" or {"Custom": {name, points}};
// FxPaint is {"Color": <Color>}, {"Gradient": <Gradient>} or
// {"Pattern": {name, id, scale}}. The list holding the items (with its switch,
// PSD data and reference point) is the layer record's.
//
// Include this wherever an Effect or one of its parts is read or written.

#include "doc/adjustment_json.h"
#include "doc/effects.h"
#include "doc/fill_json.h"
#include "records/record.h"

namespace lf::doc {

LF_JSON_ENUM(Contour, unit<LinearContour>("Linear"), fields<CustomContour>("Custom"))

LF_JSON_ENUM(FxPaint, newtype<color::Color>("Color"), newtype<Gradient>("Gradient"), fields<PatternPaint>("Pattern"))

LF_JSON_ENUM(Effect, newtype<DropShadow>("DropShadow", &DropShadow::shadow),
             newtype<InnerShadow>("InnerShadow", &InnerShadow::shadow),
             newtype<OuterGlow>("OuterGlow", &OuterGlow::glow), newtype<InnerGlow>("InnerGlow", &InnerGlow::glow),
             newtype<Stroke>("Stroke", &Stroke::stroke), fields<ColorOverlay>("ColorOverlay"),
             fields<GradientOverlay>("GradientOverlay"), fields<PatternOverlay>("PatternOverlay"),
             newtype<Satin>("Satin"), newtype<BevelEmboss>("BevelEmboss", &BevelEmboss::bevel))

}  // namespace lf::doc
