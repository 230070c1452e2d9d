#include "doc/text_json.h"

#include "records/read.h"

namespace lf::doc {

namespace {

bool is_map(const nlohmann::json& v, records::ReadContext& ctx) {
    if (v.is_object()) return true;
    return records::detail::fail_type(v, "a map", ctx);
}

// An attribute map given in an object: checked where the reader meets it,
// so the first error in key order is the one reported.
bool member_is_map(const nlohmann::json& v, std::string_view key, records::ReadContext& ctx) {
    if (!v.is_object()) return true;
    const auto& obj = v.get_ref<const nlohmann::json::object_t&>();
    const auto it = obj.find(std::string(key));
    return it == obj.end() || is_map(it->second, ctx);
}

}  // namespace

bool lf_json_read(core::Tag<ParagraphStyleDef>, const nlohmann::json& v, ParagraphStyleDef& out,
                  records::ReadContext& ctx) {
    // Keys in ascending order: char_attrs, id, name, para_attrs.
    if (!member_is_map(v, "char_attrs", ctx)) return false;
    if (!records::detail::read_record(v, out, ctx)) return false;
    return is_map(out.para_attrs.get(), ctx) && is_map(out.char_attrs.get(), ctx);
}

bool lf_json_read(core::Tag<CharacterStyleDef>, const nlohmann::json& v, CharacterStyleDef& out,
                  records::ReadContext& ctx) {
    // Keys in ascending order: attrs, id, name.
    if (!member_is_map(v, "attrs", ctx)) return false;
    if (!records::detail::read_record(v, out, ctx)) return false;
    return is_map(out.attrs.get(), ctx);
}

}  // namespace lf::doc
