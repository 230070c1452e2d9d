#include "format/manifest/text_content_m.h"

#include <utility>

namespace lf::format::manifest {

TextContentM text_content_m(const doc::TextContent& text, std::optional<SurfaceM> cache,
                            std::optional<std::string> psd_raw) {
    TextContentM m;
    m.text = text.text;
    m.font_family = text.font_family;
    m.size_pt = text.size_pt;
    m.color = text.color;
    m.transform = text.transform;
    m.cache = std::move(cache);
    m.psd_raw = std::move(psd_raw);
    m.runs = text.runs;
    m.paragraphs = text.paragraphs;
    m.shape = text.shape;
    m.orientation = text.orientation;
    m.antialias = text.antialias;
    m.warp = text.warp;
    m.path = text.path;
    return m;
}

doc::TextContent to_text_content(TextContentM stored, std::optional<raster::Surface> cache,
                                 std::optional<doc::SharedBytes> psd_raw) {
    doc::TextContent t;
    t.text = std::move(stored.text);
    t.font_family = std::move(stored.font_family);
    t.size_pt = stored.size_pt;
    t.color = stored.color;
    t.transform = stored.transform;
    t.cache = std::move(cache);
    t.psd_raw = std::move(psd_raw);
    t.runs = std::move(stored.runs);
    t.paragraphs = std::move(stored.paragraphs);
    t.shape = stored.shape;
    t.orientation = stored.orientation;
    t.antialias = stored.antialias;
    t.warp = std::move(stored.warp);
    t.path = std::move(stored.path);
    // Stored lengths are whatever the file said; later code slices the text by
    // them, so they must cover it exactly and end on character boundaries.
    t.runs = t.style_runs();
    t.paragraphs = t.paragraph_runs();
    return t;
}

}  // namespace lf::format::manifest
