#include "raster/surface.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/panic.h"
#include "raster/tile_ops.h"

namespace lf::raster {

using detail::clamp_i32;

// ---- Tile -------------------------------------------------------------------

namespace {
std::atomic<std::uint64_t> g_next_serial{1};
}  // namespace

std::uint64_t Tile::next_serial() noexcept { return g_next_serial.fetch_add(1, std::memory_order_relaxed); }

Tile::Tile(std::size_t size) : serial(next_serial()), bytes(size) {}
Tile::Tile(std::vector<std::uint8_t> data) noexcept : serial(next_serial()), bytes(std::move(data)) {}
Tile::Tile(const Tile& other) : serial(next_serial()), bytes(other.bytes) {}
Tile::Tile(Tile&& other) noexcept : serial(next_serial()), bytes(std::move(other.bytes)) {}

Tile& Tile::operator=(const Tile& other) {
    if (this != &other) {
        bytes = other.bytes;
        serial = next_serial();
    }
    return *this;
}

Tile& Tile::operator=(Tile&& other) noexcept {
    if (this != &other) {
        bytes = std::move(other.bytes);
        serial = next_serial();
    }
    return *this;
}

std::span<std::uint8_t> make_tile_mut(std::shared_ptr<const Tile>& tile) {
    if (!tile) panic("tile is missing");
    if (tile.use_count() == 1) {
        // Nobody else holds the tile, and nobody can start holding it without
        // going through our reference: write in place. The fence pairs with the
        // release of the last other holder so that its reads come first.
        std::atomic_thread_fence(std::memory_order_acquire);
        auto* t = const_cast<Tile*>(tile.get());
        t->serial = Tile::next_serial();
        return t->bytes;
    }
    auto copy = std::make_shared<Tile>(*tile);
    std::span<std::uint8_t> out = copy->bytes;
    tile = std::move(copy);
    return out;
}

geom::Rect tile_square(TileKey key) {
    const std::int64_t x = std::int64_t{key.tx} * TILE_SIZE;
    const std::int64_t y = std::int64_t{key.ty} * TILE_SIZE;
    return {clamp_i32(x), clamp_i32(y), clamp_i32(x + TILE_SIZE), clamp_i32(y + TILE_SIZE)};
}

// ---- construction -----------------------------------------------------------

Surface::Surface() : Surface(color::PixelFormat{}) {}

Surface::Surface(color::PixelFormat f) : format(f), default_pixel(f.bytes_per_pixel(), 0) {}

Surface Surface::filled(color::PixelFormat f, std::span<const float> values) {
    Surface s(f);
    color::write_samples_f32(f, values, s.default_pixel);
    return s;
}

// ---- single pixels and tiles ------------------------------------------------

const Tile* Surface::find_tile(TileKey key) const {
    const auto it = tiles.find(key);
    return it == tiles.end() ? nullptr : it->second.get();
}

namespace {

// A new tile holding `pixel` at every position.
std::shared_ptr<Tile> make_filled_tile(std::span<const std::uint8_t> pixel) {
    auto tile = std::make_shared<Tile>(TILE_PIXELS * pixel.size());
    const bool all_zero = std::all_of(pixel.begin(), pixel.end(), [](std::uint8_t b) { return b == 0; });
    if (!all_zero) detail::repeat_pixel(tile->bytes.data(), TILE_PIXELS, pixel);
    return tile;
}

}  // namespace

std::vector<float> Surface::default_pixel_f32() const {
    const std::size_t n = channel_count();
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = color::read_sample_f32(default_pixel, format.sample, i);
    return out;
}

void Surface::pixel_f32(std::int32_t x, std::int32_t y, std::span<float> out) const {
    const std::size_t n = std::min(out.size(), channel_count());
    const Tile* tile = find_tile(tile_key_of(x, y));
    std::span<const std::uint8_t> src = default_pixel;
    if (tile) {
        const std::size_t off = detail::offset_in_tile(x, y, bytes_per_pixel());
        const std::size_t bpp = bytes_per_pixel();
        if (off + bpp > tile->bytes.size()) panic_index(off + bpp - 1, tile->bytes.size());
        src = std::span<const std::uint8_t>(tile->bytes).subspan(off, bpp);
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = color::read_sample_f32(src, format.sample, i);
}

void Surface::set_pixel_f32(std::int32_t x, std::int32_t y, std::span<const float> values) {
    const TileKey key = tile_key_of(x, y);
    std::span<std::uint8_t> bytes = tile_mut(key.tx, key.ty);
    const std::size_t off = detail::offset_in_tile(x, y, bytes_per_pixel());
    if (off >= bytes.size()) panic_index(off, bytes.size());
    color::write_samples_f32(format, values, bytes.subspan(off));
}

std::span<std::uint8_t> Surface::tile_mut(std::int32_t tx, std::int32_t ty) {
    const TileKey key{tx, ty};
    auto it = tiles.find(key);
    if (it == tiles.end()) {
        auto tile = make_filled_tile(default_pixel);
        std::span<std::uint8_t> out = tile->bytes;
        tiles.emplace(key, std::move(tile));
        return out;
    }
    return make_tile_mut(it->second);
}

void Surface::copy_rect_from(const Surface& source, const geom::Rect& rect) {
    if (!(source.format == format)) lf::panic("surface format mismatch");
    const std::size_t bpp = bytes_per_pixel();
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect& part) {
        const auto from = source.tiles.find(key);
        const Tile* src = from == source.tiles.end() ? nullptr : from->second.get();
        // A damaged tile stops the copy as it stops reads.
        if (src && src->bytes.size() != tile_byte_size()) panic_index(tile_byte_size() - 1, src->bytes.size());
        if (part == tile_square(key)) {
            tiles.insert_or_assign(key, src ? from->second : make_filled_tile(source.default_pixel));
            return;
        }
        std::span<std::uint8_t> dst = tile_mut(key.tx, key.ty);
        const auto w = static_cast<std::size_t>(part.width());
        for (std::int32_t y = part.y0; y < part.y1; ++y) {
            const std::size_t at = detail::offset_in_tile(part.x0, y, bpp);
            if (src)
                std::memcpy(dst.data() + at, src->bytes.data() + at, w * bpp);
            else
                detail::repeat_pixel(dst.data() + at, w, source.default_pixel);
        }
    });
}

