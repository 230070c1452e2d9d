#pragma once
// The three adaptations of a flattened image to what a format can hold: alpha
// composited over white paper, CMYK to sRGB through the image's own profile,
// and RGB from its embedded profile to a target profile. Each reads the source,
// never changes it, and works in row chunks of about 32 MiB of source bytes
// with its output reserved up front.

#include <optional>

#include "cms/profile.h"
#include "codecs/image_buf.h"
#include "io/interchange_error.h"

namespace lf::io {

// GrayA → Gray, Rgba → Rgb, CmykA → Cmyk; colour × a + (1 − a) × paper, with
// paper white (1) for grey and RGB and no ink (0) for CMYK; alpha clamped to 0..1.
IoResult<codecs::ImageBuf> composite_over_white(const codecs::ImageBuf& image);

// Cmyk → Rgb, CmykA → Rgba (alpha kept) through the embedded CMYK profile, or
// the built-in coated CMYK profile when there is none usable; relative
// colorimetric with black-point compensation; F16 becomes F32; the result
// embeds the built-in sRGB profile.
IoResult<codecs::ImageBuf> cmyk_to_srgb(const codecs::ImageBuf& image);

// Rgb/Rgba from the embedded profile (built-in sRGB when none usable) to
// `target`; nothing for other layouts or when the profiles match. The result
// carries no embedded profile.
IoResult<std::optional<codecs::ImageBuf>> flat_export_color_profile(const codecs::ImageBuf& image,
                                                                    const cms::Profile& target,
                                                                    cms::RenderingIntent intent,
                                                                    bool black_point_compensation,
                                                                    codecs::SampleFormat output);

}  // namespace lf::io
