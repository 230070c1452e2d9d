#pragma once
// Text layout: a type layer's text, style runs, paragraph runs, shape,
// orientation and path become a TextLayout. Never fails; the caller holds the
// FontSystem lock for the whole call.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/text.h"
#include "text/font_system.h"
#include "text/text_layout.h"

namespace lf::text {

// Byte ranges of the paragraphs: each ends after LF, CR LF or a lone CR and
// includes its break; one more range runs to the end (so "" gives (0, 0)).
std::vector<std::pair<std::uint64_t, std::uint64_t>> paragraph_ranges(std::string_view text);

// `resolution` in pixels per inch; 72 (or anything not above 0) lays out in points.
TextLayout layout_text(FontSystem& system, const doc::TextContent& layer, float resolution);

// The every-line composer's choice of line ends over items (x, advance,
// is_space, break_before), for width W and first-line indent F: the maximum
// advance of each line for a line-by-line breaker, or none when it gives up.
struct ComposerItem {
    float x = 0;
    float advance = 0;
    bool is_space = false;
    bool break_before = false;
};
std::optional<std::vector<float>> compose_lines(const std::vector<ComposerItem>& items, float width, float first_indent);

// Samples of a text path and the point and unit tangent at a distance along it.
struct PathSamples {
    std::vector<std::pair<float, float>> points;
    std::vector<float> lengths;
    bool closed = false;
};
std::optional<PathSamples> sample_text_path(const doc::TextPath& path);
struct PathPoint {
    float x = 0, y = 0, cos = 1, sin = 0;
};
std::optional<PathPoint> point_on_path(const PathSamples& samples, float distance);

}  // namespace lf::text
