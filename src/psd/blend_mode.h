#pragma once
// Layer blend modes and their four-character keys; an unknown key is kept.

#include <string>

#include "psd/bytes.h"

namespace lf::psd {

struct PsdBlendMode {
    enum class Kind {
        PassThrough, Normal, Dissolve, Darken, Multiply, ColorBurn, LinearBurn, DarkerColor, Lighten, Screen,
        ColorDodge, LinearDodge, LighterColor, Overlay, SoftLight, HardLight, VividLight, LinearLight, PinLight,
        HardMix, Difference, Exclusion, Subtract, Divide, Hue, Saturation, Color, Luminosity, Unknown,
    };
    Kind kind = Kind::Normal;
    FourCC unknown_key{};  // kept only for Unknown

    static PsdBlendMode from_key(const FourCC& key);
    static PsdBlendMode of(Kind kind) { return {kind, {}}; }
    FourCC key() const;
    // Some writers (ImageMagick 6) store keys byte-reversed ("mron" for "norm").
    // The record keeps the key as stored; this gives the mode such a key mirrors,
    // or the mode itself.
    PsdBlendMode interpreted() const;
    bool operator==(const PsdBlendMode&) const = default;
};

}  // namespace lf::psd
