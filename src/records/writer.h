#pragma once
// The pretty JSON writer of stored records: two spaces per level, a line feed as
// the only line break, every member and element on a line of its own, "{}" and
// "[]" for empty containers, nothing after the last closing bracket.
//
//   Writer w;
//   w.begin_object();
//   w.key("name"); w.string("a");
//   w.key("list"); w.begin_array(); w.element(); w.u64(1); w.end_array();
//   w.end_object();
//   std::string text = w.take();   // {\n  "name": "a",\n  "list": [\n    1\n  ]\n}
//
// Floats use the number text of number_text.h. Every number written reads back:
// NaN is written as 0 and an infinity as the largest finite value of the
// field's width (3.4028235e+38 for f32, 1.7976931348623157e+308 for f64), with
// its sign. (Value trees, records/value.h, keep null for them.)
// Strings escape `"` and `\`, \b \t \n \f \r, other bytes below 0x20 as \u00xx,
// and keep every other byte (UTF-8, `/`, 0x7F) as it is.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace lf::records {

class Writer {
public:
    Writer() { out_.reserve(128); }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // Starts an object member: separator, indentation, key, colon and space.
    void key(std::string_view k) {
        separate();
        append_string(out_, k);
        out_ += ": ";
    }
    // Starts an array element: separator and indentation.
    void element() { separate(); }

    void null() { out_ += "null"; }
    void boolean(bool v) { out_ += v ? "true" : "false"; }
    void u64(std::uint64_t v);
    void i64(std::int64_t v);
    void f32(float v);
    void f64(double v);
    void string(std::string_view s) { append_string(out_, s); }
    // A free-form JSON value as stored: objects in their (ascending) key order,
    // integers in decimal, other numbers by the 64-bit number text.
    void json(const nlohmann::json& v);

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }
    std::size_t depth() const { return depth_; }

    static void append_string(std::string& out, std::string_view s);

private:
    std::string out_;
    std::size_t depth_ = 0;
    bool has_member_ = false;

    void open(char c) {
        out_ += c;
        ++depth_;
        has_member_ = false;
    }
    void close(char c) {
        --depth_;
        if (has_member_) {
            out_ += '\n';
            out_.append(2 * depth_, ' ');
        }
        out_ += c;
        has_member_ = true;
    }
    void separate() {
        if (has_member_) out_ += ",\n";
        else out_ += '\n';
        out_.append(2 * depth_, ' ');
        has_member_ = true;
    }
};

}  // namespace lf::records
