#pragma once
// Warps: a rectangular box bent through a bicubic Bezier surface, either one of
// fifteen preset styles driven by a bend and two distortions, or a custom
// `BezierMesh`. Pure geometry in document pixels; nothing is resampled here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/reflect.h"
#include "geom/bezier_mesh.h"
#include "geom/point.h"

namespace lf::geom {

// Stored discriminants; also the order in which names are matched.
enum class WarpStyle : std::uint8_t {
    None = 0,
    Custom = 1,
    Arc = 2,
    ArcLower = 3,
    ArcUpper = 4,
    Arch = 5,
    Bulge = 6,
    ShellLower = 7,
    ShellUpper = 8,
    Flag = 9,
    Wave = 10,
    Fish = 11,
    Rise = 12,
    Fisheye = 13,
    Inflate = 14,
    Squeeze = 15,
    Twist = 16,
};
LF_ENUM(WarpStyle, None, Custom, Arc, ArcLower, ArcUpper, Arch, Bulge, ShellLower, ShellUpper, Flag, Wave, Fish,
        Rise, Fisheye, Inflate, Squeeze, Twist)

inline constexpr std::size_t kWarpStyleCount = 17;

// The short name used by the manifest, commands and interface ("arcLower").
std::string_view name(WarpStyle style);
// The name carried by PSD warp descriptors ("warpArcLower").
std::string_view descriptor_name(WarpStyle style);
// Accepts a short or descriptor name in any letter case, ignoring white space
// anywhere in the text; nothing for any other text.
std::optional<WarpStyle> warp_style_from_name(std::string_view text);

// One bicubic patch: 16 control points row-major (row along v, row 0 at the
// top), and the box it was built for.
struct WarpPatch {
    std::array<Point, 16> points{};
    Point origin;
    Point size;
    bool operator==(const WarpPatch&) const = default;
};
LF_REFLECT(WarpPatch, points, origin, size)

// A control grid of `columns` x `rows` points, row-major.
struct ControlGrid {
    std::size_t columns = 0;
    std::size_t rows = 0;
    std::vector<Point> points;
    bool operator==(const ControlGrid&) const = default;
};

// The patch of a preset style over the box, or nothing for None and Custom,
// for a box that is empty or not finite, for zero amounts, or when some control
// point is not finite. Amounts are percentages: divided by 100 and clamped to
// -1..1, non-finite ones count as 0.
std::optional<WarpPatch> warp_style_mesh(WarpStyle style, double bend, double h_distort, double v_distort,
                                         bool vertical, const Bounds& bounds);

// The control grid of a preset for a W x H box at the origin; b is the
// normalised bend (-1..1). Empty for None and Custom.
ControlGrid preset_control_grid(WarpStyle style, double b, double width, double height);

// The columns x rows grid (c W / (columns - 1), r H / (rows - 1)), row-major.
std::vector<Point> uniform_grid(std::size_t columns, std::size_t rows, double width, double height);

// Evaluates a patch at a point in document pixels; not clamped, so outside the
// box the cubic surface is extended. Allocation-free.
Point bezier_patch_eval(const WarpPatch& patch, Point p);

struct Warp {
    WarpStyle style = WarpStyle::None;
    double bend = 0;       // percent
    double h_distort = 0;  // percent
    double v_distort = 0;  // percent
    bool vertical = false;
    Bounds bounds{0, 0, 0, 0};
    std::optional<BezierMesh> mesh;  // read only by Custom

    // Where the warp sends a document point. A preset builds its patch on every
    // call: callers mapping many points use warp_style_mesh once instead.
    Point map_point(Point p) const;
    // Whether every point of the box stays in place.
    bool is_identity() const;
    // The warp as a custom mesh of columns x rows patches (each clamped to
    // 1..64); a Custom warp with a mesh returns a copy of it.
    BezierMesh to_mesh(std::uint32_t columns, std::uint32_t rows) const;

    bool operator==(const Warp&) const = default;
};
LF_REFLECT(Warp, style, bend, h_distort, v_distort, vertical, bounds, mesh)

}  // namespace lf::geom
