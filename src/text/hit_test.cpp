#include "text/hit_test.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace lf::text {

namespace {

// Byte offsets of each character, plus the text length at the end.
std::vector<std::uint64_t> char_offsets(std::string_view text) {
    std::vector<std::uint64_t> out;
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        out.push_back(static_cast<std::uint64_t>(i));
        UChar32 c;
        U8_NEXT(text.data(), i, n, c);
        (void)c;
    }
    out.push_back(text.size());
    return out;
}

std::size_t line_containing(const TextLayout& l, std::uint64_t p) {
    for (std::size_t i = 0; i < l.lines.size(); ++i)
        if (l.lines[i].text_start <= p && p <= l.lines[i].text_end) return i;
    return l.lines.size() - 1;
}

// Characters before byte offset t (t moved back to its character's start).
std::uint64_t chars_before(const std::vector<std::uint64_t>& offs, std::uint64_t t) {
    const auto it = std::upper_bound(offs.begin(), offs.end() - 1, t);
    return static_cast<std::uint64_t>(it - offs.begin()) - 1;
}

bool is_word_char(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c >= 0xAA && u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    if (c >= 0xB2) {
        const auto t = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE);
        if (t != U_NT_NONE) return true;
    }
    return false;
}

}  // namespace

std::uint64_t hit_test(const TextLayout& l, float x, float y) {
    if (l.lines.empty()) return 0;
    std::size_t best = 0;
    float best_d = 0;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const auto& ln = l.lines[i];
        const float top = ln.baseline - ln.ascent, bottom = ln.baseline + ln.descent;
        const float d = y < top ? top - y : (y > bottom ? y - bottom : 0.0f);
        if (i == 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    const LayoutCluster* win = nullptr;
    bool win_left = false;
    float win_d = 0;
    for (const auto& c : l.clusters) {
        if (c.line != best) continue;
        const float mid = c.x + c.advance / 2;
        const bool left = x < mid;
        const float d = left ? std::fabs(x - c.x) : std::fabs(x - c.x - c.advance);
        if (win == nullptr || d < win_d) {
            win = &c;
            win_left = left;
            win_d = d;
        }
    }
    if (win == nullptr) return l.lines[best].text_end;
    return (win_left != win->rtl) ? win->text_start : win->text_end;
}

Caret caret_at(const TextLayout& l, std::uint64_t offset) {
    for (const auto& c : l.clusters) {
        if (c.text_start == offset && c.line < l.lines.size()) {
            const auto& ln = l.lines[c.line];
            return {c.x + (c.rtl ? c.advance : 0.0f), ln.baseline - ln.ascent, ln.baseline + ln.descent};
        }
    }
    if (l.lines.empty()) return {};
    const auto li = line_containing(l, offset);
    const auto& ln = l.lines[li];
    float x = ln.x1;
    for (const auto& c : l.clusters) {
        if (c.line == li && c.text_end == offset) {
            x = c.rtl ? c.x : c.x + c.advance;
            break;
        }
    }
    return {x, ln.baseline - ln.ascent, ln.baseline + ln.descent};
}

std::array<float, 4> caret_segment(const TextLayout& l, std::uint64_t offset) {
    if (l.lines.empty()) return {0, 0, 0, 0};
    const auto c = caret_at(l, offset);
    if (l.vertical) return {-c.top, c.x, -c.bottom, c.x};
    return {c.x, c.top, c.x, c.bottom};
}

std::optional<std::array<float, 4>> line_bounds(const TextLayout& l) {
    if (l.lines.empty()) return std::nullopt;
    float left = NAN, top = NAN, right = NAN, bottom = NAN;
    // fmin / fmax pass over NaN.
    for (const auto& ln : l.lines) {
        left = std::fmin(left, ln.x0);
        top = std::fmin(top, ln.baseline - ln.ascent);
        right = std::fmax(right, ln.x1);
        bottom = std::fmax(bottom, ln.baseline + ln.descent);
    }
    return std::array<float, 4>{left, top, right, bottom};
}

std::optional<std::array<float, 4>> layer_bounds(const TextLayout& l) {
    auto b = line_bounds(l);
    if (b && l.vertical) {
        const auto [left, top, right, bottom] = *b;
        b = std::array<float, 4>{-bottom, left, -top, right};
    }
    return b;
}

std::uint64_t line_edge(const TextLayout& l, std::string_view text, std::uint64_t index, bool end) {
    const auto offs = char_offsets(text);
    const std::uint64_t n = offs.size() - 1;
    const std::uint64_t i = std::min(index, n);
    if (l.lines.empty()) return i;
    const auto& ln = l.lines[line_containing(l, offs[i])];
    const std::uint64_t t = std::min<std::uint64_t>(end ? ln.text_end : ln.text_start, text.size());
    return chars_before(offs, t);
}

std::uint64_t vertical_move(const TextLayout& l, std::string_view text, std::uint64_t index, float goal_x,
                            int direction) {
    const auto offs = char_offsets(text);
    const std::uint64_t n = offs.size() - 1;
    const std::uint64_t i = std::min(index, n);
    if (l.lines.empty()) return i;
    const std::uint64_t p = offs[i];
    std::size_t li = l.lines.size();
    for (const auto& c : l.clusters) {
        if (c.text_start == p && c.line < l.lines.size()) {
            li = c.line;
            break;
        }
    }
    if (li == l.lines.size()) li = line_containing(l, p);
    const auto& ln = l.lines[li];
    const float top = ln.baseline - ln.ascent, bottom = ln.baseline + ln.descent;
    const float half = std::max(bottom - top, 1.0f) / 2;
    const float target = direction < 0 ? top - half : bottom + half;
    float min_top = INFINITY, max_bottom = -INFINITY;
    for (const auto& x : l.lines) {
        min_top = std::min(min_top, x.baseline - x.ascent);
        max_bottom = std::max(max_bottom, x.baseline + x.descent);
    }
    if (target < min_top) return 0;
    if (target > max_bottom) return n;
    const auto hit = std::min<std::uint64_t>(hit_test(l, goal_x, target), text.size());
    return chars_before(offs, hit);
}

std::uint64_t word_boundary(std::string_view text, std::uint64_t index, bool forward) {
    std::vector<UChar32> cs;
    std::int32_t k = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (k < n) {
        UChar32 c;
        U8_NEXT(text.data(), k, n, c);
        cs.push_back(c < 0 ? 0xFFFD : c);
    }
    std::size_t i = std::min<std::size_t>(index, cs.size());
    if (forward) {
        while (i < cs.size() && !is_word_char(cs[i])) ++i;
        while (i < cs.size() && is_word_char(cs[i])) ++i;
    } else {
        while (i > 0 && !is_word_char(cs[i - 1])) --i;
        while (i > 0 && is_word_char(cs[i - 1])) --i;
    }
    return i;
}

}  // namespace lf::text
