#include "doc/json_value.h"

#include <nlohmann/json.hpp>

namespace lf::doc {

namespace {
const nlohmann::json& null_json() {
    static const nlohmann::json n;
    return n;
}
}  // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const nlohmann::json& value) : value_(std::make_shared<const nlohmann::json>(value)) {}
JsonValue::JsonValue(nlohmann::json&& value) : value_(std::make_shared<const nlohmann::json>(std::move(value))) {}

JsonValue JsonValue::object() { return JsonValue(nlohmann::json::object()); }

const nlohmann::json& JsonValue::get() const { return value_ ? *value_ : null_json(); }

bool JsonValue::is_null() const { return get().is_null(); }
bool JsonValue::is_object() const { return get().is_object(); }

std::string JsonValue::dump() const {
    // Invalid UTF-8 in strings is written as U+FFFD rather than thrown on.
    return get().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.value_ == b.value_) return true;
    return a.get() == b.get();
}

bool lf_json_read(core::Tag<JsonValue>, const nlohmann::json& v, JsonValue& out, records::ReadContext&) {
    out = JsonValue(v);
    return true;
}

void lf_describe(std::string& out, const JsonValue& v) {
    out += "Json(";
    out += v.dump();
    out += ')';
}

}  // namespace lf::doc
