#pragma once
// The ten profiles the engine carries itself, so that every document, command
// and display path has a profile without any file on disk. Each is built on
// first use, once per process, and shared read-only afterwards (with its ICC
// bytes written and kept).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cms/profile.h"

namespace lf::cms {

enum class BuiltinProfile : std::uint8_t {
    Srgb = 0,
    DisplayP3 = 1,
    AdobeRgbCompat = 2,
    ProphotoCompat = 3,
    LinearSrgb = 4,
    Rec2020 = 5,
    GrayGamma22 = 6,
    SGray = 7,
    LabD50 = 8,
    CoatedCmyk = 9,
};
inline constexpr std::size_t kBuiltinProfileCount = 10;

// The copyright text of every profile the engine builds itself (76 bytes).
inline constexpr std::string_view kBuiltinCopyright =
    "Public domain (CC0 1.0 Universal dedication). Generated with lumenforge-cms.";

// "srgb", "display-p3", ..., "coated-cmyk": the key commands and preferences use.
std::string_view builtin_key(BuiltinProfile kind);
// The description of the kind (the table's text; for the coated CMYK profile
// "Kivalo Coated CMYK (synthetic, 300% TAC, medium GCR)").
std::string_view builtin_description(BuiltinProfile kind);

// Lenient lookup: the key with case and punctuation ignored ("sRGB",
// "S-R-G-B", "Adobe RGB (1998)"), or a description compared without regard to
// ASCII case. Nothing for anything else.
std::optional<BuiltinProfile> builtin_profile_from_key(std::string_view text);

// RGB matrix/TRC profile from chromaticities (x, y of red, green, blue), a
// white XYZ and one tone curve for all channels. Colorants are Bradford-adapted
// to D50 (unless the white is D50 already) and rounded so that each row sums
// exactly to the PCS illuminant.
Profile rgb_from_primaries(std::string_view description, const std::array<std::array<double, 2>, 3>& primaries,
                           const Xyz& white, const Curve& curve);
Profile gray_from_curve(std::string_view description, const Curve& curve);

// The sRGB tone curve (ICC parametric type 3) and the Rec. 2020 one.
Curve srgb_curve();
Curve rec2020_curve();

}  // namespace lf::cms
