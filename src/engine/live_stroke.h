#pragma once
// Symmetry paths: a path turned into straight pieces across which Brush,
// Pencil and Eraser strokes are mirrored, and the mirroring of stroke points.
//
// The live painting of a stroke on the canvas (LiveStroke: feeding pointer
// samples into a brush renderer over a working copy of the document) sits on
// the brush kernels; it joins this file when they exist.

#include <array>
#include <string>
#include <vector>

#include "doc/path.h"
#include "engine/command.h"

namespace lf::engine {

inline constexpr std::size_t kMaxSymmetryPieces = 1024;
inline constexpr double kMaxSymmetryCoordinate = 1'000'000.0;

struct SymmetryPath {
    // "work", "layer" or a saved path's name.
    std::string name;
    // Straight pieces (x0, y0, x1, y1) in document pixels; 1 to 1,024 of them.
    std::vector<std::array<double, 4>> pieces;
    bool operator==(const SymmetryPath&) const = default;
};

// A stroke point: document position plus the other per-point values, which
// mirroring leaves as they are.
struct StrokePoint {
    double x = 0;
    double y = 0;
    std::vector<double> rest;
    bool operator==(const StrokePoint&) const = default;
};

// Straight segments become one piece, curved ones twelve.
std::expected<SymmetryPath, CommandError> validate_symmetry_path(std::string name,
                                                                 const std::vector<doc::Subpath>& subpaths);
// The point reflected across the line of the nearest piece; unchanged
// without a usable piece.
StrokePoint mirror_point(const SymmetryPath& path, const StrokePoint& point);

}  // namespace lf::engine
