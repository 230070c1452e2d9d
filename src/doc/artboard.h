#pragma once
// The artboard of a top-level group layer: the board's area on the canvas,
// what it shows behind its layers and the size preset it was made from.

#include <string>
#include <variant>

#include "color/color.h"
#include "core/reflect.h"
#include "geom/rect.h"
#include "records/record.h"

namespace lf::doc {

struct BackgroundWhite {
    bool operator==(const BackgroundWhite&) const = default;
};
LF_REFLECT(BackgroundWhite)

struct BackgroundBlack {
    bool operator==(const BackgroundBlack&) const = default;
};
LF_REFLECT(BackgroundBlack)

struct BackgroundTransparent {
    bool operator==(const BackgroundTransparent&) const = default;
};
LF_REFLECT(BackgroundTransparent)

struct BackgroundCustom {
    color::Color color;
    bool operator==(const BackgroundCustom&) const = default;
};
LF_REFLECT(BackgroundCustom, color)

// White, Black, Transparent or a Custom colour, in this order.
using ArtboardBackground = std::variant<BackgroundWhite, BackgroundBlack, BackgroundTransparent, BackgroundCustom>;
// Stored as "white", "black", "transparent" or {"custom": <Color>}.
LF_JSON_ENUM(ArtboardBackground, unit<BackgroundWhite>("white"), unit<BackgroundBlack>("black"),
             unit<BackgroundTransparent>("transparent"), newtype<BackgroundCustom>("custom", &BackgroundCustom::color))

struct Artboard {
    geom::Rect rect;
    ArtboardBackground background;
    // Name of the size preset, such as "Web 1920" or "A4"; empty when none.
    std::string preset;
    bool operator==(const Artboard&) const = default;
};
LF_REFLECT(Artboard, rect, background, preset)
LF_RECORD_JSON(Artboard, field(&Self::preset).defaulted())

}  // namespace lf::doc
