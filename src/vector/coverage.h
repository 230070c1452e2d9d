#pragma once
// Exact-area anti-aliased coverage of edge lists, paths and vector masks.
//
// Pixel (x, y) is the unit square [x, x + 1) x [y, y + 1). Coverage is the
// exact fraction of that square inside the region (no supersampling), one f32
// per pixel of a rectangle, row by row from the top. Rectangles taller than 32
// rows and larger than 65,536 pixels are scanned in 32-row bands on the worker
// pool; the values never depend on the number of threads.

#include <cstddef>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "core/reflect.h"
#include "doc/path.h"
#include "geom/rect.h"
#include "vector/edge_list.h"

namespace lf::vector {

// The number of coverage values of a rectangle: width x height, 0 when empty.
std::size_t coverage_len(const geom::Rect& rect);

// The coverage of the edge list over the rectangle.
std::vector<float> coverage_from_polygons(const EdgeList& edges, const geom::Rect& rect);
// As coverage_from_polygons, into the caller's buffer of exactly
// coverage_len(rect) values ("coverage buffer length mismatch" otherwise).
void coverage_from_polygons_into(const EdgeList& edges, const geom::Rect& rect, std::span<float> out);

// The filled area of a path: flatten_path at 0.01, then coverage_from_polygons.
std::vector<float> path_coverage(const doc::Path& path, const geom::Rect& rect);

// What a mask plane is made of: one value for every pixel, or an edge list.
struct MaskSource {
    std::variant<float, std::shared_ptr<const EdgeList>> kind = 1.0f;
    // When set, every value v becomes 1 - (1 - v) * density.
    bool apply_density = false;
    float density = 1;  // at least 0
    bool operator==(const MaskSource&) const = default;
};
LF_REFLECT(MaskSource, kind, apply_density, density)

// The mask source of a vector mask: a disabled mask reveals everything; an
// enabled mask without knots reveals everything, or nothing when inverted; any
// other mask is its path flattened at 0.01. Density applies when the mask is
// enabled and its density is below 1 (negative densities count as 0).
MaskSource vector_mask_source(const doc::VectorMask& mask);

std::vector<float> mask_source_coverage(const MaskSource& source, const geom::Rect& rect);
// As mask_source_coverage, into the caller's buffer of exactly
// coverage_len(rect) values.
void mask_source_coverage_into(const MaskSource& source, const geom::Rect& rect, std::span<float> out);

// mask_source_coverage of vector_mask_source(mask). The feather is not applied here.
std::vector<float> vector_mask_coverage(const doc::VectorMask& mask, const geom::Rect& rect);

}  // namespace lf::vector
