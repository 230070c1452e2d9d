#include "records/parse.h"

#include "core/utf8.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lf::records {

namespace {

using json = nlohmann::json;

bool is_ws(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        if (end - p < len) return false;
        for (int k = 1; k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += len;
    }
    return true;
}

struct Frame {
    json value;
    std::string key;  // objects: the key whose value is being parsed
};

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text.data()), n_(text.size()) {}

    std::expected<json, RecordError> run();

private:
    const char* s_;
    std::size_t n_;
    std::size_t i_ = 0;
    std::optional<RecordError> error_;

    // `upto`: bytes up to and including the offending byte (n_ at the end).
    bool fail(const char* text, std::size_t upto) {
        if (upto > n_) upto = n_;
        TextPosition pos;
        std::size_t line_start = 0;
        for (std::size_t k = 0; k < upto; ++k)
            if (s_[k] == '\n') ++pos.line, line_start = k + 1;
        pos.column = upto - line_start;
        error_ = RecordError{RecordError::Kind::Syntax, text, pos};
        return false;
    }
    // Error at the next, not yet consumed byte.
    bool fail_peek(const char* text) { return fail(text, i_ + 1); }
    // Error at the last consumed byte.
    bool fail_here(const char* text) { return fail(text, i_); }

    void skip_ws() {
        while (i_ < n_ && is_ws(s_[i_])) ++i_;
    }

    bool parse_scalar(json& out);
    bool parse_ident(const char* rest, json value, json& out);
    bool parse_number(json& out);
    bool parse_string(std::string& out);
    bool parse_escape(std::string& out);
    bool parse_unicode_escape(std::string& out);
    bool read_hex4(std::uint32_t& v);
};

bool Parser::parse_ident(const char* rest, json value, json& out) {
    ++i_;
    for (const char* r = rest; *r; ++r) {
        if (i_ >= n_) return fail_here("EOF while parsing a value");
        const char c = s_[i_++];
        if (c != *r) return fail_here("expected ident");
    }
    out = std::move(value);
    return true;
}

bool Parser::parse_number(json& out) {
    const std::size_t start = i_;
    const bool negative = s_[i_] == '-';
    if (negative) ++i_;
    if (i_ >= n_) return fail_here("EOF while parsing a value");
    const char first = s_[i_++];
    std::uint64_t sig = 0;
    bool overflow = false;
    if (first == '0') {
        if (i_ < n_ && is_digit(s_[i_])) return fail_peek("invalid number");
    } else if (first >= '1' && first <= '9') {
        sig = static_cast<std::uint64_t>(first - '0');
        while (i_ < n_ && is_digit(s_[i_])) {
            const auto d = static_cast<std::uint64_t>(s_[i_] - '0');
            if (!overflow && (sig > (UINT64_MAX - d) / 10)) overflow = true;
            if (!overflow) sig = sig * 10 + d;
            ++i_;
        }
    } else {
        return fail_here("invalid number");
    }
    bool is_float = overflow;
    if (i_ < n_ && s_[i_] == '.') {
        is_float = true;
        ++i_;
        const std::size_t digits = i_;
        while (i_ < n_ && is_digit(s_[i_])) ++i_;
        if (i_ == digits) {
            if (i_ < n_) return fail_peek("invalid number");
            return fail_peek("EOF while parsing a value");
        }
    }
    if (i_ < n_ && (s_[i_] == 'e' || s_[i_] == 'E')) {
        is_float = true;
        ++i_;
        if (i_ < n_ && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
        if (i_ >= n_) return fail_here("EOF while parsing a value");
        if (!is_digit(s_[i_++])) return fail_here("invalid number");
        while (i_ < n_ && is_digit(s_[i_])) ++i_;
    }
    if (!is_float) {
        if (!negative) {
            out = sig;
            return true;
        }
        if (sig == 0) {
            out = -0.0;
            return true;
        }
        if (sig <= (std::uint64_t{1} << 63)) {
            out = static_cast<std::int64_t>(0 - sig);
            return true;
        }
    }
    double d = 0;
    const auto r = std::from_chars(s_ + start, s_ + i_, d);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: tell them apart by the decimal magnitude.
        std::size_t k = start + (negative ? 1 : 0);
        long magnitude = 0;
        bool seen_nonzero = false;
        long int_digits = 0, frac_zeros = 0;
        for (; k < i_ && is_digit(s_[k]); ++k) {
            if (s_[k] != '0') seen_nonzero = true;
            if (seen_nonzero) ++int_digits;
        }
        if (k < i_ && s_[k] == '.') {
            for (++k; k < i_ && is_digit(s_[k]); ++k) {
                if (int_digits == 0 && !seen_nonzero) {
                    if (s_[k] == '0') ++frac_zeros;
                    else seen_nonzero = true;
                }
            }
        }
        long exp = 0;
        if (k < i_ && (s_[k] == 'e' || s_[k] == 'E')) {
            ++k;
            bool eneg = false;
            if (s_[k] == '+' || s_[k] == '-') eneg = s_[k++] == '-';
            for (; k < i_; ++k) exp = std::min<long>(exp * 10 + (s_[k] - '0'), 1000000000L);
            if (eneg) exp = -exp;
        }
        magnitude = (int_digits > 0 ? int_digits - 1 : -(frac_zeros + 1)) + exp;
        if (magnitude > 0) return fail_here("number out of range");
        d = negative ? -0.0 : 0.0;
    }
    out = d;
    return true;
}

