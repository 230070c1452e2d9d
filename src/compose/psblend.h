#pragma once
// The compositor's own blending arithmetic: one straight-alpha RGBA f32 pixel
// laid over another in a blend mode at an opacity. Every CPU compositing step
// goes through here (layers over the accumulator, clipped layers, effects and
// their paint, the per-channel blending of CMYK documents), and the GPU
// kernels compute the same formulas in the same operation order.
//
// blend_rgb differs from the primitives' color::blend_rgb at the edges of
// ColorBurn, ColorDodge, VividLight and HardMix: composited values that
// should be exactly 0 or 1 arrive a rounding step away from it, and these
// modes treat a backdrop within EDGE of the end as exact. Keep the two apart;
// painting uses the primitives', compositing uses these.

#include <array>
#include <cstdint>

#include "color/blend.h"
#include "color/blend_mode.h"

namespace lf::compose {

// Straight (not premultiplied) red, green, blue, alpha; colours sRGB-encoded,
// nominally 0..1 (Lab documents keep colours outside it).
using Pixel = std::array<float, 4>;
using Rgb = std::array<float, 3>;

namespace psblend {

using color::BlendMode;

inline constexpr float EDGE = 1e-4f;

// ---- per-thread Lab-document flag -------------------------------------------
// Set by the document pass while it composites one chunk of a Lab document:
// Normal then mixes in CIELAB, the other modes blend colours clamped to 0..1.
// False on every new thread.

bool lab_flag() noexcept;

// Sets the calling thread's flag for the guard's lifetime and restores the
// previous value (not false) when it ends, so nested passes and pool threads
// that serve several documents never leak the flag into other work.
class LabFlagScope {
public:
    explicit LabFlagScope(bool on) noexcept;
    ~LabFlagScope();
    LabFlagScope(const LabFlagScope&) = delete;
    LabFlagScope& operator=(const LabFlagScope&) = delete;

private:
    bool previous_;
};

// ---- text gamma ---------------------------------------------------------------
// The process-wide gamma of the type-layer mix (1.45 until colour settings
// are applied). Callers pass it to composite_gamma for type layers and 1 for
// every other layer.

inline constexpr float kDefaultTextGamma = 1.45f;
float text_gamma() noexcept;
// Stores 1.45 for a value that is not finite, else the value clamped to 1..2.2.
void set_text_gamma(float gamma) noexcept;

// ---- blend functions -------------------------------------------------------------

// One channel of a separable mode, used for the per-channel blending of CMYK
// documents; the source for every non-separable mode.
float blend_channel(BlendMode mode, float cb, float cs) noexcept;

// The blended colour of backdrop cb and source cs before alpha: ColorBurn,
// ColorDodge, VividLight and HardMix per channel here, every other mode the
// primitives' color::blend_rgb (PassThrough, Normal, Dissolve: the source).
Rgb blend_rgb(BlendMode mode, const Rgb& cb, const Rgb& cs) noexcept;

// The source pixel over the backdrop at `opacity`. A source of alpha x opacity
// <= 0 returns the backdrop unchanged (alpha included). PassThrough and
// Dissolve blend like Normal without the Lab rule: callers turn PassThrough
// into Normal and apply Dissolve's noise themselves. Reads the Lab flag.
Pixel composite(BlendMode mode, const Pixel& backdrop, const Pixel& source, float opacity) noexcept;

// As composite, with the coverage mix done on sRGB-linear values raised to
// 1 / gamma; gamma exactly 1 is composite. No Lab handling on this path.
Pixel composite_gamma(BlendMode mode, const Pixel& backdrop, const Pixel& source, float opacity,
                      float gamma) noexcept;

// The names the layer-stack code uses (destination first).
inline Pixel blend_pixel(const Pixel& dst, BlendMode mode, const Pixel& src, float opacity) noexcept {
    return composite(mode, dst, src, opacity);
}
inline Pixel blend_pixel_gamma(const Pixel& dst, BlendMode mode, const Pixel& src, float opacity,
                               float gamma) noexcept {
    return composite_gamma(mode, dst, src, opacity, gamma);
}
inline Rgb blend_channels(BlendMode mode, const Rgb& backdrop, const Rgb& source) noexcept {
    return psblend::blend_rgb(mode, backdrop, source);
}

// ---- Dissolve's noise ------------------------------------------------------------
// A hash of the document pixel position, so grain is the same in every chunk
// and render. Also the grain of glow noise.
constexpr std::uint32_t dissolve_hash(std::int32_t x, std::int32_t y) noexcept {
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<std::uint32_t>(y) * 0xD8163841u) ^
                      0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
// (hash & 0xFFFF) / 65536: in [0, 1).
constexpr float dissolve_unit(std::int32_t x, std::int32_t y) noexcept {
    return static_cast<float>(dissolve_hash(x, y) & 0xFFFFu) / 65536.0f;
}

}  // namespace psblend
}  // namespace lf::compose
