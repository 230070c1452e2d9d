#include "doc/text_json.h"

#include "records/read.h"

namespace lf::doc {

namespace {

bool is_map(const JsonValue& v, records::ReadContext& ctx) {
    if (v.is_object()) return true;
    return ctx.fail(records::RecordError::invalid_type(records::found(v.get()), "a map"));
}

}  // namespace

bool lf_json_read(core::Tag<ParagraphStyleDef>, const nlohmann::json& v, ParagraphStyleDef& out,
                  records::ReadContext& ctx) {
    if (!records::detail::read_record(v, out, ctx)) return false;
    return is_map(out.para_attrs, ctx) && is_map(out.char_attrs, ctx);
}

bool lf_json_read(core::Tag<CharacterStyleDef>, const nlohmann::json& v, CharacterStyleDef& out,
                  records::ReadContext& ctx) {
    if (!records::detail::read_record(v, out, ctx)) return false;
    return is_map(out.attrs, ctx);
}

}  // namespace lf::doc