std::shared_ptr<const Tile> Surface::solid_tile(std::span<const float> values) const {
    std::vector<std::uint8_t> pixel(bytes_per_pixel(), 0);
    color::write_samples_f32(format, values, pixel);
    return make_filled_tile(pixel);
}

std::vector<std::pair<TileKey, std::shared_ptr<const Tile>>> Surface::tiles_in_rect(const geom::Rect& rect) {
    std::vector<std::pair<TileKey, std::shared_ptr<const Tile>>> out;
    std::shared_ptr<const Tile> default_tile;
    detail::for_each_tile_part(rect, [&](TileKey key, const geom::Rect&) {
        auto it = tiles.find(key);
        if (it != tiles.end()) {
            out.emplace_back(key, std::move(it->second));
            tiles.erase(it);
            return;
        }
        if (!default_tile) default_tile = make_filled_tile(default_pixel);
        out.emplace_back(key, default_tile);
    });
    return out;
}

bool Surface::has_tiles_in(const geom::Rect& rect) const {
    if (rect.is_empty() || tiles.empty()) return false;
    bool found = false;
    const std::int32_t tx0 = rect.x0 >> 8, tx1 = (rect.x1 - 1) >> 8;
    const std::int32_t ty0 = rect.y0 >> 8, ty1 = (rect.y1 - 1) >> 8;
    const std::uint64_t range = static_cast<std::uint64_t>(std::int64_t{tx1} - tx0 + 1) *
                                static_cast<std::uint64_t>(std::int64_t{ty1} - ty0 + 1);
    if (range > tiles.size()) {
        // A wide range: looking at the stored keys gives the same answer sooner.
        return std::any_of(tiles.begin(), tiles.end(), [&](const auto& kv) {
            return kv.first.tx >= tx0 && kv.first.tx <= tx1 && kv.first.ty >= ty0 && kv.first.ty <= ty1;
        });
    }
    for (std::int32_t ty = ty0; ty <= ty1 && !found; ++ty)
        for (std::int32_t tx = tx0; tx <= tx1 && !found; ++tx) found = tiles.contains(TileKey{tx, ty});
    return found;
}

// ---- extents and storage ----------------------------------------------------

geom::Rect Surface::tile_bounds() const {
    geom::Rect b{};
    for (const auto& [key, tile] : tiles) b = b.unite(tile_square(key));
    return b;
}

geom::Rect Surface::content_bounds() const {
    if (tiles.empty()) return {};
    std::int32_t min_tx = tiles.begin()->first.tx, max_tx = min_tx;
    std::int32_t min_ty = tiles.begin()->first.ty, max_ty = min_ty;
    for (const auto& [key, tile] : tiles) {
        min_tx = std::min(min_tx, key.tx);
        max_tx = std::max(max_tx, key.tx);
        min_ty = std::min(min_ty, key.ty);
        max_ty = std::max(max_ty, key.ty);
    }
    struct Entry {
        std::int64_t ring;
        TileKey key;
        const Tile* tile;
    };
    std::vector<Entry> order;
    order.reserve(tiles.size());
    for (const auto& [key, tile] : tiles) {
        const std::int64_t ring = std::min({std::int64_t{key.tx} - min_tx, std::int64_t{max_tx} - key.tx,
                                            std::int64_t{key.ty} - min_ty, std::int64_t{max_ty} - key.ty});
        order.push_back({ring, key, tile.get()});
    }
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) { return a.ring < b.ring; });

    const std::vector<std::uint8_t> def_row = detail::default_row(default_pixel);
    const std::size_t bpp = bytes_per_pixel();
    geom::Rect b{};
    for (const Entry& e : order) {
        const geom::Rect sq = tile_square(e.key);
        if (!b.is_empty() && (sq.is_empty() || (sq.x0 >= b.x0 && sq.y0 >= b.y0 && sq.x1 <= b.x1 && sq.y1 <= b.y1)))
            continue;
        const auto local = detail::scan_tile_bounds(e.tile->bytes, def_row, bpp);
        if (!local) continue;
        b = b.unite(detail::document_rect(e.key, *local));
    }
    return b;
}

void Surface::prune_default_tiles() {
    if (tiles.empty()) return;
    const std::size_t n = default_pixel.size();
    if (n == 0) panic("chunk size must be non-zero");
    const std::vector<std::uint8_t> def_row = detail::default_row(default_pixel);
    for (auto it = tiles.begin(); it != tiles.end();) {
        if (detail::tile_is_default(it->second->bytes, def_row, n)) it = tiles.erase(it);
        else ++it;
    }
}

bool Surface::operator==(const Surface& other) const {
    if (!(format == other.format) || default_pixel != other.default_pixel || tiles.size() != other.tiles.size())
        return false;
    for (auto a = tiles.begin(), b = other.tiles.begin(); a != tiles.end(); ++a, ++b) {
        if (a->first != b->first) return false;
        if (a->second == b->second) continue;
        if (!a->second || !b->second || a->second->bytes != b->second->bytes) return false;
    }
    return true;
}

}  // namespace lf::raster
