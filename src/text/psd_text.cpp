#include "text/psd_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <unicode/utf8.h>

#include "core/saturate.h"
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

EngineValue new_engine_document() {
    EngineValue::Dict d;
    d.entries.emplace_back("EngineDict", EngineValue{EngineValue::Dict{}});
    d.entries.emplace_back("ResourceDict", EngineValue{EngineValue::Dict{}});
    return EngineValue{std::move(d)};
}

namespace {

std::int64_t whole_number(const EngineValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v.v)) return *i;
    if (const auto* f = std::get_if<double>(&v.v)) return saturating_cast<std::int64_t>(*f);
    return 0;
}

const std::vector<EngineValue>* array_at(const EngineValue& root, std::initializer_list<std::string_view> path) {
    const EngineValue* cur = &root;
    for (const auto k : path) {
        if (!std::holds_alternative<EngineValue::Dict>(cur->v)) return nullptr;
        cur = cur->get(k);
        if (cur == nullptr) return nullptr;
    }
    const auto* a = std::get_if<EngineValue::Array>(&cur->v);
    return a ? &a->items : nullptr;
}

}  // namespace

std::vector<EngineRun> engine_runs(const EngineValue& root, std::string_view key) {
    std::vector<EngineRun> out;
    const auto* runs = array_at(root, {"EngineDict", key, "RunArray"});
    const auto* lengths = array_at(root, {"EngineDict", key, "RunLengthArray"});
    if (runs == nullptr || lengths == nullptr) return out;
    std::int64_t start = 0;
    for (std::size_t i = 0; i < std::min(runs->size(), lengths->size()); ++i) {
        out.push_back({start, (*runs)[i]});
        const std::int64_t len = std::max<std::int64_t>(whole_number((*lengths)[i]), 0);
        start = start > INT64_MAX - len ? INT64_MAX : start + len;
    }
    return out;
}

std::vector<std::string> changed_keys(const std::vector<EngineEntry>& a, const std::vector<EngineEntry>& b) {
    std::vector<std::string> keys;
    for (const auto& e : a) keys.push_back(e.first);
    for (const auto& e : b) keys.push_back(e.first);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto first = [](const std::vector<EngineEntry>& l, const std::string& k) -> const EngineValue* {
        for (const auto& e : l)
            if (e.first == k) return &e.second;
        return nullptr;
    };
    std::vector<std::string> out;
    for (const auto& k : keys) {
        const auto* x = first(a, k);
        const auto* y = first(b, k);
        if (x && y && engine_values_equal(*x, *y)) continue;
        out.push_back(k);
    }
    return out;
}

std::optional<std::size_t> resolve_sheet_index(const std::vector<EngineValue>& sheets, const EngineValue& sheet) {
    if (!std::holds_alternative<EngineValue::Dict>(sheet.v)) return std::nullopt;
    if (const auto* p = sheet.get("Parent")) {
        if (std::holds_alternative<std::int64_t>(p->v) || std::holds_alternative<double>(p->v)) {
            const auto idx = whole_number(*p);
            if (idx >= 0 && static_cast<std::uint64_t>(idx) < sheets.size()) return static_cast<std::size_t>(idx);
        }
    }
    const auto* name = sheet.get("Name");
    const auto text = name ? name->as_str() : std::nullopt;
    if (!text) return std::nullopt;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!std::holds_alternative<EngineValue::Dict>(sheets[i].v)) continue;
        const auto* n = sheets[i].get("Name");
        if (n && n->as_str() == text) return i;
    }
    return std::nullopt;
}

std::vector<double> engine_box_bounds(EngineValue document) {
    const auto* children = array_at(document, {"EngineDict", "Rendered", "Shapes", "Children"});
    if (children == nullptr || children->empty()) return {};
    const auto* bounds = array_at(children->front(), {"Cookie", "Photoshop", "BoxBounds"});
    return bounds ? engine_numbers(*bounds) : std::vector<double>{};
}

bool engine_text_differs(std::string_view layer_text, std::string_view engine_text) {
    std::string t(engine_text);
    if (!t.empty() && t.back() == '\r') t.pop_back();
    std::replace(t.begin(), t.end(), '\r', '\n');
    return t != layer_text;
}

std::optional<geom::WarpPatch> text_warp_mesh(const doc::TextWarp& warp, const std::array<float, 4>& b) {
    const auto style = geom::warp_style_from_name(warp.style);
    if (!style || *style == geom::WarpStyle::None || *style == geom::WarpStyle::Custom) return std::nullopt;
    if (geom::descriptor_name(*style) != warp.style) return std::nullopt;
    return geom::warp_style_mesh(*style, warp.value, warp.horizontal_distortion, warp.vertical_distortion,
                                 !warp.horizontal, {b[0], b[1], b[2], b[3]});
}

std::optional<PolylineHit> nearest_on_polyline(const std::vector<std::pair<float, float>>& p,
                                               const std::vector<float>& lengths, double x0, double y0, double s) {
    if (p.size() < 2) return std::nullopt;
    const float qx = static_cast<float>(x0 + s), qy = static_cast<float>(y0 + s);
    std::optional<PolylineHit> best;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const float dx = p[i + 1].first - p[i].first, dy = p[i + 1].second - p[i].second;
        const float len2 = dx * dx + dy * dy;
        float t = 0;
        if (len2 > 0) t = std::clamp(((qx - p[i].first) * dx + (qy - p[i].second) * dy) / len2, 0.0f, 1.0f);
        const float dist = std::hypot(p[i].first + t * dx - qx, p[i].second + t * dy - qy);
        const float pos = (i < lengths.size() ? lengths[i] : 0.0f) + t * std::sqrt(len2);
        if (!best || dist < best->distance) best = PolylineHit{pos, dist};
    }
    return best;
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
