#pragma once
// Turning a document into the text of manifest.json, gathering every tile and
// blob it refers to by content hash, and encoding the previews as PNG.
//
//   BundleWriteState state;
//   auto out = write_manifest_json(state, document, options);
//   // out->manifest_bytes, out->extra_entries (previews), out->pending_entries
//
// Each distinct tile and blob appears once in pending_entries, named
// "tiles/{hash}.zst" or "blobs/{hash}.zst"; the map is ordered by name, which
// is the order the archive stores them in. Tiles already hashed through the
// same write state are not hashed again. Hashing of the tiles of one surface
// runs in parallel; the text, the entries and the memo are those of the
// sequential order.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "doc/document.h"
#include "format/bundle/save_options.h"
#include "format/bytes.h"
#include "format/format_error.h"
#include "format/manifest/doc_m.h"

namespace lf::format {

struct PendingTile {
    std::shared_ptr<const raster::Tile> tile;
    color::SampleType sample = color::SampleType::U8;
};
struct PendingBlob {
    doc::SharedBytes bytes;
};
using PendingEntry = std::variant<PendingTile, PendingBlob>;

// The bytes an entry stores before compression.
ByteView pending_entry_bytes(const PendingEntry& entry);

struct ExtraEntry {
    std::string name;
    Bytes bytes;
};

struct ManifestOutput {
    std::string manifest_bytes;
    std::vector<ExtraEntry> extra_entries;
    std::map<std::string, PendingEntry, std::less<>> pending_entries;
};

// The tiles and blobs a manifest refers to, by hash, with the write state's memo.
struct ContentCollector {
    std::map<std::string, PendingTile, std::less<>> tiles;
    std::map<std::string, doc::SharedBytes, std::less<>> blobs;
    BundleWriteState* state = nullptr;
};

std::string register_blob(ContentCollector& collector, const doc::SharedBytes& bytes);
manifest::SurfaceM surface_to_manifest(ContentCollector& collector, const raster::Surface& surface);
manifest::LayerM layer_to_manifest(ContentCollector& collector, const doc::Layer& layer);
manifest::LayerCompM layer_comp_to_manifest(ContentCollector& collector, const doc::LayerComp& comp);
// The whole document record, filling the collector.
manifest::DocM document_to_manifest(ContentCollector& collector, const doc::Document& document);

// PNG of an 8-bit RGBA preview; Unsupported "preview: {}" when the encoder refuses it.
std::expected<Bytes, FormatError> encode_preview_png(const PreviewImage& image);

std::expected<ManifestOutput, FormatError> write_manifest_json(BundleWriteState& state, const doc::Document& document,
                                                               const SaveOptions& options);

std::string hex_lower(ByteView bytes);

}  // namespace lf::format
