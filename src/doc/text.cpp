#include "doc/text.h"

#include <algorithm>
#include <limits>

namespace lf::doc {

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Normalises runs of any record with `len` and `style` to cover `text`.
template <class Run, class Style>
std::vector<Run> normalise_runs(const std::string& text, const std::vector<Run>& stored, const Style& fallback) {
    const std::uint64_t L = text.size();
    std::vector<Run> out;
    if (L == 0) {
        out.push_back(Run{0, stored.empty() ? fallback : stored.front().style});
        return out;
    }
    std::uint64_t p = 0;
    for (const Run& r : stored) {
        if (p >= L) break;
        std::uint64_t end = r.len > std::numeric_limits<std::uint64_t>::max() - p ? std::numeric_limits<std::uint64_t>::max()
                                                                                   : p + r.len;
        end = std::min(end, L);
        while (end < L && is_continuation(text[end])) ++end;
        if (end > p) {
            out.push_back(Run{end - p, r.style});
            p = end;
        }
    }
    if (p < L) {
        if (out.empty()) out.push_back(Run{L, fallback});
        else out.back().len += L - p;
    }
    return out;
}

}  // namespace

CharStyle TextContent::default_char_style() const {
    CharStyle s = CharStyle::with_family(font_family);
    s.size_pt = size_pt;
    s.color = color;
    return s;
}

std::vector<TextRun> TextContent::style_runs() const { return normalise_runs(text, runs, default_char_style()); }

std::vector<ParagraphRun> TextContent::paragraph_runs() const {
    return normalise_runs(text, paragraphs, ParagraphStyle{});
}

void TextContent::sync_summary() {
    if (runs.empty()) return;
    font_family = runs.front().style.font_family;
    size_pt = runs.front().style.size_pt;
    color = runs.front().style.color;
}

}  // namespace lf::doc
