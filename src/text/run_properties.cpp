#include "text/run_properties.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace lf::text {

bool is_four_char_tag(std::string_view tag) {
    return tag.size() == 4 && std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool is_language_tag(std::string_view tag) {
    if (tag.empty()) return false;
    std::size_t i = 0;
    bool first = true;
    while (i <= tag.size()) {
        const auto dash = tag.find('-', i);
        const auto part = tag.substr(i, dash == std::string_view::npos ? std::string_view::npos : dash - i);
        if (part.empty() || part.size() > 8) return false;
        for (char c : part) {
            const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            if (!alpha && !(digit && !first)) return false;
        }
        if (first && part.size() < 2) return false;
        first = false;
        if (dash == std::string_view::npos) break;
        i = dash + 1;
    }
    return true;
}

namespace {

std::string quoted_family(std::string_view name) {
    std::string out = "\"";
    for (char c : name)
        if (c != '"' && c != '\\') out.push_back(c);
    out.push_back('"');
    return out;
}

std::string shortest(float v) { return fmt::format("{}", v); }

}  // namespace

std::vector<std::string> run_font_features(const doc::CharStyle& s) {
    std::vector<std::string> out;
    if (s.kerning != doc::KerningMode::Metrics || s.kern != 0) out.push_back("\"kern\" 0");
    if (!s.ligatures) {
        out.push_back("\"liga\" 0");
        out.push_back("\"clig\" 0");
    }
    if (s.discretionary_ligatures) out.push_back("\"dlig\" 1");
    if (s.caps == doc::CapsStyle::SmallCaps) out.push_back("\"smcp\" 1");
    for (const auto& f : s.features)
        if (is_four_char_tag(f.tag)) out.push_back(fmt::format("\"{}\" {}", f.tag, f.value));
    return out;
}

RunStyleProperties run_style_properties(const doc::CharStyle& s, float scale, const std::vector<std::string>& families,
                                        std::uint32_t run_index) {
    RunStyleProperties p;
    std::vector<std::string> stack;
    if (!s.font_family.empty()) stack.push_back(quoted_family(s.font_family));
    for (const auto& f : families) stack.push_back(quoted_family(f));
    stack.emplace_back("sans-serif");
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (i) p.font_stack += ", ";
        p.font_stack += stack[i];
    }
    const float size = s.size_pt * scale;
    p.font_size = size > 0.01f ? size : 0.01f;  // NaN gives the minimum too
    p.font_weight = s.weight == 0 ? 1 : std::min<std::uint16_t>(s.weight, 1000);
    p.italic = s.italic;
    p.font_features = run_font_features(s);
    for (const auto& v : s.variations)
        if (is_four_char_tag(v.axis)) p.font_variations.push_back(fmt::format("\"{}\" {}", v.axis, shortest(v.value)));
    p.letter_spacing = s.tracking / 1000.0f * p.font_size;
    if (s.faux_bold) p.letter_spacing += (s.faux_italic ? 0.02880859375f : 0.02685546875f) * p.font_size;
    p.underline = s.underline;
    p.strikethrough = s.strikethrough;
    p.brush = {run_index, VerticalClass::Sideways};
    if (s.language && is_language_tag(*s.language)) p.locale = *s.language;
    return p;
}

}  // namespace lf::text
