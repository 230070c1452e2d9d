#pragma once
// Web slices: the stored slices the user drew or that follow a layer, and the
// full numbered set with the automatic slices that cover the rest of the canvas.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/reflect.h"
#include "doc/layer_id.h"
#include "geom/rect.h"

namespace lf::doc {

struct Document;

enum class SliceOrigin : std::uint8_t { Auto, Layer, User };
LF_ENUM(SliceOrigin, Auto, Layer, User)

enum class SliceKind : std::uint8_t { Image, NoImage, Table };
LF_ENUM(SliceKind, Image, NoImage, Table)

struct SliceBackground {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    bool operator==(const SliceBackground&) const = default;
};
LF_REFLECT(SliceBackground, r, g, b, a)

struct Slice {
    // Unique within the document.
    std::uint32_t id = 0;
    std::uint32_t group_id = 0;
    SliceOrigin origin = SliceOrigin::User;
    // The layer a layer-based slice follows.
    std::optional<LayerId> layer;
    // Empty: the generated name is used.
    std::string name;
    // Canvas pixels, possibly partly off the canvas.
    geom::Rect rect;
    SliceKind kind = SliceKind::Image;
    std::string url;
    std::string target;
    std::string message;
    std::string alt;
    bool cell_text_is_html = false;
    std::string cell_text;
    // 0..4.
    std::uint32_t horizontal_align = 0;
    std::uint32_t vertical_align = 0;
    std::optional<SliceBackground> background;
    // Top, left, bottom, right margin of a layer-based slice around its layer.
    std::array<std::int32_t, 4> outsets{0, 0, 0, 0};
    bool operator==(const Slice&) const = default;
};
LF_REFLECT(Slice, id, group_id, origin, layer, name, rect, kind, url, target, message, alt, cell_text_is_html,
           cell_text, horizontal_align, vertical_align, background, outsets)

// One entry of the full slice set.
struct ResolvedSlice {
    std::string name;
    // The stored slice's id; none for automatic slices.
    std::optional<std::uint32_t> id;
    // 1-based position in the set.
    std::uint32_t number = 0;
    // Clipped to the canvas.
    geom::Rect rect;
    SliceOrigin origin = SliceOrigin::Auto;
    SliceKind kind = SliceKind::Image;
    bool operator==(const ResolvedSlice&) const = default;
};
LF_REFLECT(ResolvedSlice, name, id, number, rect, origin, kind)

struct Slices {
    std::string group_name;
    // In creation order.
    std::vector<Slice> list;

    // The automatic slices of a canvas around the given rectangles: the canvas
    // cut at every clipped rectangle edge, uncovered cells joined into runs
    // along each band, runs of equal columns merged downward.
    static std::vector<geom::Rect> auto_slices(const geom::Rect& canvas, std::span<const geom::Rect> rects);
    // The full set: stored slices clipped to the canvas (those left empty are
    // left out), then automatic slices, sorted by top then left edge (stable),
    // numbered from 1 and named.
    static std::vector<ResolvedSlice> resolve(const Document& doc);
    // The largest id plus 1; 1 for no slices; none when the largest id is
    // 4,294,967,295 ("slice id space exhausted").
    std::optional<std::uint32_t> next_id() const;
    bool operator==(const Slices&) const = default;
};
LF_REFLECT(Slices, group_name, list)

// The document name up to its last ".", every character other than a Unicode
// letter or digit or "-" replaced by "_"; "Untitled" when that leaves nothing.
std::string slice_base_name(std::string_view document_name);
std::string slice_base_name(const Document& doc);

}  // namespace lf::doc
