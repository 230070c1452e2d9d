#pragma once
// The sparse tiled raster behind every layer, mask, channel, selection and
// working buffer.
//
// A Surface is an unbounded plane of pixels of one PixelFormat addressed by
// signed 32-bit coordinates. Only the 256 x 256 tiles that have been written
// exist; every other pixel reads as the default pixel. Tiles live in an ordered
// map keyed by (tx, ty) = (x >> 8, y >> 8) (arithmetic shifts, so x = -1 lies in
// column -1) and are shared by reference count between copies of a surface:
// copying a surface copies the key map, not the pixels, and a tile is copied
// only when a holder writes to it.
//
// Rules every user relies on:
//  - Reads never create, copy or drop tiles; missing tiles read as the default.
//  - Every write (set_pixel_f32, tile_mut, write_f32, write_interleaved,
//    fill_rect) creates and privatises the tiles it touches, whatever the
//    values; nothing prunes by itself: call prune_default_tiles() after writes
//    that may have produced default-only tiles.
//  - A shared tile is never written. A tile's identity is its serial: a number
//    from one process-wide counter, new whenever a tile is created, copied or
//    handed out for writing, never reused. Caches key on serials.
//  - A surface is changed by one thread at a time; any number of threads may
//    read it (or copies sharing its tiles) at once.

#include <array>
#include <compare>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "color/pixel_format.h"
#include "geom/rect.h"

namespace lf::raster {

inline constexpr std::int32_t TILE_SIZE = 256;
inline constexpr std::size_t TILE_PIXELS = 256 * 256;

// One tile's pixels: 256 rows of 256 pixels, each pixel's samples interleaved
// in channel order (alpha last), multi-byte samples little-endian.
//
// Create tiles as std::make_shared<Tile>(...) (never make_shared<const Tile>):
// the copy-before-write of a tile nobody else holds writes it in place.
// Change `bytes` only on a tile you have just made and not yet shared, or
// through Surface::tile_mut / make_tile_mut, which renew the serial.
struct Tile {
    std::uint64_t serial;
    std::vector<std::uint8_t> bytes;

    // A tile of `size` zero bytes.
    explicit Tile(std::size_t size);
    explicit Tile(std::vector<std::uint8_t> data) noexcept;
    // Copies and moves produce a new block, so they get a new serial.
    Tile(const Tile& other);
    Tile(Tile&& other) noexcept;
    Tile& operator=(const Tile& other);
    Tile& operator=(Tile&& other) noexcept;
    ~Tile() = default;

    // The next serial of the process-wide counter (starts at 1).
    static std::uint64_t next_serial() noexcept;
};

// Copy-before-write for a tile held outside a surface (the data-parallel
// editing code that took tiles out with Surface::tiles_in_rect): when `tile` is
// the only reference, its serial is renewed and its bytes are returned for
// writing in place; otherwise `tile` is replaced by a private copy whose bytes
// are returned. A null tile stops with a panic.
std::span<std::uint8_t> make_tile_mut(std::shared_ptr<const Tile>& tile);

struct TileKey {
    std::int32_t tx = 0;
    std::int32_t ty = 0;

    // Ordered by tx, then ty, both signed.
    constexpr auto operator<=>(const TileKey&) const = default;
};

// The tile holding pixel (x, y).
constexpr TileKey tile_key_of(std::int32_t x, std::int32_t y) { return {x >> 8, y >> 8}; }

// The pixel square of a tile, [256 tx, 256 tx + 256) x [256 ty, 256 ty + 256),
// edges saturating at the 32-bit limits.
geom::Rect tile_square(TileKey key);

using TileMap = std::map<TileKey, std::shared_ptr<const Tile>>;

// One pixel's normalised samples (channel count values) to straight sRGB RGBA.
// The compositor passes pixel_to_srgb_unclamped, every other reader
// color::pixel_to_srgb.
using PixelConverter = std::array<float, 4> (*)(color::PixelFormat format, std::span<const float> values);

class Surface {
public:
    color::PixelFormat format;
    // Exactly bytes_per_pixel() bytes: what every pixel outside the tiles reads as.
    std::vector<std::uint8_t> default_pixel;
    // The tiles that exist. Editing code may insert whole tiles by key (each of
    // tile_byte_size() bytes); loaders fill stored tiles through tile_mut.
    TileMap tiles;

    // An Rgb U8 surface without alpha, all-zero default pixel, no tiles.
    Surface();
    // A surface without tiles whose default pixel is all zero bytes.
    explicit Surface(color::PixelFormat format);
    // A surface without tiles whose default pixel is `values` written with
    // write_samples_f32: missing samples stay zero, surplus values are ignored.
    static Surface filled(color::PixelFormat format, std::span<const float> values);
    static Surface filled(color::PixelFormat format, std::initializer_list<float> values) {
        return filled(format, std::span<const float>(values.begin(), values.size()));
    }

    Surface(const Surface&) = default;
    Surface(Surface&&) noexcept = default;
    Surface& operator=(const Surface&) = default;
    Surface& operator=(Surface&&) noexcept = default;

    std::size_t channel_count() const { return format.channel_count(); }
    std::size_t bytes_per_pixel() const { return format.bytes_per_pixel(); }
    std::size_t tile_byte_size() const { return TILE_PIXELS * format.bytes_per_pixel(); }
    std::size_t tile_stride() const { return TILE_SIZE * format.bytes_per_pixel(); }

    // ---- single pixels and tiles -------------------------------------------

