#pragma once
// Building a document from its manifest records: surfaces are rebuilt tile by
// tile from the fetched content (one tile block per distinct hash, shared by
// every reference), blobs become shared bytes, PSD keys become 4-byte codes,
// and layer ids are kept or renewed with every reference translated.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "doc/document.h"
#include "format/content_fetcher.h"
#include "format/format_error.h"
#include "format/manifest/doc_m.h"

namespace lf::format {

// Tile columns and rows the model holds: pixel coordinates are signed 32-bit.
inline constexpr std::int32_t kMinTileIndex = -(1 << 23);
inline constexpr std::int32_t kMaxTileIndex = (1 << 23) - 1;

struct ConvertContext {
    ContentFetcher& fetcher;
    bool keep_ids = true;
    // Stored layer id -> id in memory.
    std::unordered_map<std::uint64_t, std::uint64_t> id_map;
    std::uint64_t largest_kept_id = 0;
    // Every kept id (layers and document), in conversion order.
    std::vector<std::uint64_t> kept_ids;
    // A stored layer id met twice.
    bool repeated_id = false;
    // One tile block per hash and format size.
    std::unordered_map<std::string, std::shared_ptr<const raster::Tile>> tiles;
};

std::expected<doc::Document, FormatError> convert_manifest_to_document(ConvertContext& ctx, const manifest::Manifest& m);

std::expected<raster::Surface, FormatError> surface_from_manifest(ConvertContext& ctx, const manifest::SurfaceM& s);

std::expected<std::vector<std::uint8_t>, FormatError> parse_hex_bytes(std::string_view text);
std::expected<std::array<std::uint8_t, 4>, FormatError> parse_four_byte_key(std::string_view text);

}  // namespace lf::format
