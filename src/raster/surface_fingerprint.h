#pragma once
// Two surface services of the compositor: an identity fingerprint that
// changes whenever a surface's pixels may have changed, and the point-sampled
// reduction used for previews of very large documents.

#include <cstdint>

#include "raster/surface.h"

namespace lf::raster {

// SipHash-1-3 of the format, the default pixel and the tiles' serials with
// their keys: one step per tile, no pixel read. Copies that share their tiles
// give equal values; replacing or writing any tile gives, with overwhelming
// likelihood, a different value. It describes identity, not content (equal
// pixels in different tiles differ), and holds within one run only.
std::uint64_t surface_fingerprint(const Surface& surface);

// The surface reduced by an integer factor f (factors above 1,048,576 count
// as 1,048,576): reduced pixel (X, Y) is source pixel (X f, Y f), the top-left
// pixel of its block, no filtering. Same format and default pixel; only the
// content bounds are visited. f <= 1 gives a copy.
Surface downsample(const Surface& surface, std::uint32_t f);

}  // namespace lf::raster
