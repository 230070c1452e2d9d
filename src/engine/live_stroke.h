#pragma once
// Live strokes and symmetry paths.
//
// While the user drags a Brush, Pencil or Eraser, the canvas paints the stroke
// live: it starts a LiveStroke with the command id and params it will run on
// release (`paint.stroke` or `paint.pencil`), feeds it the pointer samples of
// each frame and redraws the rectangles it answers. A LiveStroke paints into
// its own working copy of the active document, never into the document; on
// release the canvas drops it and runs the command with all the points.
//
// A document may carry a symmetry path: straight pieces across which Brush,
// Pencil and Eraser strokes are mirrored.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/layer_id.h"
#include "doc/path.h"
#include "engine/command.h"
#include "engine/targets.h"
#include "geom/rect.h"
#include "paint/stroke_point.h"
#include "raster/surface.h"

namespace lf::doc {
struct Document;
}
namespace lf::paint {
class BrushStroke;
}

namespace lf::engine {

class Engine;

inline constexpr std::size_t kMaxSymmetryPieces = 1024;
inline constexpr double kMaxSymmetryCoordinate = 1'000'000.0;

struct SymmetryPath {
    // "work", "layer" or a saved path's name.
    std::string name;
    // Straight pieces (x0, y0, x1, y1) in document pixels; 1 to 1,024 of them.
    std::vector<std::array<double, 4>> pieces;
    bool operator==(const SymmetryPath&) const = default;
};

// A stroke point: document position plus the pen values, which mirroring
// leaves as they are.
using StrokePoint = paint::StrokePoint;

// Straight segments become one piece, curved ones twelve.
std::expected<SymmetryPath, CommandError> validate_symmetry_path(std::string name,
                                                                 const std::vector<doc::Subpath>& subpaths);
// The point reflected across the line of the nearest piece; unchanged
// without a usable piece.
StrokePoint mirror_point(const SymmetryPath& path, const StrokePoint& point);

// One live painting of a stroke. Move-only; made by begin_live_stroke.
class LiveStroke {
public:
    LiveStroke(LiveStroke&&) noexcept;
    LiveStroke& operator=(LiveStroke&&) noexcept;
    ~LiveStroke();

    // Paints the points: adds them to the stroke (and their mirror images to
    // the mirror stroke) and recomposites the working document's target from
    // `before`. The rectangle to redraw; a failing feed leaves the working
    // document as far as it was painted.
    std::expected<geom::Rect, CommandError> feed(std::span<const StrokePoint> points);

    // The live stroke's copy of the active document, for the canvas to
    // composite while the stroke lives. Holding it makes the next feed copy it.
    std::shared_ptr<const doc::Document> working_document() const { return working_; }
    // What the canvas redraws after begin_live_stroke: the stroke's extent,
    // the last tail rectangle and, with the mirror in use, the mirror stroke's extent.
    geom::Rect initial_redraw() const;
    // The stroke's painted extent so far.
    geom::Rect extent() const;
    geom::Rect last_tail() const { return last_tail_; }
    bool mirror_in_use() const { return mirror_in_use_; }
    bool transparency_locked() const { return transparency_locked_; }

private:
    friend std::expected<LiveStroke, CommandError> begin_live_stroke(Engine& engine, std::string_view id,
                                                                     const Json& params);
    LiveStroke();

    std::unique_ptr<paint::BrushStroke> stroke_;
    // Where the paint lands and the layer of a pixels or mask target.
    CommandTarget target_;
    std::optional<doc::LayerId> layer_;
    // The document's symmetry path and the stroke of the mirrored points.
    std::optional<SymmetryPath> symmetry_;
    std::unique_ptr<paint::BrushStroke> mirror_stroke_;
    // The target as it was when the live stroke began.
    raster::Surface before_;
    std::optional<raster::Surface> selection_mask_;
    Json params_;
    std::shared_ptr<doc::Document> working_;
    geom::Rect last_tail_;
    bool mirror_in_use_ = false;
    bool transparency_locked_ = false;
    // The one colour channel the command's edit is restricted to.
    std::optional<std::size_t> edit_channel_;
    // Scratch of the one-channel restriction, kept between feeds.
    std::vector<float> kept_;
    std::vector<float> painted_;
};

// Starts a live stroke for `paint.stroke` or `paint.pencil` with the params
// the command will run with (`points` holding the first samples), and paints
// those points. As the command does, a missing `target` comes from the
// Channels panel, and with one colour channel targeted only that channel is
// painted. Errors: the paintable-layer refusal, the point, brush and
// target errors of the params, "live strokes are `paint.stroke` or
// `paint.pencil`" (InvalidParams) for any other id, no active document.
std::expected<LiveStroke, CommandError> begin_live_stroke(Engine& engine, std::string_view id, const Json& params);

}  // namespace lf::engine
