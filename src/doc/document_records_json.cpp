#include "doc/document_records_json.h"

#include "records/read.h"

namespace lf::doc {

bool lf_json_read(core::Tag<SliceBackground>, const nlohmann::json& v, SliceBackground& out,
                  records::ReadContext& ctx) {
    std::array<std::uint8_t, 4> argb{};
    if (!records::read_json(v, argb, ctx)) return false;
    out = {argb[1], argb[2], argb[3], argb[0]};
    return true;
}

bool lf_json_read(core::Tag<DataValue>, const nlohmann::json& v, DataValue& out, records::ReadContext& ctx) {
    if (!v.is_object()) return records::detail::fail_type(v, "struct DataValue", ctx);
    const auto& obj = v.get_ref<const nlohmann::json::object_t&>();
    out = DataValue{};
    const auto variable = obj.find("variable");
    if (variable == obj.end()) return ctx.fail(records::RecordError::missing_field("variable"));
    if (!records::read_json(variable->second, out.variable, ctx)) return false;
    const auto kind = obj.find("kind");
    const auto value = obj.find("value");
    if (kind == obj.end()) return ctx.fail(records::RecordError::missing_field("kind"));
    const auto head = records::detail::read_variant_head(kind->second, kDataValueKinds, ctx);
    if (head.index < 0) return false;
    // The kind carries nothing: null or {} beside its name, in either mode.
    if (head.payload && !head.payload->is_null() && !(head.payload->is_object() && head.payload->empty()))
        return records::detail::fail_type(*head.payload, "unit", ctx);
    if (value == obj.end()) return ctx.fail(records::RecordError::missing_field("value"));
    switch (head.index) {
        case 0: {
            VisibilityValue vis;
            if (!records::read_json(value->second, vis.visible, ctx)) return false;
            out.value = vis;
            return true;
        }
        case 1: {
            TextValue text;
            if (!records::read_json(value->second, text.text, ctx)) return false;
            out.value = std::move(text);
            return true;
        }
        default: {
            PixelsValue pixels;
            if (!records::read_json(value->second, pixels.path, ctx)) return false;
            out.value = std::move(pixels);
            return true;
        }
    }
}

}  // namespace lf::doc
