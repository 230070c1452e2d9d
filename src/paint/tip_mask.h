#pragma once
// A brush tip prepared once per stroke, and the coverage mask of one stamp.
// The circular tip is evaluated analytically; a sampled tip is kept as a
// pyramid of halved levels so a small stamp reads a level of matching size.
// Pyramids and the texture are immutable and shared between a stroke and its
// copies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geom/rect.h"
#include "paint/brush_settings.h"
#include "paint/procedural_texture.h"
#include "paint/stroke_point.h"

namespace lf::paint {

struct MipLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> samples;  // 0..1, row-major
    bool operator==(const MipLevel&) const = default;
};
using TipPyramid = std::vector<MipLevel>;

// Level 0 is the tile as 0..1; each further level halves (rounding up) until
// a 1 x 1 level. The tile must be valid.
TipPyramid build_tip_pyramid(const GrayTile& tile);

// The texel at (x, y) of the endlessly tiled texture magnified by `scale`
// (at least 0.01; exactly 1 reads texels without interpolation).
float sample_texture(float scale, const TextureImage& texture, std::int32_t x, std::int32_t y);

// Combines a coverage value with a texture value at the given depth; 0..1.
float texture_blend(BrushTextureMode mode, float coverage, float texture, float depth);

class BrushTip {
public:
    // Copies the settings with both sizes clamped and prepares the tip, dual
    // tip and texture the settings ask for.
    static BrushTip build(const BrushSettings& settings);

    // The clamped settings without their images, which live on in the
    // pyramids and the texture below: ask those whether a tip is sampled.
    const BrushSettings& settings() const { return settings_; }
    // Null for the circular tip.
    const TipPyramid* main_pyramid() const { return main_.get(); }
    const TipPyramid* dual_pyramid() const { return dual_.get(); }
    // Null when the texture group is off or its pattern is unusable.
    const TextureImage* texture() const { return texture_.get(); }

    // Resizes `out` to rect width x height, zeroes it and writes the stamp's
    // mask (row-major over rect). `dual` selects the dual brush's tip and
    // hardness and leaves out the main-only effects. Allocates only when
    // `out` must grow.
    void rasterize_stamp(const DabStamp& stamp, bool dual, const geom::Rect& rect, std::vector<float>& out) const;
    // The same into a buffer of exactly rect width x height values.
    void rasterize_stamp(const DabStamp& stamp, bool dual, const geom::Rect& rect, std::span<float> out) const;

private:
    BrushSettings settings_;
    std::shared_ptr<const TipPyramid> main_;
    std::shared_ptr<const TipPyramid> dual_;
    std::shared_ptr<const TextureImage> texture_;
};

// One main-brush stamp's mask for the retouch tools, with the stamp's values.
struct DabMask {
    std::vector<float> mask;  // one per pixel of rect, row-major
    DabStamp stamp;
    std::size_t position = 0;  // the stamp's position in its list
    geom::Rect rect;
};

// The stamp's rectangle (as stroke commits compute it) and its mask.
DabMask render_dab_mask(const BrushTip& tip, const DabStamp& stamp, std::size_t position);

// The rectangle a stamp can touch: ceil(radius) (times sqrt 2 for a sampled
// tip) around floor of the centre, with a pixel of margin before and two after.
geom::Rect stamp_rect(const BrushTip& tip, const DabStamp& stamp, bool dual);

}  // namespace lf::paint
