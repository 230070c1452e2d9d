#pragma once
// The bytes of a zip bundle: the manifest, the previews, then every distinct
// blob and tile entry as one zstd frame, in ascending name order.
//
// Compression runs on at most 32 threads fed one job at a time by an atomic
// counter; entries already in the write state's compressed cache are reused
// rather than compressed again. The archive does not depend on the number of
// workers or on the order they finish in.

#include <cstdint>
#include <expected>

#include "doc/document.h"
#include "format/bundle/save_options.h"
#include "format/bytes.h"
#include "format/format_error.h"

namespace lf::format {

// `workers` = 0 asks the machine for its number of logical processors.
std::expected<Bytes, FormatError> write_bundle_zip(BundleWriteState& state, const doc::Document& document,
                                                   const SaveOptions& options, unsigned workers = 0);

// A zip bundle written with a fresh write state.
std::expected<Bytes, FormatError> save_bundle(const doc::Document& document, const SaveOptions& options = {});

}  // namespace lf::format
