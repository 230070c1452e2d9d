#include "text/psd_text.h"

#include <cmath>

#include <unicode/utf8.h>

#include "text/layout.h"

namespace lf::text {

std::vector<double> engine_numbers(const std::vector<EngineValue>& items) {
    std::vector<double> out;
    for (const auto& v : items) {
        if (const auto* i = std::get_if<std::int64_t>(&v.v)) out.push_back(static_cast<double>(*i));
        else if (const auto* f = std::get_if<double>(&v.v)) out.push_back(*f);
    }
    return out;
}

std::vector<std::uint64_t> utf16_line_lengths(std::string_view text) {
    std::vector<std::uint64_t> out{0};
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(text.data(), i, n, c);
        if (c == '\n') {
            out.push_back(0);
            continue;
        }
        out.back() += c > 0xFFFF ? 2 : 1;
    }
    return out;
}

std::optional<float> glyph_x_distance(std::uint64_t first, std::uint64_t second,
                                      const std::vector<LayoutCluster>& clusters) {
    const LayoutCluster* a = nullptr;
    const LayoutCluster* b = nullptr;
    for (const auto& c : clusters) {
        if (a == nullptr && c.text_start == first) a = &c;
        if (b == nullptr && c.text_start == second) b = &c;
    }
    if (a == nullptr || b == nullptr || a->line != b->line || a->rtl) return std::nullopt;
    return b->x - a->x;
}

std::optional<float> effective_kerning_at(FontSystem& system, const doc::TextContent& layer, float resolution,
                                          std::uint64_t position) {
    const auto runs = layer.style_runs();
    const std::string& text = layer.text;
    if (position >= text.size()) return std::nullopt;
    // The position must start a character that is not a line break, followed by another such character.
    if ((static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) return std::nullopt;
    std::int32_t i = static_cast<std::int32_t>(position);
    UChar32 c;
    U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
    const auto next = static_cast<std::uint64_t>(i);
    if (c == '\n' || c == '\r' || next >= text.size() || text[next] == '\n' || text[next] == '\r') return std::nullopt;
    const auto d1 = glyph_x_distance(position, next, layout_text(system, layer, resolution).clusters);
    if (!d1) return std::nullopt;
    std::uint64_t acc = 0;
    const doc::TextRun* run = nullptr;
    for (const auto& r : runs) {
        acc += r.len;
        if (acc > position) {
            run = &r;
            break;
        }
    }
    if (run == nullptr) return std::nullopt;
    const float em = resolution > 0 ? run->style.size_pt * resolution / 72.0f : run->style.size_pt;
    if (!(em > 0)) return std::nullopt;
    // The same text with the character's kerning off in a run of its own.
    doc::TextContent copy = layer;
    copy.runs.clear();
    std::uint64_t start = 0;
    for (const auto& r : runs) {
        const std::uint64_t end = start + r.len;
        const auto piece = [&](std::uint64_t a, std::uint64_t b, bool inside) {
            if (b <= a) return;
            doc::TextRun part{b - a, r.style};
            if (inside) {
                part.style.kerning = doc::KerningMode::Off;
                part.style.kern = 0;
            }
            copy.runs.push_back(std::move(part));
        };
        piece(start, std::min(end, position), false);
        piece(std::max(start, position), std::min(end, next), true);
        piece(std::max(start, next), end, false);
        start = end;
    }
    const auto d2 = glyph_x_distance(position, next, layout_text(system, copy, resolution).clusters);
    if (!d2) return std::nullopt;
    const float k = (*d1 - *d2) / em * 1000.0f;
    if (!std::isfinite(k)) return std::nullopt;
    return k;
}

}  // namespace lf::text
