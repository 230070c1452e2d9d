#pragma once
// The one resizer of surfaces: separable weights per output column and row,
// applied in premultiplied alpha band by band (64 output rows) on the worker
// pool, reading the source in strips that follow its 256-row tile grid.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/rect.h"
#include "ops/resample/axis_weights.h"
#include "raster/surface.h"

namespace lf::ops {

// What every band of one resize shares (all read-only).
struct ResampleJob {
    std::span<const AxisWeight> rows;     // one per output row from out_y0
    std::span<const AxisWeight> columns;  // one per output column from out_x0
    std::int32_t out_x0 = 0;
    std::int32_t out_y0 = 0;
    std::int32_t out_x1 = 0;
    std::size_t channels = 0;
    bool has_alpha = false;
    const raster::Surface* source = nullptr;
    std::int32_t x_min = 0;  // source columns read, half-open
    std::int32_t x_max = 0;
    std::int32_t src_y0 = 0;  // top of the source range
    std::size_t rows_per_read = 1;
    std::span<const float> fill_pixel;  // premultiplied default pixel
    std::span<const float> fill_row;    // the columns' weights over a row of fill pixels
};

struct ResampledBand {
    geom::Rect rect;
    std::vector<float> pixels;
};

// Output rows band_begin .. band_end (relative to out_y0) of the job.
ResampledBand resample_band(const ResampleJob& job, std::size_t band_begin, std::size_t band_end);

// A new surface of the source's format and default pixel holding the source
// scaled by (scale_x, scale_y) with `method`. With `clip` (non-empty) the
// source range is the clip and pixels repeat at its border instead of fading
// into the default pixel. A scale that is not finite or not above 0 gives an
// empty surface; a scale below 1 / (content extent) is raised to it.
// PreserveDetails sharpens an enlargement afterwards (Unsharp Mask 30 %,
// radius 0.6 x the larger scale).
raster::Surface resample_surface(const raster::Surface& source, double scale_x, double scale_y,
                                 ResampleMethod method, std::optional<geom::Rect> clip = std::nullopt);

}  // namespace lf::ops
