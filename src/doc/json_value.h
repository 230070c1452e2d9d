#pragma once
// An immutable JSON value held by document records (smart filter parameters,
// style-sheet attribute objects, kept PSD style-sheet data) without pulling the
// whole JSON library into every includer: only its forward declarations are
// included here. Copies share the value. Objects keep their keys in ascending
// byte order, as every JSON object of the program does.
//
// Code that reads or builds the value includes <nlohmann/json.hpp> itself.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/reflect.h"

namespace lf::records {
struct ReadContext;
}

namespace lf::doc {

class JsonValue {
public:
    // null.
    JsonValue();
    JsonValue(const nlohmann::json& value);
    JsonValue(nlohmann::json&& value);
    // An empty JSON object.
    static JsonValue object();

    const nlohmann::json& get() const;
    const nlohmann::json* operator->() const { return &get(); }
    const nlohmann::json& operator*() const { return get(); }

    bool is_null() const;
    bool is_object() const;
    // Compact JSON text, keys in ascending order.
    std::string dump() const;

    // Deep equality of the values.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    std::shared_ptr<const nlohmann::json> value_;
};

// "Json(<compact text>)".
void lf_describe(std::string& out, const JsonValue& v);

// Records reading and writing (records/read.h, records/write.h): any JSON
// value, held unchanged.
bool lf_json_read(core::Tag<JsonValue>, const nlohmann::json& v, JsonValue& out, records::ReadContext& ctx);
template <class Sink>
void lf_json_write(core::Tag<JsonValue>, Sink& w, const JsonValue& v) {
    w.json(v.get());
}

}  // namespace lf::doc
