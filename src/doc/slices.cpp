#include "doc/slices.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>

#include "doc/document.h"

namespace lf::doc {

std::vector<geom::Rect> Slices::auto_slices(const geom::Rect& canvas, std::span<const geom::Rect> rects) {
    std::vector<geom::Rect> kept;
    if (canvas.is_empty()) return kept;
    std::vector<std::int32_t> xs{canvas.x0, canvas.x1};
    std::vector<std::int32_t> ys{canvas.y0, canvas.y1};
    for (const auto& r : rects) {
        const geom::Rect c{std::max(r.x0, canvas.x0), std::max(r.y0, canvas.y0), std::min(r.x1, canvas.x1),
                           std::min(r.y1, canvas.y1)};
        if (c.is_empty()) continue;
        xs.push_back(c.x0);
        xs.push_back(c.x1);
        ys.push_back(c.y0);
        ys.push_back(c.y1);
    }
    std::ranges::sort(xs);
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::ranges::sort(ys);
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    // A cell is covered when its top-left corner lies inside a given rectangle:
    // mark, per rectangle, the cells whose corners fall in its half-open span.
    const std::size_t cols = xs.size() - 1, rows = ys.size() - 1;
    std::vector<char> covered(cols * rows, 0);
    for (const auto& r : rects) {
        if (r.is_empty()) continue;
        const auto c0 = static_cast<std::size_t>(std::ranges::lower_bound(xs, r.x0) - xs.begin());
        const auto c1 = std::min(cols, static_cast<std::size_t>(std::ranges::lower_bound(xs, r.x1) - xs.begin()));
        const auto r0 = static_cast<std::size_t>(std::ranges::lower_bound(ys, r.y0) - ys.begin());
        const auto r1 = std::min(rows, static_cast<std::size_t>(std::ranges::lower_bound(ys, r.y1) - ys.begin()));
        for (std::size_t j = r0; j < r1; ++j)
            for (std::size_t i = c0; i < c1; ++i) covered[j * cols + i] = 1;
    }

    std::vector<geom::Rect> runs;
    for (std::size_t j = 0; j < rows; ++j) {
        std::optional<std::int32_t> start;
        for (std::size_t i = 0; i < cols; ++i) {
            if (!covered[j * cols + i]) {
                if (!start) start = xs[i];
            } else if (start) {
                runs.push_back({*start, ys[j], xs[i], ys[j + 1]});
                start.reset();
            }
        }
        if (start) runs.push_back({*start, ys[j], xs.back(), ys[j + 1]});
    }

    for (const auto& r : runs) {
        auto above = std::ranges::find_if(kept, [&](const geom::Rect& k) { return k.x0 == r.x0 && k.x1 == r.x1 && k.y1 == r.y0; });
        if (above != kept.end()) above->y1 = r.y1;
        else kept.push_back(r);
    }
    return kept;
}

std::vector<ResolvedSlice> Slices::resolve(const Document& doc) {
    const std::string base = slice_base_name(doc);
    const geom::Rect canvas = doc.canvas_rect();

    struct Entry {
        geom::Rect rect;
        const Slice* stored;
    };
    std::vector<Entry> entries;
    std::vector<geom::Rect> stored_rects;
    for (const auto& s : doc.slices.list) {
        const geom::Rect c = s.rect.intersect(canvas);
        if (c.is_empty()) continue;
        entries.push_back({c, &s});
        stored_rects.push_back(c);
    }
    for (const auto& r : auto_slices(canvas, stored_rects)) entries.push_back({r, nullptr});
    std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
        return a.rect.y0 != b.rect.y0 ? a.rect.y0 < b.rect.y0 : a.rect.x0 < b.rect.x0;
    });

    std::vector<ResolvedSlice> out;
    out.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        ResolvedSlice r;
        r.number = static_cast<std::uint32_t>(i + 1);
        r.rect = e.rect;
        if (e.stored) {
            r.id = e.stored->id;
            r.origin = e.stored->origin;
            r.kind = e.stored->kind;
            r.name = e.stored->name;
        }
        if (r.name.empty()) r.name = entries.size() == 1 ? base : fmt::format("{}_{:02}", base, r.number);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<std::uint32_t> Slices::next_id() const {
    if (list.empty()) return 1;
    std::uint32_t largest = 0;
    for (const auto& s : list) largest = std::max(largest, s.id);
    if (largest == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return largest + 1;
}

namespace {
// Letters and digits as Unicode defines them: the Alphabetic property or a
// numeric general category (Nd, Nl, No).
bool is_alphanumeric(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto t = u_charType(c);
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}
}  // namespace

std::string slice_base_name(std::string_view document_name) {
    const auto dot = document_name.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? document_name : document_name.substr(0, dot);
    std::string out;
    out.reserve(stem.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stem.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(stem.size(), INT32_MAX));
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);  // a malformed sequence gives c < 0
        if (c == '-' || (c >= 0 && is_alphanumeric(c))) out.append(stem.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        else out += '_';
    }
    if (out.empty()) return "Untitled";
    return out;
}

std::string slice_base_name(const Document& doc) { return slice_base_name(doc.name); }

}  // namespace lf::doc
