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
#include <functional>
#include <thread>

#include "doc/document.h"
#include "format/bundle/save_options.h"
#include "format/bytes.h"
#include "format/format_error.h"

namespace lf::format {

// Starts one compression worker running `work`; throws (std::system_error, as
// std::thread does, or std::bad_alloc) when it cannot.
using StartWorker = std::function<std::thread(std::function<void()> work)>;

// `workers` = 0 asks the machine for its number of logical processors. A worker
// that cannot start fails the write with Io "cannot start a compression worker"
// once the started ones have finished; the compressed cache is left as it was.
std::expected<Bytes, FormatError> write_bundle_zip(BundleWriteState& state, const doc::Document& document,
                                                   const SaveOptions& options, unsigned workers = 0);
std::expected<Bytes, FormatError> write_bundle_zip(BundleWriteState& state, const doc::Document& document,
                                                   const SaveOptions& options, unsigned workers,
                                                   const StartWorker& start_worker);

// A zip bundle written with a fresh write state.
std::expected<Bytes, FormatError> save_bundle(const doc::Document& document, const SaveOptions& options = {});

}  // namespace lf::format
