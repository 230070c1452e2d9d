#pragma once
// JSON form of the text records: style runs {len, style} (both required),
// TextShape ("Point" or {"Box": {x, y, width, height}}), TextWarp and TextPath
// (every key required; path segments are four [x, y] points), and the style
// sheet. The run styles CharStyle and ParagraphStyle have their form in
// doc/text_style.h.
//
// Style sheet: every key of TextStyles, CharacterStyleDef and ParagraphStyleDef
// may be left out (a missing `basic` is the "Basic Paragraph" entry, a missing
// key of an entry 0, "" or {}); the attribute maps are JSON objects of any
// keys ("a map"), kept unchanged; `psd_raw` is any JSON value, null when absent.
//
// Include this wherever one of these records is read or written.

#include <nlohmann/json_fwd.hpp>

#include "doc/text.h"
#include "records/record.h"

namespace lf::doc {

// Run lengths are byte counts ("usize" in messages).
LF_RECORD_JSON(TextRun, field(&Self::len).expect("usize"))
LF_RECORD_JSON(ParagraphRun, field(&Self::len).expect("usize"))

LF_JSON_ENUM(TextShape, unit<PointText>("Point"), fields<BoxText>("Box"))

LF_RECORD_JSON(TextStyles, all_defaulted())
LF_RECORD_JSON(ParagraphStyleDef, all_defaulted())
LF_RECORD_JSON(CharacterStyleDef, all_defaulted())

// The entries' attribute maps must be objects; otherwise their declared form.
bool lf_json_read(core::Tag<ParagraphStyleDef>, const nlohmann::json& v, ParagraphStyleDef& out,
                  records::ReadContext& ctx);
bool lf_json_read(core::Tag<CharacterStyleDef>, const nlohmann::json& v, CharacterStyleDef& out,
                  records::ReadContext& ctx);

}  // namespace lf::doc
