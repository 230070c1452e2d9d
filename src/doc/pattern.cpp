#include "doc/pattern.h"

#include "doc/display_name.h"

namespace lf::doc {

namespace {
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

const DocumentPattern* find_pattern(std::span<const DocumentPattern> patterns, std::string_view id,
                                    std::string_view name) {
    if (!id.empty())
        for (const auto& p : patterns)
            if (p.id == id) return &p;
    if (name.empty() || patterns.empty()) return nullptr;
    for (const auto& p : patterns)
        if (p.name == name) return &p;
    const std::string_view wanted = display_name(name);
    for (const auto& p : patterns)
        if (ascii_iequal(display_name(p.name), wanted)) return &p;
    return nullptr;
}

}  // namespace lf::doc
