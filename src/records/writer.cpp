#include "records/writer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/number_text.h"

namespace lf::records {

void Writer::u64(std::uint64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void Writer::i64(std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

// A stored number must read back: NaN is kept as 0 and an infinity as the
// largest finite value of the field's width, with its sign.
void Writer::f32(float v) {
    if (std::isnan(v)) v = 0.0f;
    else if (std::isinf(v)) v = v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    append_f32(out_, v);
}

void Writer::f64(double v) {
    if (std::isnan(v)) v = 0.0;
    else if (std::isinf(v)) v = v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    append_f64(out_, v);
}

void Writer::append_string(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(s.data() + start, s.size() - start);
    out += '"';
}

void Writer::json(const nlohmann::json& root) {
    // Iterative, so that deeply nested values cannot exhaust the stack.
    struct Frame {
        const nlohmann::json* v;
        nlohmann::json::const_iterator it;
    };
    std::vector<Frame> stack;
    const nlohmann::json* v = &root;
    for (;;) {
        switch (v->type()) {
            case nlohmann::json::value_t::object:
                begin_object();
                stack.push_back({v, v->cbegin()});
                break;
            case nlohmann::json::value_t::array:
                begin_array();
                stack.push_back({v, v->cbegin()});
                break;
            case nlohmann::json::value_t::boolean: boolean(v->get<bool>()); break;
            case nlohmann::json::value_t::number_unsigned: u64(v->get<std::uint64_t>()); break;
            case nlohmann::json::value_t::number_integer: i64(v->get<std::int64_t>()); break;
            case nlohmann::json::value_t::number_float: f64(v->get<double>()); break;
            case nlohmann::json::value_t::string: string(v->get_ref<const std::string&>()); break;
            default: null(); break;  // null, discarded, binary
        }
        // Find the next value to write, closing finished containers.
        v = nullptr;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.it == f.v->cend()) {
                if (f.v->is_object()) end_object();
                else end_array();
                stack.pop_back();
                continue;
            }
            if (f.v->is_object()) key(f.it.key());
            else element();
            v = &*f.it;
            ++f.it;
            break;
        }
        if (!v) return;
    }
}

}  // namespace lf::records
