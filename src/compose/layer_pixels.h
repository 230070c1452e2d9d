#pragma once
// Changing a pixel layer's surface in place, optionally through a mask (a
// selection): paint a colour over a rectangle, erase a rectangle, apply an
// adjustment. Colour work happens on sRGB-encoded straight RGBA in f32
// whatever the surface's mode: each pixel is converted to that form and back.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "doc/adjustment.h"
#include "raster/surface.h"

namespace lf::compose {

// The first sample of the pixels i = first .. end - 1 of a rectangle that
// starts at (x0, y0) and is `width` wide (row-major), normalised; pixels
// without a tile read the default pixel. Over a selection: its coverage.
std::vector<float> first_channel_values(const raster::Surface& surface, std::int32_t x0, std::int32_t y0,
                                        std::size_t width, std::size_t first, std::size_t end);

// A colour in sRGB plus alpha as the channel values of a format's mode (grey
// 0.299 R + 0.587 G + 0.114 B; CMYK and Lab through colour management), the
// alpha after them when the format has one.
std::vector<float> color_to_mode_components(const color::PixelFormat& format, const std::array<float, 4>& rgba);

// Calls fn(block) for the part of `rect` inside each 256 x 256 tile square,
// tile row by tile row, so that edits of whole canvases hold one tile's worth
// of samples at a time.
void for_each_tile_block(const geom::Rect& rect, const std::function<void(const geom::Rect&)>& fn);
// True when the surface holds no tile where `block` (a block of
// for_each_tile_block) lies: every pixel of it reads as the default pixel.
bool is_untouched_block(const raster::Surface& surface, const geom::Rect& block);
// True when `block` is a whole tile square.
bool is_whole_tile(const geom::Rect& block);

// Source-over of `color` (straight sRGB RGBA) into the rectangle, the
// coverage (mask, else 1) scaling its alpha; pixels of coverage <= 0 stay
// exactly as they were. With keep_alpha the pixels keep their alpha. The
// caller prunes default tiles.
void fill_rect_with_color(raster::Surface& surface, const geom::Rect& rect, const std::array<float, 4>& color,
                          const raster::Surface* mask, bool keep_alpha);
// Alpha times (1 - coverage); a pixel whose alpha reaches 0 becomes all
// zero. Nothing happens to a surface without alpha. Prunes default tiles.
void erase_rect_through_mask(raster::Surface& surface, const geom::Rect& rect, const raster::Surface* mask);
// The new samples of the rectangle (surface layout, row-major): the
// adjustment applied in sRGB and blended by the mask coverage. Reads only.
std::vector<float> adjust_pixels_masked(const raster::Surface& surface, const geom::Rect& rect,
                                        const doc::Adjustment& adjustment, const raster::Surface* mask,
                                        color::ColorMode mode);
// adjust_pixels_masked over the surface's content bounds, written back;
// nothing happens when the content is empty.
void apply_adjustment_to_layer_pixels(raster::Surface& surface, const doc::Adjustment& adjustment,
                                      const raster::Surface* mask, color::ColorMode mode);

}  // namespace lf::compose