bool Parser::read_hex4(std::uint32_t& v) {
    if (n_ - i_ < 4) {
        i_ = n_;
        return fail_here("EOF while parsing a string");
    }
    v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        const int h = hex_value(s_[i_ + static_cast<std::size_t>(k)]);
        if (h < 0) ok = false;
        v = (v << 4) | static_cast<std::uint32_t>(h < 0 ? 0 : h);
    }
    i_ += 4;
    if (!ok) return fail_here("invalid escape");
    return true;
}

bool Parser::parse_unicode_escape(std::string& out) {
    std::uint32_t n;
    if (!read_hex4(n)) return false;
    if (n >= 0xDC00 && n <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    if (n < 0xD800 || n > 0xDBFF) {
        append_utf8(out, n);
        return true;
    }
    if (i_ >= n_) return fail_here("EOF while parsing a string");
    if (s_[i_] != '\\') {
        ++i_;
        return fail_here("unexpected end of hex escape");
    }
    ++i_;
    if (i_ >= n_) return fail_here("EOF while parsing a string");
    if (s_[i_] != 'u') {
        ++i_;
        return fail_here("unexpected end of hex escape");
    }
    ++i_;
    std::uint32_t n2;
    if (!read_hex4(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
    append_utf8(out, (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000);
    return true;
}

bool Parser::parse_escape(std::string& out) {
    if (i_ >= n_) return fail_here("EOF while parsing a string");
    const char c = s_[i_++];
    switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': return parse_unicode_escape(out);
        default: return fail_here("invalid escape");
    }
}

// At the opening quote.
bool Parser::parse_string(std::string& out) {
    ++i_;
    out.clear();
    std::size_t start = i_;
    bool ascii = true;
    for (;;) {
        while (i_ < n_) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c >= 0x80) ascii = false;
            ++i_;
        }
        if (i_ >= n_) return fail_here("EOF while parsing a string");
        const char c = s_[i_];
        out.append(s_ + start, i_ - start);
        if (c == '"') {
            ++i_;
            if (!ascii && !valid_utf8(out)) return fail_here("invalid unicode code point");
            return true;
        }
        if (c == '\\') {
            ++i_;
            if (!parse_escape(out)) return false;
            start = i_;
            continue;
        }
        ++i_;
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
}

bool Parser::parse_scalar(json& out) {
    const char c = s_[i_];
    switch (c) {
        case 'n': return parse_ident("ull", json(nullptr), out);
        case 't': return parse_ident("rue", json(true), out);
        case 'f': return parse_ident("alse", json(false), out);
        case '"': {
            std::string str;
            if (!parse_string(str)) return false;
            out = std::move(str);
            return true;
        }
        default:
            if (c == '-' || is_digit(c)) return parse_number(out);
            return fail_peek("expected value");
    }
}

std::expected<json, RecordError> Parser::run() {
    std::vector<Frame> stack;
    json value;
    // States: expecting a value; or a container is open and the next token
    // decides between another member and its end.
    enum class Next { Value, AfterOpen, AfterMember } next = Next::Value;

    for (;;) {
        if (next == Next::Value) {
            skip_ws();
            if (i_ >= n_) {
                fail_peek("EOF while parsing a value");
                return std::unexpected(*error_);
            }
            const char c = s_[i_];
            if (c == '[' || c == '{') {
                ++i_;
                stack.push_back(Frame{c == '[' ? json::array() : json::object(), {}});
                next = Next::AfterOpen;
                continue;
            }
            if (!parse_scalar(value)) return std::unexpected(*error_);
        } else {
            // A container is open.
            Frame& top = stack.back();
            const bool is_array = top.value.is_array();
            const bool first = next == Next::AfterOpen;
            skip_ws();
            if (i_ >= n_) {
                fail_peek(is_array ? "EOF while parsing a list" : "EOF while parsing an object");
                return std::unexpected(*error_);
            }
            char c = s_[i_];
            const char close = is_array ? ']' : '}';
            if (c == close) {
                ++i_;
                value = std::move(top.value);
                stack.pop_back();
            } else {
                if (!first) {
                    if (c != ',') {
                        fail_peek(is_array ? "expected `,` or `]`" : "expected `,` or `}`");
                        return std::unexpected(*error_);
                    }
                    ++i_;
                    skip_ws();
                    if (i_ >= n_) {
                        fail_peek("EOF while parsing a value");
                        return std::unexpected(*error_);
                    }
                    c = s_[i_];
                    if (c == close) {
                        fail_peek("trailing comma");
                        return std::unexpected(*error_);
                    }
                }
                if (!is_array) {
                    if (c != '"') {
                        fail_peek("key must be a string");
                        return std::unexpected(*error_);
                    }
                    if (!parse_string(top.key)) return std::unexpected(*error_);
                    skip_ws();
                    if (i_ >= n_) {
                        fail_peek("EOF while parsing an object");
                        return std::unexpected(*error_);
                    }
                    if (s_[i_] != ':') {
                        fail_peek("expected `:`");
                        return std::unexpected(*error_);
                    }
                    ++i_;
                }
                next = Next::Value;
                continue;
            }
        }
        // A complete value: store it in its container, or finish.
        if (stack.empty()) break;
        Frame& top = stack.back();
        if (top.value.is_array()) top.value.get_ref<json::array_t&>().push_back(std::move(value));
        else top.value.get_ref<json::object_t&>().insert_or_assign(std::move(top.key), std::move(value));
        next = Next::AfterMember;
    }
    skip_ws();
    if (i_ < n_) {
        fail_peek("trailing characters");
        return std::unexpected(*error_);
    }
    return value;
}

}  // namespace

std::expected<json, RecordError> parse_json(std::string_view text) { return Parser(text).run(); }

}  // namespace lf::records
