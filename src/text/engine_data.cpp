#include "text/engine_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <unicode/utf8.h>

namespace lf::text {

namespace {

bool is_ws(std::uint8_t b) { return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0D || b == 0x20; }
bool is_delim(std::uint8_t b) {
    return b == 0x09 || b == 0x0A || b == 0x0D || b == 0x20 || b == '(' || b == '/' || b == '<' || b == '>' ||
           b == '[' || b == ']';
}

std::unexpected<std::string> fail(std::string_view msg, std::size_t pos) {
    return std::unexpected(fmt::format("{} at byte {}", msg, pos));
}

void append_cp(std::string& out, std::uint32_t c) {
    char buf[4];
    std::int32_t n = 0;
    UBool err = false;
    U8_APPEND(buf, n, 4, static_cast<UChar32>(c), err);
    if (!err) out.append(buf, static_cast<std::size_t>(n));
}

bool valid_utf8(std::span<const std::uint8_t> s) {
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) return false;
    }
    return true;
}

std::string lossy_utf8(std::span<const std::uint8_t> s) {
    std::string out;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(s.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        append_cp(out, c < 0 ? 0xFFFD : static_cast<std::uint32_t>(c));
    }
    return out;
}

std::optional<double> parse_float(std::string_view t) {
    bool neg = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    std::string lower;
    for (char c : t) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    double v = 0;
    if (lower == "inf" || lower == "infinity") v = INFINITY;
    else if (lower == "nan") v = NAN;
    else {
        // Digits, an optional fraction, an optional exponent.
        std::size_t i = 0, digits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
        if (i < t.size() && t[i] == '.') {
            ++i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            std::size_t ed = 0;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
            if (ed == 0) return std::nullopt;
        }
        if (i != t.size()) return std::nullopt;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ptr != t.data() + t.size() && r.ec != std::errc::result_out_of_range) return std::nullopt;
        if (r.ec == std::errc::result_out_of_range) {
            // Too large gives infinity, too small zero (nearest double).
            const auto e = lower.find('e');
            v = (e != std::string::npos && lower.size() > e + 1 && lower[e + 1] == '-') ? 0.0 : INFINITY;
        }
    }
    return neg ? -v : v;
}

std::optional<std::int64_t> parse_int(std::string_view t) {
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        if (t.empty() || t[0] == '-' || t[0] == '+') return std::nullopt;
    }
    std::int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string decode_utf16be_text(std::span<const std::uint8_t> bytes) {
    std::string out;
    if (bytes.size() < 4) return out;
    const std::size_t n = (bytes.size() - 2) / 2;
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>((bytes[2 + 2 * i] << 8) | bytes[3 + 2 * i]);
    };
    for (std::size_t i = 0; i < n;) {
        const auto u = unit(i);
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
                append_cp(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
                i += 2;
            } else {
                append_cp(out, 0xFFFD);
                i += 1;
            }
        } else if (u >= 0xDC00 && u < 0xE000) {
            append_cp(out, 0xFFFD);
            i += 1;
        } else {
            append_cp(out, u);
            i += 1;
        }
    }
    return out;
}

const EngineValue* EngineValue::get(std::string_view key) const {
    const auto* d = std::get_if<Dict>(&v);
    if (d == nullptr) return nullptr;
    for (const auto& [k, val] : d->entries)
        if (k == key) return &val;
    return nullptr;
}

EngineValue* EngineValue::get(std::string_view key) {
    return const_cast<EngineValue*>(static_cast<const EngineValue*>(this)->get(key));
}

void EngineValue::insert(std::string_view key, EngineValue value) {
    auto* d = std::get_if<Dict>(&v);
    if (d == nullptr) return;
    for (auto& [k, val] : d->entries) {
        if (k == key) {
            val = std::move(value);
            return;
        }
    }
    d->entries.emplace_back(std::string(key), std::move(value));
}

std::optional<std::string> EngineValue::as_str() const {
    if (const auto* s = std::get_if<String>(&v)) return s->text;
    if (const auto* n = std::get_if<Name>(&v)) return n->text;
    if (const auto* b = std::get_if<Bytes>(&v)) {
        if (valid_utf8(b->bytes)) return std::string(b->bytes.begin(), b->bytes.end());
    }
    return std::nullopt;
}

const EngineValue* engine_dict_get(const EngineValue& value, std::span<const std::string_view> keys) {
    const EngineValue* cur = &value;
    for (const auto k : keys) {
        cur = cur->get(k);
        if (cur == nullptr) return nullptr;
    }
    return cur;
}

namespace {

std::string read_name(EngineCursor& c) {
    const std::size_t start = c.pos;
    while (c.pos < c.input.size() && !is_delim(c.input[c.pos])) ++c.pos;
    return lossy_utf8(c.input.subspan(start, c.pos - start));
}

void skip_ws(EngineCursor& c) {
    while (c.pos < c.input.size() && is_ws(c.input[c.pos])) ++c.pos;
}

}  // namespace

