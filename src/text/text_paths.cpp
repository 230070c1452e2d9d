#include "text/text_paths.h"

#include <map>
#include <memory>

#include "text/glyph_transform.h"

namespace lf::text {

std::vector<std::vector<PathElement>> text_outline_paths(const TextLayout& layout, const geom::Affine& transform,
                                                         const std::optional<geom::WarpPatch>& warp) {
    std::vector<std::vector<PathElement>> out;
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::unique_ptr<FontHandle>> fonts;
    std::vector<OutlineElement> els;
    for (const auto& g : layout.glyphs) {
        if (g.run >= layout.runs.size()) continue;
        const auto& run = layout.runs[g.run];
        auto it = fonts.find({run.font.id, run.font_index});
        if (it == fonts.end()) it = fonts.emplace(std::make_pair(run.font.id, run.font_index), FontHandle::open(run.font, run.font_index)).first;
        FontHandle* font = it->second.get();
        if (font == nullptr) continue;
        font->set_coords(run.coords);
        if (!font->outline(g.glyph_id, els)) continue;
        const double k = run.font_size / font->metrics().units_per_em;
        const geom::Affine G = geom::Affine::scale(k, k).then(glyph_transform(layout, g, run.skew));
        const auto map = [&](float x, float y) {
            geom::Point l = G.apply({x, y});
            if (warp) l = geom::bezier_patch_eval(*warp, l);
            return transform.apply(l);
        };
        std::vector<PathElement> path;
        for (const auto& e : els) {
            PathElement p;
            p.tag = e.tag;
            const int points = e.tag == 0 || e.tag == 1 ? 1 : e.tag == 2 ? 2 : e.tag == 3 ? 3 : 0;
            for (int i = 0; i < points; ++i) p.points[static_cast<std::size_t>(i)] = map(e.c[2 * i], e.c[2 * i + 1]);
            path.push_back(p);
        }
        if (!path.empty()) out.push_back(std::move(path));
    }
    return out;
}

}  // namespace lf::text
