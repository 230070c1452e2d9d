#pragma once
// The stored content of a type layer: the model's text content with its
// rendered cache as a surface record and its kept PSD data as a blob key.
// Runs are stored and read as held; to_text_content() is where they meet the
// model's normalisation.
//
// Reading: `text`, `font_family`, `size_pt`, `color` and `transform` are
// required; `cache` and `psd_raw` are optional (in the array form they must be
// there, possibly null); the rest default (no runs, point text, horizontal,
// Smooth, no warp, no path). Writing leaves `path` out when there is none.

#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "core/reflect.h"
#include "doc/text.h"
#include "doc/text_json.h"
#include "format/manifest/surface_m.h"
#include "geom/affine.h"
#include "raster/surface.h"
#include "records/record.h"

namespace lf::format::manifest {

struct TextContentM {
    std::string text;
    std::string font_family;
    float size_pt = 12;
    color::Color color = color::Color::rgb(0, 0, 0);
    geom::Affine transform;
    std::optional<SurfaceM> cache;
    // Blob key of the kept PSD type data.
    std::optional<std::string> psd_raw;
    std::vector<doc::TextRun> runs;
    std::vector<doc::ParagraphRun> paragraphs;
    doc::TextShape shape;
    doc::TextOrientation orientation = doc::TextOrientation::Horizontal;
    doc::TextAntialias antialias = doc::TextAntialias::Smooth;
    std::optional<doc::TextWarp> warp;
    std::optional<doc::TextPath> path;
    bool operator==(const TextContentM&) const = default;
};
LF_REFLECT(TextContentM, text, font_family, size_pt, color, transform, cache, psd_raw, runs, paragraphs, shape,
           orientation, antialias, warp, path)
LF_RECORD_JSON(TextContentM, field(&Self::runs).defaulted(), field(&Self::paragraphs).defaulted(),
               field(&Self::shape).defaulted(), field(&Self::orientation).defaulted(),
               field(&Self::antialias).defaulted(), field(&Self::warp).defaulted(),
               field(&Self::path).defaulted().skip_if_none())

// The stored form of a model text content, its cache and PSD data already
// stored elsewhere; the runs as held.
TextContentM text_content_m(const doc::TextContent& text, std::optional<SurfaceM> cache,
                            std::optional<std::string> psd_raw);

// The model's text content of a loaded record, with the cache and PSD data the
// bundle resolved. The character and paragraph runs are normalised to cover the
// text exactly on character boundaries (stored lengths may be short, long or
// split a character); everything else is taken as stored.
doc::TextContent to_text_content(TextContentM stored, std::optional<raster::Surface> cache,
                                 std::optional<doc::SharedBytes> psd_raw);

}  // namespace lf::format::manifest
