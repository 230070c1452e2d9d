#include <nlohmann/json.hpp>

#include "doc/text.h"

namespace lf::doc {

namespace {
// Applies an attribute object; on failure the style stays as it was.
template <class T>
void apply_or_keep(T& style, const JsonValue& attrs) {
    if (auto r = apply_style_overrides(style, attrs.get())) style = std::move(*r);
}

// Attributes of `style` missing from, or different in, `base`.
nlohmann::json differing(const nlohmann::json& style, const nlohmann::json& base) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : style.items()) {
        const auto it = base.find(key);
        if (it == base.end() || *it != value) out[key] = value;
    }
    return out;
}
}  // namespace

const ParagraphStyleDef* TextStyles::find_paragraph(std::uint32_t id) const {
    for (const auto& p : paragraph)
        if (p.id == id) return &p;
    return nullptr;
}

const CharacterStyleDef* TextStyles::find_character(std::uint32_t id) const {
    for (const auto& c : character)
        if (c.id == id) return &c;
    return nullptr;
}

ParagraphStyle TextStyles::resolve_paragraph_style(std::optional<std::uint32_t> paragraph_id) const {
    ParagraphStyle style;
    apply_or_keep(style, basic.para_attrs);
    const ParagraphStyleDef* named = nullptr;
    if (paragraph_id) named = *paragraph_id == 0 ? &basic : find_paragraph(*paragraph_id);
    if (named) apply_or_keep(style, named->para_attrs);
    style.style_sheet = paragraph_id && *paragraph_id != 0 && find_paragraph(*paragraph_id)
                            ? paragraph_id
                            : std::nullopt;
    return style;
}

CharStyle TextStyles::resolve_char_style(std::optional<std::uint32_t> paragraph_id,
                                         std::optional<std::uint32_t> character_id,
                                         std::string_view default_family) const {
    CharStyle style = CharStyle::with_family(std::string(default_family));
    apply_or_keep(style, basic.char_attrs);
    if (paragraph_id) {
        if (*paragraph_id == 0) {
            if (basic.id != 0) apply_or_keep(style, basic.char_attrs);
        } else if (const auto* p = find_paragraph(*paragraph_id)) {
            apply_or_keep(style, p->char_attrs);
        }
    }
    const CharacterStyleDef* named = character_id ? find_character(*character_id) : nullptr;
    if (named) apply_or_keep(style, named->attrs);
    style.style_sheet = named ? character_id : std::nullopt;
    return style;
}

nlohmann::json TextStyles::char_overrides(const CharStyle& style, std::optional<std::uint32_t> paragraph_id,
                                          std::string_view default_family) const {
    const CharStyle base = resolve_char_style(paragraph_id, style.style_sheet, default_family);
    return differing(style_attributes(style), style_attributes(base));
}

nlohmann::json TextStyles::paragraph_overrides(const ParagraphStyle& style) const {
    const ParagraphStyle base = resolve_paragraph_style(style.style_sheet);
    return differing(style_attributes(style), style_attributes(base));
}

CharStyle TextStyles::rebase_char_style(const TextStyles& new_sheet, const TextStyles& old_sheet,
                                        const CharStyle& style, std::optional<std::uint32_t> old_paragraph_id,
                                        std::optional<std::uint32_t> new_paragraph_id,
                                        std::optional<std::uint32_t> new_character_id,
                                        std::string_view default_family) {
    const nlohmann::json overrides = old_sheet.char_overrides(style, old_paragraph_id, default_family);
    const CharStyle base = new_sheet.resolve_char_style(new_paragraph_id, new_character_id, default_family);
    auto r = apply_style_overrides(base, overrides);
    return r ? std::move(*r) : base;
}

ParagraphStyle TextStyles::rebase_paragraph_style(const TextStyles& new_sheet, const TextStyles& old_sheet,
                                                  const ParagraphStyle& style,
                                                  std::optional<std::uint32_t> new_paragraph_id) {
    const nlohmann::json overrides = old_sheet.paragraph_overrides(style);
    const ParagraphStyle base = new_sheet.resolve_paragraph_style(new_paragraph_id);
    auto r = apply_style_overrides(base, overrides);
    ParagraphStyle out = r ? std::move(*r) : base;
    out.style_sheet = new_paragraph_id && *new_paragraph_id != 0 && new_sheet.find_paragraph(*new_paragraph_id)
                          ? new_paragraph_id
                          : std::nullopt;
    return out;
}

std::string TextStyles::unique_style_name(StyleKind kind, std::string_view base) const {
    const std::string_view reserved = kind == StyleKind::Paragraph ? kBasicParagraphName : kNoCharacterStyleName;
    auto taken = [&](const std::string& name) {
        if (name == reserved) return true;
        if (kind == StyleKind::Paragraph) {
            for (const auto& p : paragraph)
                if (p.name == name) return true;
        } else {
            for (const auto& c : character)
                if (c.name == name) return true;
        }
        return false;
    };
    std::string candidate;
    for (std::size_t n = 1;; ++n) {
        candidate.assign(base);
        candidate += ' ';
        candidate += std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace lf::doc
