#include "text/font_match.h"

#include <cmath>

#include <unicode/unistr.h>

#include "core/saturate.h"
#include "text/font_names.h"

namespace lf::text {

namespace {

std::string unicode_lower(std::string_view s) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size()))).toLower().toUTF8String(out);
    return out;
}

std::string without_spaces(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return out;
}

std::uint16_t u16(const std::vector<std::uint8_t>& t, std::size_t at) {
    return static_cast<std::uint16_t>((t[at] << 8) | t[at + 1]);
}
std::int32_t fixed(const std::vector<std::uint8_t>& t, std::size_t at) {
    return static_cast<std::int32_t>((std::uint32_t{t[at]} << 24) | (std::uint32_t{t[at + 1]} << 16) |
                                     (std::uint32_t{t[at + 2]} << 8) | t[at + 3]);
}

}  // namespace

PsdFontMatch match_psd_font(FontLibrary& library, std::string_view psd_name) {
    const std::string key(psd_name);
    if (const auto it = library.psd_match_cache().find(key); it != library.psd_match_cache().end()) return it->second;
    const auto split = split_font_name(psd_name);
    std::string prefix = unicode_lower(split.family.substr(0, split.family.find(' ')));
    PsdFontMatch result;
    bool found = false;
    const auto names = library.family_names();
    for (const auto& name : names) {
        if (!without_spaces(unicode_lower(name)).starts_with(prefix)) continue;
        const auto* fam = library.find_family(name);
        if (fam == nullptr) continue;
        for (const auto& face : fam->faces) {
            // The face's name-table PostScript name, read when it was registered.
            if (face.postscript_name && *face.postscript_name == psd_name) {
                const double w = std::round(static_cast<double>(face.weight));
                result = {fam->name, static_cast<std::uint16_t>(std::clamp(w != w ? 0.0 : w, 0.0, 65535.0)),
                          face.italic, true};
                found = true;
                break;
            }
        }
        if (found) break;
    }
    if (!found) {
        std::string family = split.family;
        if (library.find_family(split.family) == nullptr) {
            const auto bare = without_spaces(split.family);
            for (const auto& name : names) {
                if (without_spaces(name) == bare) {
                    family = name;
                    break;
                }
            }
        }
        result = {family, split.weight, split.italic, false};
    }
    library.psd_match_cache()[key] = result;
    return result;
}

bool FontLibrary::has_family(std::string_view family, std::optional<std::string_view> psd_name) {
    if (family.empty()) return true;
    if (find_family(family) != nullptr) return true;
    if (!psd_name) return false;
    const auto m = match_psd_font(*this, *psd_name);
    return m.exact || find_family(m.family) != nullptr;
}

const FontFace* nearest_installed_face(const FontLibrary& library, std::string_view family, std::uint16_t weight,
                                       bool italic) {
    const auto* fam = library.find_family(family);
    if (fam == nullptr) return nullptr;
    const FontFace* best = nullptr;
    std::uint64_t best_score = 0;
    for (const auto& f : fam->faces) {
        const std::uint64_t score = saturating_cast<std::uint32_t>(std::fabs(static_cast<double>(f.weight) - weight)) +
                                    (f.italic != italic ? 10000u : 0u);
        if (best == nullptr || score < best_score) {
            best = &f;
            best_score = score;
        }
    }
    return best;
}

std::optional<std::string> postscript_name_for(FontLibrary& library, std::string_view family, std::uint16_t weight,
                                               bool italic) {
    const FontFace* best = nearest_installed_face(library, family, weight, italic);
    if (best == nullptr || best->italic != italic) return std::nullopt;
    if (best->axes.empty() && std::fabs(static_cast<double>(best->weight) - weight) > 50) return std::nullopt;
    FontHandle* h = library.open_face(*best);
    if (h == nullptr) return std::nullopt;
    const auto fvar = h->table(0x66766172u);  // 'fvar'
    std::size_t axis_count = 0, axis_offset = 0, axis_size = 20, instance_count = 0, instance_size = 0;
    std::optional<std::size_t> wght;
    if (fvar.size() >= 16) {
        axis_offset = u16(fvar, 4);
        axis_count = u16(fvar, 8);
        axis_size = u16(fvar, 10);
        instance_count = u16(fvar, 12);
        instance_size = u16(fvar, 14);
        if (axis_count > 0 && axis_offset != 0 && axis_size >= 20 && axis_offset + axis_size * axis_count <= fvar.size()) {
            for (std::size_t a = 0; a < axis_count; ++a) {
                const auto at = axis_offset + a * axis_size;
                if (fvar[at] == 'w' && fvar[at + 1] == 'g' && fvar[at + 2] == 'h' && fvar[at + 3] == 't') {
                    wght = a;
                    break;
                }
            }
        }
    }
    if (!wght) return h->name(6);
    const std::size_t instances_at = axis_offset + axis_size * axis_count;
    for (std::size_t i = 0; i < instance_count; ++i) {
        const std::size_t at = instances_at + i * instance_size;
        if (instance_size < 4 + 4 * axis_count || at + instance_size > fvar.size()) break;
        const double coord = fixed(fvar, at + 4 + 4 * *wght) / 65536.0;
        if (std::fabs(coord - weight) > 0.5) continue;
        if (instance_size >= 6 + 4 * axis_count) {
            const auto ps_id = u16(fvar, at + 4 + 4 * axis_count);
            if (ps_id != 0xFFFF) {
                if (auto n = h->name(ps_id)) return n;
            }
        }
        std::optional<std::string> prefix = h->name(25);
        if (!prefix) {
            if (auto n6 = h->name(6)) prefix = n6->substr(0, n6->find('-'));
        }
        if (!prefix) return std::nullopt;
        auto sub = h->name(u16(fvar, at));
        if (!sub) return std::nullopt;
        return *prefix + "-" + without_spaces(*sub);
    }
    const double def = fixed(fvar, axis_offset + *wght * axis_size + 8) / 65536.0;
    if (std::fabs(def - weight) <= 0.5) return h->name(6);
    return std::nullopt;
}

}  // namespace lf::text
