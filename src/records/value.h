#pragma once
// Records as JSON value trees (nlohmann::json): the form that command results,
// style-sheet attribute objects and other JSON values hold. Same keys and
// omissions as the text writer; f32 values are widened exactly to doubles
// (0.1f becomes 0.10000000149011612), NaN and infinities become null, and the
// tree's objects keep their keys in ascending byte order.
//
//   nlohmann::json v = lf::records::to_value(style);
//
// Includes nlohmann/json.hpp.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/write.h"

namespace lf::records {

// A sink for write_json that builds a value tree.
class ValueBuilder {
public:
    void begin_object() { stack_.push_back({nlohmann::json::object(), {}}); }
    void end_object() { close(); }
    void begin_array() { stack_.push_back({nlohmann::json::array(), {}}); }
    void end_array() { close(); }
    void key(std::string_view k) { stack_.back().key.assign(k); }
    void element() {}

    void null() { put(nullptr); }
    void boolean(bool v) { put(v); }
    void u64(std::uint64_t v) { put(v); }
    void i64(std::int64_t v) { put(v); }
    void f32(float v);
    void f64(double v);
    void string(std::string_view s) { put(std::string(s)); }
    void json(const nlohmann::json& v) { put(v); }

    nlohmann::json take() { return std::move(result_); }

private:
    struct Frame {
        nlohmann::json value;
        std::string key;
    };
    std::vector<Frame> stack_;
    nlohmann::json result_;

    void put(nlohmann::json v);
    void close();
};

template <class T>
nlohmann::json to_value(const T& v) {
    ValueBuilder b;
    write_json(b, v);
    return b.take();
}

}  // namespace lf::records
