#pragma once
// JSON form of paths, live shapes and shape strokes.
//
// Path {subpaths, fill_rule = NonZero, inverted = false}; Subpath {closed,
// knots, op = Combine}; Knot {anchor, in_ctrl, out_ctrl, smooth = false} with
// points as {"x", "y"}. LiveShape is tagged by "kind" ("rect", "ellipse",
// "polygon", "line"), every field of its kind required. ShapeStroke takes a
// default for every key (width 3, black solid paint, opacity 1, Center, Butt,
// Miter, miter limit 100, no dashes, offset 0).
//
// Include this wherever one of these records is read or written.

#include "doc/fill_json.h"
#include "doc/path.h"
#include "records/record.h"

namespace lf::doc {

LF_RECORD_JSON(Knot, field(&Self::smooth).defaulted())
LF_RECORD_JSON(Subpath, field(&Self::op).defaulted())
LF_RECORD_JSON(Path, field(&Self::fill_rule).defaulted(), field(&Self::inverted).defaulted())
LF_RECORD_JSON(ShapeStroke, all_defaulted())

LF_JSON_TAGGED(LiveShape, "kind", fields<LiveRect>("rect"), fields<LiveEllipse>("ellipse"),
               fields<LivePolygon>("polygon"), fields<LiveLine>("line"))

}  // namespace lf::doc
