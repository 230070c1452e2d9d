#pragma once
// Rendering a shape's vector content (path, optional fill, optional stroke)
// into a new Surface: a plan built once (geometry flattened and outlined, paints
// resolved), horizontal bands along the 256-pixel tile rows rendered in
// parallel batches into straight-alpha sRGB, converted to the surface's format
// and written into the surface on the calling thread, piece by tile piece.
// Pieces that show nothing are not written, so the surface stays sparse.

#include <optional>
#include <vector>

#include "color/pixel_format.h"
#include "core/reflect.h"
#include "doc/fill.h"
#include "doc/path.h"
#include "geom/rect.h"
#include "raster/surface.h"
#include "vector/edge_list.h"
#include "vector/paint.h"

namespace lf::vector {

struct ShapeFillPart {
    EdgeList edges;
    ResolvedPaint paint;
    bool operator==(const ShapeFillPart&) const = default;
};
LF_REFLECT(ShapeFillPart, edges, paint)

struct ShapeStrokePart {
    EdgeList edges;
    ResolvedPaint paint;
    float opacity = 1;  // at most 1
    bool operator==(const ShapeStrokePart&) const = default;
};
LF_REFLECT(ShapeStrokePart, edges, paint, opacity)

// Inside and outside strokes of closed paths are drawn twice as wide and cut
// by the fill geometry.
struct StrokeClip {
    EdgeList edges;
    bool keep_inside = true;
    bool operator==(const StrokeClip&) const = default;
};
LF_REFLECT(StrokeClip, edges, keep_inside)

struct ShapePlan {
    std::optional<ShapeFillPart> fill;
    std::optional<ShapeStrokePart> stroke;
    std::optional<StrokeClip> stroke_clip;
    // Nothing is painted outside; none when nothing can be painted at all.
    std::optional<geom::Rect> bounds;
    bool operator==(const ShapePlan&) const = default;
};
LF_REFLECT(ShapePlan, fill, stroke, stroke_clip, bounds)

// Flattens, outlines and resolves the paints once. Gradients are laid over the
// path's control-point box (the clip rectangle for inverted or empty paths).
ShapePlan prepare_shape_plan(const doc::Path& path, const std::optional<doc::Fill>& fill,
                             const std::optional<doc::ShapeStroke>& stroke, double tolerance, const geom::Rect& clip);

// The band's pixels as straight-alpha sRGB (red, green, blue, alpha), rows from
// the top: the fill, then the stroke composited over it.
std::vector<Rgba> render_shape_band(const ShapePlan& plan, const geom::Rect& band);

// The shape drawn into a new surface of `format` (all-zero default pixel),
// limited to `clip`, at tolerance 0.01. CMYK colours convert through the
// calling thread's CMYK transform on every worker.
raster::Surface rasterize_path_to_surface(const doc::Path& path, const std::optional<doc::Fill>& fill,
                                          const std::optional<doc::ShapeStroke>& stroke, color::PixelFormat format,
                                          const geom::Rect& clip);

}  // namespace lf::vector
