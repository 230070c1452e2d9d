#include "records/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace lf::records {

namespace {

// `min_exp`/`max_exp`: the decimal exponents written in plain notation.
template <class F>
void append_float(std::string& out, F v, int min_exp, int max_exp) {
    if (std::signbit(v)) out += '-';
    if (v == 0) {
        out += "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    const char* end = r.ptr;
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    char digits[32];
    int n = 0;
    for (const char* p = buf; p < e; ++p)
        if (*p != '.') digits[n++] = *p;
    int exp = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exp);

    if (exp >= min_exp && exp <= max_exp) {
        if (exp >= n - 1) {
            out.append(digits, static_cast<std::size_t>(n));
            out.append(static_cast<std::size_t>(exp - n + 1), '0');
            out += ".0";
        } else if (exp >= 0) {
            out.append(digits, static_cast<std::size_t>(exp + 1));
            out += '.';
            out.append(digits + exp + 1, static_cast<std::size_t>(n - exp - 1));
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out.append(digits, static_cast<std::size_t>(n));
        }
        return;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits + 1, static_cast<std::size_t>(n - 1));
    }
    out += 'e';
    out += exp < 0 ? '-' : '+';
    char ebuf[8];
    const auto er = std::to_chars(ebuf, ebuf + sizeof ebuf, exp < 0 ? -exp : exp);
    out.append(ebuf, er.ptr);
}

}  // namespace

void append_f32(std::string& out, float v) { append_float(out, v, -6, 12); }
void append_f64(std::string& out, double v) { append_float(out, v, -5, 15); }

std::string f32_text(float v) {
    std::string s;
    append_f32(s, v);
    return s;
}

std::string f64_text(double v) {
    std::string s;
    append_f64(s, v);
    return s;
}

}  // namespace lf::records