    // The default pixel as normalised values, one per channel.
    std::vector<float> default_pixel_f32() const;
    // Fills the first min(out.size(), channel count) entries with the pixel's
    // normalised samples. Never creates a tile.
    void pixel_f32(std::int32_t x, std::int32_t y, std::span<float> out) const;
    // Writes the pixel's first min(values.size(), channel count) samples; the
    // tile exists and is private afterwards, even for the default value.
    void set_pixel_f32(std::int32_t x, std::int32_t y, std::span<const float> values);
    // The tile's bytes for writing (tile_byte_size() bytes): created from the
    // default pixel when absent, copied first when shared, given a new serial
    // when private. The span is valid until the next change of this surface.
    std::span<std::uint8_t> tile_mut(std::int32_t tx, std::int32_t ty);
    // A new tile with every pixel set to `values` in this surface's format.
    std::shared_ptr<const Tile> solid_tile(std::span<const float> values) const;
    // Takes the tiles of the rectangle's tile range out of the surface, rows
    // outside, columns inside. Absent positions get one default-filled tile
    // shared by all of them (copy before writing: see make_tile_mut).
    std::vector<std::pair<TileKey, std::shared_ptr<const Tile>>> tiles_in_rect(const geom::Rect& rect);
    // True when a key of the rectangle's tile range is in `tiles`.
    bool has_tiles_in(const geom::Rect& rect) const;

    // ---- extents and storage -----------------------------------------------

    // The union of the squares of all tiles (reads no pixels); (0,0,0,0) without tiles.
    geom::Rect tile_bounds() const;
    // The smallest rectangle holding every pixel whose bytes differ from the
    // default pixel; (0,0,0,0) when none does. Exact, decided on bytes.
    geom::Rect content_bounds() const;
    // The same answer as content_bounds(), with the per-tile bounds remembered
    // in a process-wide cache keyed by tile serial (and the default pixel), so
    // repeated queries over unchanged tiles read no pixels.
    geom::Rect revealed_bounds() const;
    // Removes every tile whose pixels all equal the default pixel.
    void prune_default_tiles();
    // Storage equality: format, default pixel, keys and tile bytes. A surface
    // holding a tile of default pixels differs from one lacking it.
    bool operator==(const Surface& other) const;
    // SipHash-1-3 of format, default pixel, keys and tile contents; equal
    // surfaces give equal digests. Per-tile hashes are cached by serial.
    std::uint64_t digest() const;

    // ---- regions -----------------------------------------------------------
    // Region arrays hold the rectangle's pixels row by row, each row directly
    // after the previous one; pixel (x, y) sits at (y - y0) * w + (x - x0).

    // channel count * w * h normalised values; default pixel where no tile exists.
    std::vector<float> read_f32(const geom::Rect& rect) const;
    // As read_f32, into the caller's array (emptied, resized, storage reused).
    void read_f32_into(const geom::Rect& rect, std::vector<float>& out) const;
    // Writes channel count * w * h values ("region data length mismatch" otherwise).
    void write_f32(const geom::Rect& rect, std::span<const float> values);
    // The pixels' bytes exactly as tiles store them, bytes per pixel * w * h.
    std::vector<std::uint8_t> read_interleaved(const geom::Rect& rect) const;
    // Writes bytes per pixel * w * h bytes ("interleaved length mismatch" otherwise).
    void write_interleaved(const geom::Rect& rect, std::span<const std::uint8_t> bytes);
    // A new surface with an all-zero default pixel holding `bytes` at `rect`.
    static Surface from_interleaved(color::PixelFormat format, const geom::Rect& rect,
                                    std::span<const std::uint8_t> bytes);
    // Fills the first w * h entries of `out` with straight RGBA from `convert`
    // (8-bit RGB and grey with alpha are read directly).
    void read_rgba_f32(const geom::Rect& rect, std::span<std::array<float, 4>> out, PixelConverter convert) const;
    // Fills the first w * h entries of `out` with display pixels: R in bits
    // 0-7, G 8-15, B 16-23, A 24-31, through color::pixel_to_srgb.
    void to_rgba8(const geom::Rect& rect, std::span<std::uint32_t> out) const;
    // Sets every pixel of the rectangle to the first channel-count values.
    void fill_rect(const geom::Rect& rect, std::span<const float> values);
    // The pixels of the rectangle become those of `source` (same format, else
    // "surface format mismatch"), byte for byte: tiles the rectangle covers
    // whole are shared with the source, the others copied row by row. The
    // same pixels as write_f32(rect, source.read_f32(rect)), without the
    // round trip through floats.
    void copy_rect_from(const Surface& source, const geom::Rect& rect);
    // One pixel through color::pixel_to_srgb.
    std::array<float, 4> pixel_srgb(std::int32_t x, std::int32_t y) const;
    // One channel of the pixels (x0 + step * i, y), i = 0 .. out.size() - 1;
    // a step below 2 reads consecutive pixels.
    void sample_channel_row(std::int32_t y, std::int32_t x0, std::int32_t step, std::size_t channel,
                            std::span<float> out) const;
    // A new surface in `target` with exactly this surface's tile keys.
    Surface convert(color::PixelFormat target) const;

private:
    const Tile* find_tile(TileKey key) const;
};

// One pixel's values in `source` converted to the samples of `target`: the
// colour channels kept (alpha dropped, kept or set to 1) when the modes are
// equal, otherwise through sRGB.
std::vector<float> convert_pixel_f32(const color::PixelFormat& source, const color::PixelFormat& target,
                                     std::span<const float> values);

// As color::pixel_to_srgb, except that Lab pixels keep values outside 0..1.
std::array<float, 4> pixel_to_srgb_unclamped(color::PixelFormat format, std::span<const float> values);

}  // namespace lf::raster
