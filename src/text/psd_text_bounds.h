#pragma once
// The bounds rectangles a PSD type layer's descriptor carries ("bounds" and
// "boundingBox"): read back from the descriptor a layer was imported with, and
// written as object descriptors in the unit that descriptor used.

#include <array>
#include <optional>
#include <string_view>

#include "psd/descriptor.h"

namespace lf::text {

// Left, top, right, bottom.
using TextBounds = std::array<float, 4>;

// What the type-layer writer holds for one layer when it needs its bounds.
struct TypeLayerBoundsScope {
    bool has_text_box = false;                 // paragraph text: its box gives the bounds
    std::optional<TextBounds> given_bounds;    // bounds the writer was handed for the layer
    const psd::Descriptor* imported = nullptr; // the type descriptor the layer was imported with
};

// The rectangle stored under `key` in the imported descriptor; absent when the
// layer has a box or given bounds, when there is no imported descriptor, when
// an edge is not a double or unit float, or when all four edges are zero.
std::optional<TextBounds> previous_text_bounds(const TypeLayerBoundsScope& scope, std::string_view key);

// The object descriptor of a bounds rectangle, in the unit of `previous`'s
// `key` item when its "Left" is a unit float, else in points.
psd::DescValue bounds_to_desc(const psd::Descriptor* previous, std::string_view key, const TextBounds& bounds);

}  // namespace lf::text