std::expected<EngineValue, std::string> tokenize_engine_data(EngineCursor& c, std::uint32_t depth) {
    if (depth > 64) return fail("nesting too deep", c.pos);
    skip_ws(c);
    const auto& in = c.input;
    if (c.pos >= in.size()) return fail("unexpected end", in.size());
    const std::uint8_t b = in[c.pos];
    if (b == '(') {
        ++c.pos;
        std::vector<std::uint8_t> bytes;
        while (true) {
            if (c.pos >= in.size()) return fail("unterminated string", c.pos);
            const std::uint8_t x = in[c.pos];
            if (x == '\\') {
                if (c.pos + 1 >= in.size()) return fail("unterminated string", c.pos + 2);
                bytes.push_back(in[c.pos + 1]);
                c.pos += 2;
                continue;
            }
            ++c.pos;
            if (x == ')') break;
            bytes.push_back(x);
        }
        if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
            return EngineValue{EngineValue::String{decode_utf16be_text(bytes)}};
        return EngineValue{EngineValue::Bytes{std::move(bytes)}};
    }
    if (b == '/') {
        ++c.pos;
        return EngineValue{EngineValue::Name{read_name(c)}};
    }
    if (b == '<' && c.pos + 1 < in.size() && in[c.pos + 1] == '<') {
        c.pos += 2;
        EngineValue::Dict d;
        while (true) {
            skip_ws(c);
            if (c.pos >= in.size()) return fail("unterminated dictionary", in.size());
            if (in[c.pos] == '/') {
                ++c.pos;
                auto key = read_name(c);
                auto val = tokenize_engine_data(c, depth + 1);
                if (!val) return std::unexpected(std::move(val.error()));
                d.entries.emplace_back(std::move(key), std::move(*val));
                continue;
            }
            if (in[c.pos] == '>' && c.pos + 1 < in.size() && in[c.pos + 1] == '>') {
                c.pos += 2;
                return EngineValue{std::move(d)};
            }
            return fail("expected key", c.pos);
        }
    }
    if (b == '[') {
        ++c.pos;
        EngineValue::Array a;
        while (true) {
            skip_ws(c);
            if (c.pos >= in.size()) return fail("unterminated array", in.size());
            if (in[c.pos] == ']') {
                ++c.pos;
                return EngineValue{std::move(a)};
            }
            auto val = tokenize_engine_data(c, depth + 1);
            if (!val) return std::unexpected(std::move(val.error()));
            a.items.push_back(std::move(*val));
        }
    }
    const std::size_t start = c.pos;
    while (c.pos < in.size() && !is_delim(in[c.pos])) ++c.pos;
    const auto bytes = in.subspan(start, c.pos - start);
    if (bytes.empty() || !valid_utf8(bytes)) {
        ++c.pos;
        return fail("unexpected byte", c.pos);
    }
    const std::string_view tok(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (tok == "true") return EngineValue{true};
    if (tok == "false") return EngineValue{false};
    if (tok.find_first_of(".eE") != std::string_view::npos) {
        if (const auto f = parse_float(tok)) return EngineValue{*f};
        return fail("bad number", c.pos);
    }
    if (const auto i = parse_int(tok)) return EngineValue{*i};
    if (const auto f = parse_float(tok)) return EngineValue{*f};
    return fail("bad token", c.pos);
}

bool engine_values_equal(const EngineValue& a, const EngineValue& b) {
    const auto num = [](const EngineValue& v) -> std::optional<double> {
        if (const auto* i = std::get_if<std::int64_t>(&v.v)) return static_cast<double>(*i);
        if (const auto* f = std::get_if<double>(&v.v)) return *f;
        return std::nullopt;
    };
    const auto na = num(a), nb = num(b);
    if (na && nb) return std::fabs(*na - *nb) <= 1e-4 * std::max({1.0, std::fabs(*na), std::fabs(*nb)});
    if (a.v.index() != b.v.index()) return false;
    if (const auto* x = std::get_if<EngineValue::Array>(&a.v)) {
        const auto& y = std::get<EngineValue::Array>(b.v);
        if (x->items.size() != y.items.size()) return false;
        for (std::size_t i = 0; i < x->items.size(); ++i)
            if (!engine_values_equal(x->items[i], y.items[i])) return false;
        return true;
    }
    if (const auto* x = std::get_if<EngineValue::Dict>(&a.v)) {
        const auto& y = std::get<EngineValue::Dict>(b.v);
        if (x->entries.size() != y.entries.size()) return false;
        for (const auto& [k, val] : x->entries) {
            const bool found = std::any_of(y.entries.begin(), y.entries.end(), [&](const EngineEntry& e) {
                return e.first == k && engine_values_equal(val, e.second);
            });
            if (!found) return false;
        }
        return true;
    }
    if (const auto* x = std::get_if<EngineValue::String>(&a.v)) return x->text == std::get<EngineValue::String>(b.v).text;
    if (const auto* x = std::get_if<EngineValue::Name>(&a.v)) return x->text == std::get<EngineValue::Name>(b.v).text;
    if (const auto* x = std::get_if<EngineValue::Bytes>(&a.v)) return x->bytes == std::get<EngineValue::Bytes>(b.v).bytes;
    if (const auto* x = std::get_if<bool>(&a.v)) return *x == std::get<bool>(b.v);
    return false;
}

}  // namespace lf::text
