#pragma once
// Reading manifest.json of a bundle into its stored records.
//
//   auto manifest = read_manifest_json(source, options.max_manifest_bytes);
//
// The steps, each failing before the next is tried: the entry is read from
// the source (its errors unchanged); the raw text's nesting is bounded
// (LimitExceeded "manifest JSON nested deeper than 367 levels"); the text is
// parsed (Json, the parser's message); `format_version` is checked on the
// parsed tree (Corrupt "manifest has no format_version", "format_version out
// of range", "format_version 0 is invalid"; NewerVersion for 2 and above);
// the typed records are read (Json, the reader's message). The layer tree is
// taken out of the parsed tree and read one layer at a time, each group's
// children before the group, so that reading one layer never descends into
// its children.

#include <cstdint>
#include <expected>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "format/entry_source.h"
#include "format/format_error.h"
#include "format/manifest/doc_m.h"

namespace lf::format::manifest {

inline constexpr std::string_view kManifestEntry = "manifest.json";

std::expected<Manifest, FormatError> read_manifest_json(const EntrySource& source, std::uint64_t max_manifest_bytes);

// The same steps on a manifest text already in memory.
std::expected<Manifest, FormatError> read_manifest_text(std::string_view text);

// Reads layer records from parsed values, taking each element's
// /content/children array out (it is left empty) and reading it first. The
// children of a layer whose content is not a group are read, so that an
// invalid one fails, and then dropped.
std::expected<std::vector<LayerM>, FormatError> read_layer_list(std::vector<nlohmann::json>& elements);

}  // namespace lf::format::manifest
