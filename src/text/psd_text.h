#pragma once
// Helpers of PSD type-layer reading and writing that work on EngineData and
// on the text itself.

#include <array>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "doc/text.h"
#include "geom/warp.h"
#include "text/engine_data.h"
#include "text/font_system.h"
#include "text/text_layout.h"

namespace lf::text {

// The Int and Float items as doubles, in order; other kinds skipped.
std::vector<double> engine_numbers(const std::vector<EngineValue>& items);
// The lines of a text (split at LF, the last one included) in UTF-16 units.
std::vector<std::uint64_t> utf16_line_lengths(std::string_view text);

// EngineData documents.
struct EngineRun {
    std::int64_t start = 0;
    EngineValue run;
};
// {"EngineDict": {}, "ResourceDict": {}}.
EngineValue new_engine_document();
// The runs of EngineDict/<key>/RunArray with the lengths of RunLengthArray.
std::vector<EngineRun> engine_runs(const EngineValue& root, std::string_view key);
// Keys (sorted, once each) whose first entries differ or exist on one side only.
std::vector<std::string> changed_keys(const std::vector<EngineEntry>& a, const std::vector<EngineEntry>& b);
// The sheet a run's sheet dictionary refers to: "Parent" when a valid index, else by "Name".
std::optional<std::size_t> resolve_sheet_index(const std::vector<EngineValue>& sheets, const EngineValue& sheet);
// The numbers of EngineDict/Rendered/Shapes/Children[0]/Cookie/Photoshop/BoxBounds.
std::vector<double> engine_box_bounds(EngineValue document);
// Whether the engine's text (CR line ends, one final CR) is not the layer's text.
bool engine_text_differs(std::string_view layer_text, std::string_view engine_text);

// The patch of a PSD text warp ("warpArc" ... exactly) over a bounds rectangle.
std::optional<geom::WarpPatch> text_warp_mesh(const doc::TextWarp& warp, const std::array<float, 4>& bounds);

struct PolylineHit {
    float position = 0;
    float distance = 0;
};
// The nearest point of a polyline to (x0 + s, y0 + s): its arc position and distance.
std::optional<PolylineHit> nearest_on_polyline(const std::vector<std::pair<float, float>>& points,
                                               const std::vector<float>& lengths, double x0, double y0, double s);

// The distance along the line from the cluster starting at `first` to the one
// starting at `second`; absent unless both exist on one line and the first is
// left to right.
std::optional<float> glyph_x_distance(std::uint64_t first, std::uint64_t second,
                                      const std::vector<LayoutCluster>& clusters);

// The kerning in effect between the character at `position` and the next, in
// thousandths of an em: the layout as it is against the same layout with that
// character's kerning switched off. The caller holds the FontSystem lock.
std::optional<float> effective_kerning_at(FontSystem& system, const doc::TextContent& layer, float resolution,
                                          std::uint64_t position);

}  // namespace lf::text
