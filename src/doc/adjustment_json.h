#pragma once
// JSON form of an adjustment layer's Adjustment, as stored records and command
// results hold it. Wrapped by kind name: {"Levels": {...}} for every kind with
// fields, the bare string "Invert" for the one without. Keys are the member
// names in declaration order; each kind may also be given as an array of its
// values in that order (inside buffered content). Gradient-map stops are
// [location, colour] pairs.
//
// Reading defaults: Levels/Curves `space` Rgb; Levels `black` the identity
// levels, Curves `black` an empty curve; HueSaturation `ranges` the six
// standard ranges; ChannelMixer `cmyk` none; ColorLookup `tetrahedral` and
// `dither` false; GradientMap `dither` false and `ink_stops` empty. Writing
// leaves out `cmyk` when there is none and `ink_stops` when empty, and writes
// `tint` and `lut` as null when absent. Nothing is clamped or normalised.
//
// Include this wherever an Adjustment is read or written.

#include <nlohmann/json_fwd.hpp>

#include "doc/adjustment.h"
#include "doc/pair_json.h"
#include "doc/shared_list_json.h"
#include "records/record.h"

namespace lf::doc {

LF_RECORD_JSON(Levels, field(&Self::space).defaulted(), field(&Self::black).defaulted())
LF_RECORD_JSON(Curves, field(&Self::space).defaulted(),
               field(&Self::black).defaulted_by([] { return std::vector<CurvePoint>{}; }))
LF_RECORD_JSON(HueSaturation, field(&Self::ranges).defaulted())
LF_RECORD_JSON(ChannelMixer, field(&Self::cmyk).defaulted().skip_if_none())
LF_RECORD_JSON(ColorLookup, field(&Self::tetrahedral).defaulted(), field(&Self::dither).defaulted())
LF_RECORD_JSON(GradientMap, field(&Self::dither).defaulted(), field(&Self::ink_stops).defaulted().skip_if_default())

// [location, [r, g, b]] and [location, [c1, c2, c3, c4]].
bool lf_json_read(core::Tag<GradientMapStop>, const nlohmann::json& v, GradientMapStop& out,
                  records::ReadContext& ctx);
bool lf_json_read(core::Tag<InkStop>, const nlohmann::json& v, InkStop& out, records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<GradientMapStop>, Sink& w, const GradientMapStop& s) {
    detail::write_pair(w, s.location, s.color);
}
template <class Sink>
void lf_json_write(core::Tag<InkStop>, Sink& w, const InkStop& s) {
    detail::write_pair(w, s.location, s.inks);
}

LF_JSON_ENUM(Adjustment, fields<BrightnessContrast>("BrightnessContrast"), fields<Levels>("Levels"),
             fields<Curves>("Curves"), fields<Exposure>("Exposure"), fields<Vibrance>("Vibrance"),
             fields<HueSaturation>("HueSaturation"), fields<ColorBalance>("ColorBalance"),
             fields<BlackWhite>("BlackWhite"), fields<PhotoFilter>("PhotoFilter"), fields<ChannelMixer>("ChannelMixer"),
             fields<ColorLookup>("ColorLookup"), unit<Invert>("Invert"), fields<Posterize>("Posterize"),
             fields<Threshold>("Threshold"), fields<GradientMap>("GradientMap"),
             fields<SelectiveColor>("SelectiveColor"), fields<Unsupported>("Unsupported"))

}  // namespace lf::doc
