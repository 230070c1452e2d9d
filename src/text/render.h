#pragma once
// Text rendering: a laid-out text becomes straight-alpha pixels in a document's
// colour mode and sample type, at device pixel positions, with the rectangle
// they cover. Runs on the caller's thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "color/pixel_format.h"
#include "geom/affine.h"
#include "geom/rect.h"
#include "geom/warp.h"
#include "raster/surface.h"
#include "text/hinted_outlines.h"
#include "text/rasterizer.h"
#include "text/text_layout.h"

namespace lf::text {

enum class AntiAlias : std::uint8_t { None = 0, Sharp = 1, Crisp = 2, Strong = 3, Smooth = 4, Windows = 5, WindowsLcd = 6 };

// 1 monochrome hinting, 2 grey-scale hinting, 0 none.
int hint_mode_of(AntiAlias aa);

// The device rectangle the rendering will cover, grown by one pixel; empty
// (0, 0, 0, 0) for nothing to draw or more than 2^28 pixels. Fills `cache`
// with the hinted outlines the rendering then reuses.
geom::Rect text_raster_bounds(const TextLayout& layout, const geom::Affine& transform,
                              const std::optional<geom::WarpPatch>& warp, int hint_mode, HintedOutlineCache& cache);

struct RenderedText {
    geom::Rect bounds;
    raster::Surface surface;
};

// Rows of each band; the last band may be shorter. Exposed for tests, which
// compare banded and single-band renderings.
struct RenderOptions {
    std::uint64_t band_pixels = 1u << 17;  // pixels per band (at least one row)
};

RenderedText render_text(const TextLayout& layout, const geom::Affine& transform, color::PixelFormat format,
                         AntiAlias aa, const std::optional<geom::WarpPatch>& warp, RenderOptions options = {});

}  // namespace lf::text
