#pragma once
// Opening bundles: from bytes held in memory, from a bundle file or from an
// unpacked bundle folder, and the probe that tells a bundle from other zips.
//
//   auto doc = load_bundle_from_path("picture.brloom");   // file or folder
//
// A load keeps the stored layer and document ids unless they cannot stay
// unique: the largest lies more than 10,000,000 ahead of the id counter, a
// stored id repeats within the bundle, or LoadOptions::id_in_use reports one
// as held by an open document. Then the bundle is read again with fresh ids,
// and comps, slices and variable bindings follow their layers.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "doc/document.h"
#include "format/bundle_layout.h"
#include "format/bytes.h"
#include "format/entry_source.h"
#include "format/format_error.h"
#include "format/io_error.h"

namespace lf::format {

inline constexpr std::uint64_t kReadChunkBytes = 67'108'864;

// The entries of a bundle unpacked into a folder.
class FolderEntrySource final : public EntrySource {
public:
    explicit FolderEntrySource(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::expected<Bytes, FormatError> read_entry(std::string_view name, std::uint64_t max_bytes) const override;

private:
    std::filesystem::path folder_;
};

std::expected<doc::Document, FormatError> load_document_from_source(const EntrySource& source, const LoadOptions& options = {});
std::expected<doc::Document, FormatError> load_bundle_from_bytes(ByteView bytes, const LoadOptions& options = {});
std::expected<doc::Document, FormatError> load_bundle_from_path(const std::filesystem::path& path, const LoadOptions& options = {});

// True for a zip whose entries include exactly "manifest.json". Never fails.
bool is_native_bundle(ByteView bytes);

// "{} bytes" below 1000, else two decimals and KB, MB, GB or TB (decimal units).
std::string file_size_text(std::uint64_t length);
// An empty buffer with room for `length` bytes; "not enough memory to read the
// whole file ({size})" when it cannot be had.
std::expected<Bytes, IoError> reserve_file_buffer(std::uint64_t length);
// The whole file, read in chunks of at most `chunk_bytes`. `cancelled`, when
// given, is asked before every chunk; once it answers true the read stops with
// an Interrupted error "reading was cancelled".
std::expected<Bytes, IoError> read_whole_file(const std::filesystem::path& path, std::uint64_t chunk_bytes = kReadChunkBytes,
                                              const std::function<bool()>& cancelled = {});

}  // namespace lf::format
